/*
 * Copies stored control values into graph nodes. applyPresetControlsToGraph parses both texts and
 * runs bindPresetControls over the nodes, which looks values up with findPresetControl and writes
 * those whose kind fits the place. A value of the wrong kind is passed over, so the node keeps
 * what it had. readPresetControls works from the other end: it takes the controls object out of a
 * preset, in the text form the binding accepts.
 */
#include "presets/presetControls.h"

#include "graph/detail/jsonText.h"
#include "graph/fitPresetToScalp.h"
#include "graph/forEachGraphNode.h"
#include "graph/paramControlName.h"
#include "graph/parsePresetObject.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

// A Control without a "name" answers to "control", so its value is looked up under "ctl_control".
std::string controlNodeName(const Json& params) {
    return params.contains("name") ? std::string(detail::jsonText(params, "name"))
                                   : std::string("control");
}

// "variables" is JSON kept as text inside a param, so it is parsed, changed and written back as
// text. Text that does not parse gives a discarded value, which is no object, and stays as it is.
void bindVariables(Json& params, const Json& controls) {
    const auto text = params.find("variables");
    if (text == params.end() || !text->is_string())
        return;
    Json variables = Json::parse(text->get_ref<const std::string&>(), nullptr, false, false);
    if (!variables.is_object())
        return;
    bool changed = false;
    for (Json& variable : variables) {
        if (!variable.is_object())
            continue;
        const auto control = variable.find("control");
        if (control == variable.end() || !control->is_string())
            continue;
        const Json* value = findPresetControl(controls, control->get_ref<const std::string&>());
        if (value != nullptr && value->is_number()) {
            variable["value"] = *value;
            changed = true;
        }
    }
    if (changed)
        *text = variables.dump();
}

bool fitsEntry(const Json& value, const Json& entry) {
    if (entry.is_array())
        return value.is_array() && value.size() == 3;
    return value.is_number() || value.is_boolean();
}

} // namespace

// The pointer leads into `controls` and holds only while that object is unchanged.
const Json* findPresetControl(const Json& controls, const std::string& name) {
    if (!controls.is_object())
        return nullptr;
    const auto it = controls.find("ctl_" + name);
    return it == controls.end() ? nullptr : &*it;
}

void bindPresetControls(Json& node, const Json& controls) {
    // A copy: adding "params" below moves the node's members.
    const std::string type(detail::jsonText(node, "type"));
    auto params = node.find("params");
    if (params == node.end() || !params->is_object()) {
        if (type != "Control")
            return;
        // Adding a member can move the ordered object's storage, so the end iterator from before
        // is useless and `params` is looked up again.
        node["params"] = Json::object();
        params = node.find("params");
    }
    if (type == "Control") {
        const Json* value = findPresetControl(controls, controlNodeName(*params));
        if (value != nullptr && (value->is_number() || value->is_boolean())) {
            // The other host reads "value"; the Control node evaluates its "default".
            (*params)["value"] = *value;
            (*params)["default"] = *value;
        }
    } else if (type == "Expression") {
        bindVariables(*params, controls);
    }
    // This runs after the type's own binding, so a "paramControls" entry for the same param has
    // the last word.
    const auto paramControls = node.find("paramControls");
    if (paramControls == node.end() || !paramControls->is_object())
        return;
    for (auto it = paramControls->begin(); it != paramControls->end(); ++it) {
        const Json* value = findPresetControl(controls, paramControlName(*it));
        if (value != nullptr && fitsEntry(*value, *it))
            (*params)[it.key()] = *value;
    }
}

std::string applyPresetControlsToGraph(const std::string& graphText,
                                       const std::string& controlsText) {
    Json graph = parsePresetObject(graphText);
    const Json controls =
        Json::parse(controlsText.empty() ? std::string("{}") : controlsText, nullptr, false, false);
    // Without controls to bind the nodes are not visited, yet the graph still comes back
    // re-serialised as compact JSON.
    if (controls.is_object() && !controls.empty())
        forEachGraphNode(graph, [&](Json& node) { bindPresetControls(node, controls); });
    return graph.dump();
}

std::string readPresetControls(const std::string& presetText, std::optional<double> targetSize) {
    const Json preset = fitPresetToScalp(parsePresetObject(presetText), targetSize);
    const auto controls = preset.find("controls");
    if (controls == preset.end() || !controls->is_object())
        return "{}";
    return controls->dump();
}

} // namespace velloran
