/*
 * Compares a parameter's value with a condition's list as text.
 */
#include "app/panels/conditionHolds.h"

#include "app/panels/detail/jsonFields.h"

#include <nlohmann/json.hpp>

#include <string>

namespace velloran::app {

bool conditionHolds(const nlohmann::json& condition, const nlohmann::json& value) {
    if (detail::textField(condition, "param").empty())
        return true;
    const nlohmann::json* in = detail::jsonField(condition, "in");
    if (!in || !in->is_array())
        return false;
    // Null becomes "null" here, so it can be matched like any other value.
    std::string text;
    if (value.is_string())
        text = value.get<std::string>();
    else if (value.is_boolean())
        text = value.get<bool>() ? "true" : "false";
    else
        text = value.dump();
    // Elements that are no strings are passed over: for the value 2, the element "2" matches but
    // the number 2 does not.
    for (const nlohmann::json& element : *in)
        if (element.is_string() && element.get_ref<const std::string&>() == text)
            return true;
    return false;
}

} // namespace velloran::app
