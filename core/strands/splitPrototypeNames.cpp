/*
 * One pass over the text alternately skips a run of separators and takes a run of other
 * characters, which becomes a name.
 */
#include "strands/splitPrototypeNames.h"

namespace velloran {

namespace {

bool isSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::vector<std::string> splitPrototypeNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isSeparator(text[i]))
            ++i;
        // Separators at the end of the text leave i equal to start, and no empty name is added.
        if (i > start)
            names.push_back(text.substr(start, i - start));
    }
    if (names.empty())
        names.push_back(text);
    return names;
}

} // namespace velloran
