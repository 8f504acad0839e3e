/*
 * Groups nodes into one compound node and turns compounds back into the nodes they hold. Both
 * commands check the selection first, then run a single edit whose function calls the graph model
 * and gathers the resulting names. The renames reported by that function are handed to edit()
 * along with it. Results reach the caller's pointers only when the edit returns an empty message.
 */
#include "app/document/GroomDocument.h"

#include "app/document/detail/graphJsonEdit.h"
#include "app/document/detail/jsonMembers.h"
#include "graph/GraphJson.h"

namespace velloran::app {

std::string GroomDocument::collapseNodes(const std::vector<std::string>& names,
                                         std::string* compound) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (names.empty())
        return "select the nodes to group";
    const std::string count = std::to_string(names.size());
    // The label counts the names as given: "group 1 node" or "group 3 nodes".
    const std::string label = "group " + count + (names.size() == 1 ? " node" : " nodes");
    std::string made;
    Renames renames;
    std::string message =
        edit(label,
             detail::graphJsonEdit(
                 [&](GraphJson& graph) { made = graph.collapseToCompound(names); }, &renames),
             renames);
    if (message.empty() && compound)
        *compound = made;
    return message;
}

std::string GroomDocument::expandNodes(const std::vector<std::string>& names,
                                       std::vector<std::string>* created) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    std::vector<std::string> compounds;
    // Names that are missing or belong to other node types are passed over, so a mixed selection
    // still ungroups its compounds. Only a selection with none at all is refused.
    for (const std::string& name : names)
        if (const nlohmann::json* found = node(name);
            found && detail::textMemberIs(*found, "type", "Compound"))
            compounds.push_back(name);
    if (compounds.empty())
        return "select the Compound nodes to ungroup";
    const std::string label = compounds.size() == 1
                                  ? "ungroup " + compounds.front()
                                  : "ungroup " + std::to_string(compounds.size()) + " compounds";
    std::vector<std::string> placed;
    Renames renames;
    std::string message = edit(label,
                               detail::graphJsonEdit(
                                   [&](GraphJson& graph) {
                                       // All compounds are expanded within one edit, and the inner
                                       // nodes' names are gathered in the order of the selection.
                                       for (const std::string& name : compounds)
                                           for (std::string& inner : graph.expandCompound(name))
                                               placed.push_back(std::move(inner));
                                   },
                                   &renames),
                               renames);
    if (message.empty() && created)
        *created = std::move(placed);
    return message;
}

} // namespace velloran::app
