/*
 * Filters the node and connection arrays against the name set, then drops the "output" entry if it
 * names a member of the set. Each filter moves the kept elements forward and cuts off the tail, so
 * many names still cost one pass per array.
 */
#include "graph/detail/removeNodes.h"

#include "graph/GraphJson.h"
#include "graph/detail/textMember.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace velloran::detail {

namespace {

using nlohmann::json;

// Removes in place the elements the predicate picks, keeping the others' order.
template <class Picks>
void eraseWhere(json& array, Picks picks) {
    json::array_t& elements = array.get_ref<json::array_t&>();
    elements.erase(std::remove_if(elements.begin(), elements.end(), picks), elements.end());
}

} // namespace

void removeNodes(GraphJson& graph, const std::set<std::string, std::less<>>& names) {
    const auto named = [&](std::string_view name) { return names.count(name) > 0; };
    eraseWhere(graph.nodes(), [&](const json& node) {
        // Elements that are no objects are kept; the check comes first because textMember throws
        // on them.
        return node.is_object() && named(textMember(node, "name"));
    });
    eraseWhere(graph.connections(), [&](const json& connection) {
        return named(textMember(connection, "from")) || named(textMember(connection, "to"));
    });
    if (named(graph.outputNode()))
        graph.document().erase("output");
}

} // namespace velloran::detail
