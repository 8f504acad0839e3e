/*
 * Finds text members in place and leaves wrong shapes to the library's value(), so that its own
 * exceptions come out. textMemberIs throws in the same cases, and to it a missing member equals
 * empty text.
 */
#include "graph/detail/textMember.h"

#include <nlohmann/json.hpp>

#include <string>

namespace velloran::detail {

std::string_view textMember(const nlohmann::json& object, const char* key) {
    if (object.is_object()) {
        const auto member = object.find(key);
        if (member == object.end())
            return {};
        if (member->is_string())
            return member->get_ref<const std::string&>();
    }
    // Fails as value() does.
    (void)object.value(key, std::string());
    return {};
}

bool textMemberIs(const nlohmann::json& object, const char* key, std::string_view text) {
    return textMember(object, key) == text;
}

} // namespace velloran::detail
