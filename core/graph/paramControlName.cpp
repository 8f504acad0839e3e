/*
 * Reads a control's name from a text entry or from the first element of an array entry.
 */
#include "graph/paramControlName.h"

#include <nlohmann/json.hpp>

namespace velloran {

std::string paramControlName(const nlohmann::ordered_json& entry) {
    if (entry.is_array() && !entry.empty() && entry.front().is_string()) {
        std::string first = entry.front().get<std::string>();
        // pop_back on an empty string is undefined, so an empty first element is returned as it
        // is.
        if (!first.empty())
            first.pop_back();
        return first;
    }
    if (entry.is_string())
        return entry.get<std::string>();
    return {};
}

} // namespace velloran
