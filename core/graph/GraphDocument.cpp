/*
 * Copies and looks up the names of a graph document; copy() takes the graph through its own copy
 * method and the rest by plain assignment.
 */
#include "graph/GraphDocument.h"

#include "graph/GraphError.h"

namespace velloran {

GraphDocument GraphDocument::copy() const {
    GraphDocument out;
    out.graph = graph.copy();
    out.nodeIds = nodeIds;
    out.output = output;
    out.positions = positions;
    out.backdrops = backdrops;
    return out;
}

uint32_t GraphDocument::nodeId(const std::string& name) const {
    const auto it = nodeIds.find(name);
    if (it == nodeIds.end())
        throw GraphError("unknown node '" + name + "'");
    return it->second;
}

std::string GraphDocument::nodeName(uint32_t id) const {
    // The map is keyed by name, so this direction walks it entry by entry.
    for (const auto& [name, named] : nodeIds)
        if (named == id)
            return name;
    return {};
}

} // namespace velloran
