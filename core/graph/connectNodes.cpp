/*
 * Answers questions about a graph's ports and connections, and adds or removes connections. Port
 * lookups and connecting each build a ConnectionSession for the single call, so none is kept
 * across a later edit. inputSource and disconnectInput need no session: they match the "to" and
 * "input" members of the stored connections directly.
 */
#include "graph/GraphJson.h"
#include "graph/detail/ConnectionChecks.h"
#include "graph/detail/textMember.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace velloran {

using nlohmann::json;

json GraphJson::findInput(const std::string& node, const std::string& input) const {
    detail::ConnectionSession session(*this);
    return session.input(node, input);
}

json GraphJson::findOutput(const std::string& node, const std::string& output) const {
    detail::ConnectionSession session(*this);
    return session.output(node, output);
}

std::string GraphJson::outputType(const std::string& node, const std::string& output) const {
    detail::ConnectionSession session(*this);
    return session.outputType(node, output);
}

std::string GraphJson::inputSource(const std::string& node, const std::string& input,
                                   std::string* output) const {
    // The first match in graph order answers. When nothing feeds the input the result is empty and
    // *output keeps its old value.
    for (const json& connection : connectionsView()) {
        if (!detail::textMemberIs(connection, "to", node) ||
            !detail::textMemberIs(connection, "input", input))
            continue;
        if (output)
            *output = connection.value("output", std::string());
        return connection.value("from", std::string());
    }
    return {};
}

void GraphJson::connectInput(const std::string& from, const std::string& to,
                             const std::string& input, const std::string& output) {
    detail::ConnectionSession session(*this);
    detail::connectChecked(*this, session, from, to, input, output);
}

bool GraphJson::connectNodes(const std::string& from, const std::string& to,
                             const std::string& input, const std::string& output) {
    // Connecting comes first, so if it throws, the Clump's params are still untouched.
    connectInput(from, to, input, output);
    if (input != "centers")
        return false;
    json& node = findNode(to);
    if (node.value("type", std::string()) != "Clump")
        return false;
    json& params = node["params"];
    if (!params.is_object())
        params = json::object();
    // "pick" chooses centres among the strands and would ignore the new connection.
    const auto centersFrom = params.find("centersFrom");
    // Only a missing value or "pick" is switched. Any other stored value stays, and false tells
    // the caller that no param changed.
    if (centersFrom != params.end() && !(centersFrom->is_string() && *centersFrom == "pick"))
        return false;
    params["centersFrom"] = "inputPoints";
    return true;
}

bool GraphJson::disconnectInput(const std::string& node, const std::string& input) {
    const auto feedsInput = [&](const json& connection) {
        return detail::textMemberIs(connection, "to", node) &&
               detail::textMemberIs(connection, "input", input);
    };
    // The mutable list is asked for only when there is something to remove.
    const json& view = connectionsView();
    if (std::none_of(view.begin(), view.end(), feedsInput))
        return false;
    // remove_if keeps the remaining connections in order, and every connection to the input goes,
    // not just the first.
    json::array_t& list = connections().get_ref<json::array_t&>();
    list.erase(std::remove_if(list.begin(), list.end(), feedsInput), list.end());
    return true;
}

} // namespace velloran
