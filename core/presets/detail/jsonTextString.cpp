/*
 * Builds an owning string from jsonText's result, so missing keys and errors follow jsonText.
 */
#include "presets/detail/jsonTextString.h"

#include "graph/detail/jsonText.h"

#include <nlohmann/json.hpp>

namespace velloran::detail {

std::string jsonTextString(const nlohmann::ordered_json& object, const char* key) {
    return std::string(jsonText(object, key));
}

} // namespace velloran::detail
