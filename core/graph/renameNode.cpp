/*
 * Edits nodes directly in the graph's JSON and keeps the places that refer to a node by name in
 * step with it. A rename passes its checks before the first write, then updates the nodes, the
 * connection ends and the output, and lastly records the pair of names.
 */
#include "graph/GraphError.h"
#include "graph/GraphJson.h"
#include "graph/detail/removeNodes.h"
#include "graph/detail/textMember.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

bool isNodeNamed(const nlohmann::json& node, const std::string& name) {
    return node.is_object() && detail::textMemberIs(node, "name", name);
}

} // namespace

void GraphJson::removeNode(const std::string& name) {
    (void)findNode(name);
    detail::removeNodes(*this, {name});
}

void GraphJson::renameNode(const std::string& oldName, const std::string& newName) {
    (void)findNode(oldName);
    if (newName.empty())
        throw GraphError("a node needs a name");
    // Must come before the check for a taken name, which would otherwise refuse a node its own
    // name.
    if (newName == oldName)
        return;
    if (hasNode(newName))
        throw GraphError("a node named " + quoted(newName) + " exists");
    for (nlohmann::json& node : nodes())
        if (isNodeNamed(node, oldName))
            node["name"] = newName;
    // Both ends are tested separately, so a connection from a node to itself has both renamed.
    for (nlohmann::json& connection : connections())
        for (const char* end : {"from", "to"})
            if (detail::textMemberIs(connection, end, oldName))
                connection[end] = newName;
    if (outputNode() == oldName)
        document()["output"] = newName;
    noteRename(oldName, newName);
}

void GraphJson::setOutput(const std::string& name) {
    (void)findNode(name);
    document()["output"] = name;
}

void GraphJson::noteRename(const std::string& oldName, const std::string& newName) {
    // Pairs are appended in order: renaming a to b and then b to c leaves (a, b) and (b, c), not
    // (a, c).
    if (oldName != newName)
        createdNames().emplace_back(oldName, newName);
}

} // namespace velloran
