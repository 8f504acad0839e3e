/*
 * Finds a Sculpt node by name and evaluates its output 0, with null as the answer to each kind of
 * failure.
 */
#include "session/shotLayerGuides.h"

#include "graph/GraphDocument.h"
#include "guides/GuideSet.h"

#include <exception>

namespace velloran {

std::shared_ptr<const GuideSet> shotLayerGuides(const std::string& shotLayer, GraphDocument& graph,
                                                const EvalContext& context) {
    const auto found = graph.nodeIds.find(shotLayer);
    if (found == graph.nodeIds.end())
        return nullptr;
    const auto node = graph.graph.nodes.find(found->second);
    if (node == graph.graph.nodes.end() || node->second.op->typeName() != "Sculpt")
        return nullptr;
    // An evaluation error ends here, so callers cannot tell it from a layer that has no guides.
    try {
        return sharedInput<GuideSet>(graph.graph.evaluateOutput(found->second, 0, context));
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace velloran
