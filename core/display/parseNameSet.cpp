/*
 * Cuts the text at separators in one pass; the set merges repeated names and holds them sorted.
 */
#include "display/parseNameSet.h"

#include <algorithm>

namespace velloran {

std::set<std::string> parseNameSet(const std::string& text) {
    std::set<std::string> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(" ,", start), text.size());
        // Neighbouring separators give end == start.
        if (end > start)
            names.insert(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace velloran
