#include "app/panels/resolutionNoteOf.h"

#include "app/panels/detail/jsonFields.h"
#include "graph/readGraphJson.h"

#include <exception>

namespace velloran::app {

std::string resolutionNoteOf(const nlohmann::json& graph, const std::string& node) {
    try {
        const nlohmann::json* nodes = detail::jsonField(graph, "nodes");
        if (!nodes || !nodes->is_array())
            return {};
        std::string type;
        for (const nlohmann::json& entry : *nodes)
            if (detail::textField(entry, "name") == node) {
                type = detail::textField(entry, "type");
                break;
            }
        if (type != "Scatter" && type != "Resample")
            return {};
        // Read from the JSON itself: its text would only be parsed back. A graph that has the
        // node is not the empty object the text reader swaps for the default graph.
        const GraphDocument document = readGraphJson(graph);
        return document.graph.resolutionNote(document.nodeId(node), true);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace velloran::app
