/*
 * Collects variable-to-control pairs from JSON text, skipping members of another shape instead of
 * failing, so one odd member does not lose the rest.
 */
#include "expression/parseControlSpec.h"

#include <nlohmann/json.hpp>

namespace velloran {

std::vector<ControlBinding> parseControlSpec(std::string_view text) {
    std::vector<ControlBinding> bindings;
    // With exceptions off, malformed JSON parses to a discarded value, which is_object() below
    // rejects.
    const nlohmann::json document =
        nlohmann::json::parse(text.empty() ? std::string_view("{}") : text, nullptr, false, false);
    if (!document.is_object())
        return bindings;
    for (const auto& [name, value] : document.items()) {
        if (!value.is_object())
            continue;
        const auto control = value.find("control");
        if (control == value.end() || !control->is_string())
            continue;
        const std::string& controlName = control->get_ref<const std::string&>();
        if (!controlName.empty())
            bindings.push_back({name, controlName});
    }
    return bindings;
}

} // namespace velloran
