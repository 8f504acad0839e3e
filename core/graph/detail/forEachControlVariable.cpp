/*
 * Parses the JSON that is stored as text inside a node's parameters and hands the control and unit
 * of each usable entry to the callback; entries of another shape are skipped, not reported.
 */
#include "graph/detail/forEachControlVariable.h"

#include <nlohmann/json.hpp>

namespace velloran::detail {

void forEachControlVariable(
    const nlohmann::ordered_json& params,
    const std::function<void(const std::string& control, const std::string& unit)>& visit) {
    using Json = nlohmann::ordered_json;
    if (!params.is_object())
        return;
    const auto text = params.find("variables");
    if (text == params.end() || !text->is_string())
        return;
    // The false turns parse exceptions off: bad text gives a discarded value, which is no object
    // and so ends at the next check.
    const Json variables = Json::parse(text->get_ref<const std::string&>(), nullptr, false);
    if (!variables.is_object())
        return;
    for (const Json& variable : variables) {
        if (!variable.is_object())
            continue;
        const auto control = variable.find("control");
        const auto unit = variable.find("unit");
        // The references handed to visit point into the local parse result, so a visitor has to
        // copy what it keeps.
        if (control != variable.end() && control->is_string() && unit != variable.end() &&
            unit->is_string())
            visit(control->get_ref<const std::string&>(), unit->get_ref<const std::string&>());
    }
}

} // namespace velloran::detail
