/*
 * Adds Script nodes from a template and replaces the definition of an existing one. A new
 * definition is checked before the edit starts, so one with reported problems does not reach the
 * graph. Inside the edit, replaceScriptDefinition compares the old and new parameter lists and
 * brings the stored values, exposed ports and wires into line. Both commands return an empty text
 * on success and a message otherwise.
 */
#include "app/document/GroomDocument.h"

#include "app/document/detail/graphJsonEdit.h"
#include "app/document/detail/jsonMembers.h"
#include "app/document/scriptCheckMessage.h"
#include "graph/GraphJson.h"
#include "graph/checkScriptDefinition.h"
#include "graph/describeNode.h"
#include "graph/libraryReference.h"
#include "graph/scriptNodeTemplate.h"

#include <map>
#include <set>

namespace velloran::app {
namespace {

// The names a definition's "params" list declares: its objects' text "name"s.
std::set<std::string> declaredParams(const nlohmann::json& definition) {
    std::set<std::string> names;
    const nlohmann::json* params = detail::findMember(definition, "params");
    if (params && params->is_array())
        for (const nlohmann::json& param : *params)
            if (const std::string* name = detail::textPointer(param, "name"))
                names.insert(*name);
    return names;
}

// Each parameter the node's description lists with its default (null when it gives none).
std::map<std::string, nlohmann::json> describedDefaults(const nlohmann::json& node) {
    std::map<std::string, nlohmann::json> defaults;
    // The defaults come from describeNode, not from the raw definition, so the result depends on
    // what the node holds at the time of the call.
    const nlohmann::json description = describeNode(node);
    if (const nlohmann::json* params = detail::findMember(description, "params");
        params && params->is_array())
        for (const nlohmann::json& param : *params)
            if (const std::string* name = detail::textPointer(param, "name")) {
                const nlohmann::json* value = detail::findMember(param, "default");
                defaults[*name] = value ? *value : nlohmann::json();
            }
    return defaults;
}

// The connections without those into the node's input of that name.
nlohmann::json withoutConnectionsInto(const nlohmann::json& connections, const std::string& node,
                                      const std::string& input) {
    nlohmann::json kept = nlohmann::json::array();
    for (const nlohmann::json& connection : connections)
        if (!detail::textMemberIs(connection, "to", node) ||
            !detail::textMemberIs(connection, "input", input))
            kept.push_back(connection);
    return kept;
}

// The new definition on the node: dropped params go with their values, exposed ports and
// wires; a value the user left at the old default follows the new one.
void replaceScriptDefinition(nlohmann::json& graph, nlohmann::json& node,
                             const nlohmann::json& definition) {
    const std::string name = detail::textMember(node, "name");
    // Has to be read before the new definition is stored: afterwards describeNode would see the
    // new one and the old defaults would be lost.
    const std::map<std::string, nlohmann::json> oldDefaults = describedDefaults(node);
    nlohmann::json& params = node["params"];
    if (params.is_null())
        params = nlohmann::json::object();
    // The old names also have to be taken before params["definition"] is overwritten, or no
    // parameter would ever look dropped.
    const std::set<std::string> oldNames = declaredParams(nodeDefinition(node));
    const std::set<std::string> newNames = declaredParams(definition);
    params["definition"] = definition;
    for (const std::string& dropped : oldNames) {
        if (newNames.count(dropped))
            continue;
        // A parameter that was renamed counts as dropped under its old name, so its value is not
        // carried over to the new one.
        params.erase(dropped);
        if (auto inputs = node.find("paramInputs"); inputs != node.end() && inputs->is_array()) {
            nlohmann::json kept = nlohmann::json::array();
            for (const nlohmann::json& input : *inputs)
                if (input != dropped)
                    kept.push_back(input);
            *inputs = std::move(kept);
        }
        nlohmann::json& connections = graph["connections"];
        // Anything that is not an array is treated as an empty list, so the result is an array in
        // either case.
        connections = withoutConnectionsInto(
            connections.is_array() ? connections : nlohmann::json::array(), name, dropped);
    }
    // The node now carries the new definition, so this second description yields the new defaults.
    for (const auto& [param, value] : describedDefaults(node)) {
        // Leaves alone the parameters that the description lists but the definition does not
        // declare.
        if (!newNames.count(param))
            continue;
        auto stored = params.find(param);
        auto oldDefault = oldDefaults.find(param);
        // If the default moves from 0.5 to 0.8, a stored 0.5 becomes 0.8 and a stored 0.6 stays. A
        // parameter with no stored value gets the new default written out. A value set by hand to
        // exactly the old default cannot be told apart from an untouched one and moves too.
        if (stored == params.end() ||
            (oldDefault != oldDefaults.end() && *stored == oldDefault->second))
            params[param] = value;
    }
}

} // namespace

std::string GroomDocument::addScriptNode(float x, float y, std::string* created) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    nlohmann::json definition = nlohmann::json::parse(scriptNodeTemplate("My Script", ""));
    // The id must be new to the library, so saving the node never replaces another's file.
    const std::string baseId = detail::textMember(definition, "id", "my.my_script");
    std::string id = baseId;
    // The first candidate is the plain id and the numbers start at 2. If my.my_script and
    // my.my_script2 are both taken, the result is my.my_script3.
    for (int next = 2; findLibraryNode(id); ++next)
        id = baseId + std::to_string(next);
    definition["id"] = id;
    std::string name;
    try {
        // The label is turned into a node name and then made unique within this graph, which is
        // separate from the id being unique in the library.
        name = detail::uniqueNodeName(
            graphJson, nodeNameFromLabel(detail::textMember(definition, "label", "My Script")));
    } catch (const std::exception& error) {
        return error.what();
    }
    // Filled in before the edit runs, so the name means a node in the graph only when the returned
    // text is empty.
    if (created)
        *created = name;
    std::optional<double> size = scalpSize();
    // The definition travels as the node's "definition" parameter, the same place
    // replaceScriptDefinition writes to.
    const std::string params = nlohmann::json{{"definition", std::move(definition)}}.dump();
    return edit("add " + name, detail::graphJsonEdit([&](GraphJson& graph) {
                    graph.addNode("Script", name, params, x, y, size);
                }));
}

std::string GroomDocument::setScriptDefinition(const std::string& name,
                                               const nlohmann::json& definition) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    const nlohmann::json* target = node(name);
    // An unknown name and a node of another type get the same answer.
    if (!target || !detail::textMemberIs(*target, "type", "Script"))
        return name + " is not a script node";
    std::string problems;
    try {
        // The check works on the serialised text, so a definition that cannot be written as JSON
        // is refused here as well.
        problems = scriptCheckMessage(checkScriptDefinition(definition.dump()));
    } catch (const std::exception& error) {
        // A text the JSON writer refuses (not UTF-8), or a failure of the check itself.
        return error.what();
    }
    if (!problems.empty())
        return problems;
    return edit("edit " + name, [&](nlohmann::json& graph) {
        for (nlohmann::json& entry : graph.at("nodes"))
            if (entry.is_object() && detail::textMemberIs(entry, "name", name))
                replaceScriptDefinition(graph, entry, definition);
    });
}

} // namespace velloran::app
