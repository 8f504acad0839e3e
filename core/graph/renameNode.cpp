#include "graph/GraphError.h"
#include "graph/GraphJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace velloran {

namespace {

using nlohmann::json;

bool isNodeNamed(const json& node, const std::string& name) {
    return node.is_object() && node.value("name", std::string()) == name;
}

// Removes in place the elements the predicate picks, keeping the others' order.
template <class Picks>
void eraseWhere(json& array, Picks picks) {
    json::array_t& elements = array.get_ref<json::array_t&>();
    elements.erase(std::remove_if(elements.begin(), elements.end(), picks), elements.end());
}

} // namespace

void GraphJson::removeNode(const std::string& name) {
    (void)findNode(name);
    eraseWhere(nodes(), [&](const json& node) { return isNodeNamed(node, name); });
    eraseWhere(connections(), [&](const json& connection) {
        return connection.value("from", std::string()) == name ||
               connection.value("to", std::string()) == name;
    });
    if (outputNode() == name)
        document().erase("output");
}

void GraphJson::renameNode(const std::string& oldName, const std::string& newName) {
    (void)findNode(oldName);
    if (newName.empty())
        throw GraphError("a node needs a name");
    if (newName == oldName)
        return;
    if (hasNode(newName))
        throw GraphError("a node named " + quoted(newName) + " exists");
    for (json& node : nodes())
        if (isNodeNamed(node, oldName))
            node["name"] = newName;
    for (json& connection : connections())
        for (const char* end : {"from", "to"})
            if (connection.value(end, std::string()) == oldName)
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
    if (oldName != newName)
        createdNames().emplace_back(oldName, newName);
}

} // namespace velloran
