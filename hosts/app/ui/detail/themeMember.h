#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace velloran::app::theme::detail {

// The member at key of a JSON object; null when the value is no object or has no such member.
// Keys compare inline: the library's comparison calls memcmp at every step of the search, which
// was most of the time of an accessor.
const nlohmann::json* themeMember(const nlohmann::json& object, std::string_view key);

// -1, 0 or 1 as the keys order in a JSON object (bytes as unsigned char), compared inline.
inline int compareKeys(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Whether two keys are the same bytes, compared inline for the same reason.
inline bool equalKeys(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace velloran::app::theme::detail
