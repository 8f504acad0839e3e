#include "app/document/detail/graphJsonEdit.h"

#include "graph/GraphJson.h"

namespace velloran::app::detail {

std::function<void(nlohmann::json&)> graphJsonEdit(std::function<void(GraphJson&)> operations,
                                                   NodeRenames* renames) {
    return [operations = std::move(operations), renames](nlohmann::json& graph) {
        GraphJson model = parseGraphJson(graph.dump());
        operations(model);
        graph = nlohmann::json::parse(model.text());
        if (renames)
            for (const GraphJson::Rename& rename : model.createdNames())
                renames->push_back(rename);
    };
}

std::string uniqueNodeName(const nlohmann::json& graph, const std::string& base) {
    // A graph that is no object meets the graph model's own refusal.
    if (!graph.is_object())
        return parseGraphJson(graph.dump()).uniqueName(base);
    // Names are all a unique name reads: a model of them alone spares writing and reading the
    // whole graph, tens of milliseconds at 1,000 nodes.
    GraphJson names;
    nlohmann::json& nodes = names.document()["nodes"] = nlohmann::json::array();
    if (auto list = graph.find("nodes"); list != graph.end() && list->is_array())
        for (const nlohmann::json& node : *list)
            if (auto name = node.find("name"); name != node.end())
                nodes.push_back({{"name", *name}});
    return names.uniqueName(base);
}

} // namespace velloran::app::detail
