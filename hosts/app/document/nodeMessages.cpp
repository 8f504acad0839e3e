/*
 * Splits problem texts into node name and problem with plain searches, keeping the first for each
 * name.
 */
#include "app/document/nodeMessages.h"

#include <algorithm>
#include <string_view>

namespace velloran::app {

std::vector<std::pair<std::string, std::string>>
nodeMessages(const std::vector<std::string>& texts) {
    constexpr std::string_view marker = "node '";
    constexpr std::string_view end = "': ";
    std::vector<std::pair<std::string, std::string>> result;
    for (const std::string& text : texts) {
        std::size_t start = text.find(marker);
        if (start == std::string::npos)
            continue;
        start += marker.size();
        std::size_t stop = text.find(end, start);
        if (stop == std::string::npos)
            continue;
        // For "x: node 'a': too long" the name is "a" and the problem "too long". The name ends at
        // the first quote followed by a colon and a space, so a quote alone inside it is kept.
        std::string name = text.substr(start, stop - start);
        bool known = std::any_of(result.begin(), result.end(),
                                 [&](const auto& pair) { return pair.first == name; });
        if (!known)
            result.emplace_back(std::move(name), text.substr(stop + end.size()));
    }
    return result;
}

} // namespace velloran::app
