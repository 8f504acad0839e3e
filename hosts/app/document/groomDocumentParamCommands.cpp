/*
 * Reads a node parameter's value or default and turns parameters into input ports or back. A
 * parameter is exposed while its name stands in the node's "paramInputs" array, and its port is
 * fed by a graph connection whose "to" and "input" both match. The queries read that state, and
 * exposeParam changes the port list and the wires inside one edit so that they stay in step. A
 * returned text is the reason for a refusal, and an empty one means success.
 */
#include "app/document/GroomDocument.h"

#include "app/document/detail/jsonMembers.h"

namespace velloran::app {
namespace {

// The type test comes first because get_ref throws on an element that is not a string.
bool isParamName(const nlohmann::json& element, const std::string& param) {
    return element.is_string() && element.get_ref<const std::string&>() == param;
}

// The node's "paramInputs" without the parameter (other elements kept as they are), with it
// appended at the end when exposing; the key erased when nothing is left.
void setParamInput(nlohmann::json& node, const std::string& param, bool expose) {
    // Hiding "a" in ["a", "b", "a"] leaves ["b"], and exposing it there gives ["b", "a"], so
    // repeats of the name collapse into one.
    nlohmann::json inputs = nlohmann::json::array();
    if (const nlohmann::json* old = detail::findMember(node, "paramInputs"); old && old->is_array())
        for (const nlohmann::json& element : *old)
            if (!isParamName(element, param))
                inputs.push_back(element);
    if (expose)
        inputs.push_back(param);
    if (inputs.empty())
        node.erase("paramInputs");
    else
        node["paramInputs"] = std::move(inputs);
}

void dropWiresInto(nlohmann::json& graph, const std::string& node, const std::string& param) {
    // A connection goes when both its target node and its input match, so wires into the node's
    // other inputs stay. A missing or non-array "connections" becomes an empty array.
    nlohmann::json kept = nlohmann::json::array();
    if (const nlohmann::json* old = detail::findMember(graph, "connections");
        old && old->is_array())
        for (const nlohmann::json& connection : *old)
            if (!detail::textMemberIs(connection, "to", node) ||
                !detail::textMemberIs(connection, "input", param))
                kept.push_back(connection);
    graph["connections"] = std::move(kept);
}

} // namespace

nlohmann::json GroomDocument::paramValue(const std::string& nodeName,
                                         const std::string& paramName) const {
    // A value still pending from a drag wins over the stored one. A stored null counts as unset
    // and falls through to the default below.
    nlohmann::json value = param(nodeName, paramName);
    if (!value.is_null())
        return value;
    std::shared_ptr<const nlohmann::json> spec = nodeSpec(nodeName);
    const nlohmann::json* params = spec ? detail::findMember(*spec, "params") : nullptr;
    if (!params || !params->is_array())
        return nullptr;
    for (const nlohmann::json& entry : *params)
        if (detail::textMemberIs(entry, "name", paramName)) {
            const nlohmann::json* fallback = detail::findMember(entry, "default");
            return fallback ? *fallback : nlohmann::json();
        }
    return nullptr;
}

bool GroomDocument::paramHasInput(const std::string& nodeName, const std::string& paramName) const {
    const nlohmann::json* found = node(nodeName);
    const nlohmann::json* inputs = found ? detail::findMember(*found, "paramInputs") : nullptr;
    if (!inputs || !inputs->is_array())
        return false;
    for (const nlohmann::json& element : *inputs)
        if (isParamName(element, paramName))
            return true;
    return false;
}

std::string GroomDocument::paramInputSource(const std::string& nodeName,
                                            const std::string& paramName) const {
    for (const NodeConnection& connection : connections())
        if (connection.to == nodeName && connection.input == paramName)
            return connection.from;
    // An empty text means that no wire feeds the port.
    return {};
}

std::string GroomDocument::exposeParam(const std::string& nodeName, const std::string& paramName,
                                       bool expose) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (!node(nodeName))
        return "no node '" + nodeName + "'";
    // Asking for the state the parameter already has succeeds without starting an edit.
    if (paramHasInput(nodeName, paramName) == expose)
        return {};
    const std::string label = expose ? "expose " + nodeName + "." + paramName
                                     : "hide the port of " + nodeName + "." + paramName;
    return edit(label, [&](nlohmann::json& graph) {
        // The node was found, so the graph is an object holding "nodes".
        for (nlohmann::json& entry : graph["nodes"])
            if (entry.is_object() && detail::textMemberIs(entry, "name", nodeName))
                setParamInput(entry, paramName, expose);
        // Hiding removes the port, so a wire left behind would lead into an input the node no
        // longer lists.
        if (!expose)
            dropWiresInto(graph, nodeName, paramName);
    });
}

} // namespace velloran::app
