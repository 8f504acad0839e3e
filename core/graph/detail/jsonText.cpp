/*
 * Views the member's stored string in place; find gives end() on a value that is no object, so
 * that case reads as missing.
 */
#include "graph/detail/jsonText.h"

#include <nlohmann/json.hpp>

namespace velloran::detail {

std::string_view jsonText(const nlohmann::ordered_json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end())
        return {};
    return it->get_ref<const std::string&>();
}

} // namespace velloran::detail
