#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velloran {
class GraphJson;
}

namespace velloran::app::detail {

using NodeRenames = std::vector<std::pair<std::string, std::string>>;

// The edit of a graph through the graph model: the graph written as compact text is read into
// a GraphJson, `operations` change it, and its text is read back as the whole graph. The renames
// the operations recorded are appended to `renames` when given. The graph model's errors pass
// through, leaving the graph as it was.
std::function<void(nlohmann::json&)> graphJsonEdit(std::function<void(GraphJson&)> operations,
                                                   NodeRenames* renames = nullptr);

// GraphJson::uniqueName of the base on the graph as the graph model reads it. Throws GraphError
// "the graph is not a JSON object".
std::string uniqueNodeName(const nlohmann::json& graph, const std::string& base);

} // namespace velloran::app::detail
