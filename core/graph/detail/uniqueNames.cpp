/*
 * Finds a free name by asking a predicate about one candidate after another. With "noise" and
 * "noise1" taken, the base "Noise" gives "noise2".
 */
#include "graph/detail/uniqueNames.h"

#include <cstdint>

namespace velloran::detail {

std::string lowerFirstLetter(std::string text) {
    if (!text.empty() && text.front() >= 'A' && text.front() <= 'Z')
        text.front() = static_cast<char>(text.front() - 'A' + 'a');
    return text;
}

std::string firstFreeName(const std::string& base,
                          const std::function<bool(const std::string&)>& taken) {
    const std::string name = lowerFirstLetter(base);
    if (!taken(name))
        return name;
    // Has no upper bound: it ends only when the predicate says no, so one that says yes to
    // everything would keep it running.
    for (uint64_t n = 1;; ++n) {
        std::string candidate = name + std::to_string(n);
        if (!taken(candidate))
            return candidate;
    }
}

std::string uniqueNameAmong(const std::set<std::string>& taken, const std::string& base) {
    return firstFreeName(base, [&](const std::string& name) { return taken.count(name) > 0; });
}

} // namespace velloran::detail
