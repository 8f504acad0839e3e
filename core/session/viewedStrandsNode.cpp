/*
 * Looks the name up in the document and makes sure the node has outputs before asking for the type
 * of output 0.
 */
#include "session/viewedStrandsNode.h"

#include "graph/GraphDocument.h"

namespace velloran {

uint32_t viewedStrandsNode(const GraphDocument& graph, const std::string& name) {
    if (name.empty())
        return 0;
    const auto found = graph.nodeIds.find(name);
    if (found == graph.nodeIds.end() || graph.graph.nodeOutputs(found->second).empty() ||
        graph.graph.outputType(found->second, 0) != PortType::Strands)
        return 0;
    return found->second;
}

} // namespace velloran
