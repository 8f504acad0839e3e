/*
 * Reads members of JSON that may have any shape, without throwing on a wrong type. The typed
 * readers all go through findMember, then check the member's own type.
 */
#include "app/document/detail/jsonMembers.h"

namespace velloran::app::detail {

const nlohmann::json* findMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    // The pointer leads into `object` and is valid only while that member stays in place.
    return it == object.end() ? nullptr : &*it;
}

const std::string* textPointer(const nlohmann::json& object, const char* key) {
    const nlohmann::json* member = findMember(object, key);
    // get_ptr answers null for a member of another type.
    return member ? member->get_ptr<const std::string*>() : nullptr;
}

// A missing or non-text member equals the empty text, matching what textMember gives by default.
bool textMemberIs(const nlohmann::json& object, const char* key, const std::string& text) {
    const std::string* member = textPointer(object, key);
    return member ? *member == text : text.empty();
}

std::string textMember(const nlohmann::json& object, const char* key, const std::string& fallback) {
    const std::string* member = textPointer(object, key);
    return member ? *member : fallback;
}

bool boolMember(const nlohmann::json& object, const char* key, bool fallback) {
    const nlohmann::json* member = findMember(object, key);
    // The type is tested first because get<bool> throws on anything but a boolean.
    return member && member->is_boolean() ? member->get<bool>() : fallback;
}

} // namespace velloran::app::detail
