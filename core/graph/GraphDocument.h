#pragma once

#include "graph/Graph.h"

#include <cstdint>
#include <map>
#include <string>

namespace velloran {

// A graph with what its description adds to the bare nodes and connections: node names by id,
// the output node, the editor's node positions and backdrops (kept for writing only).
struct GraphDocument {
    // A node's position in the graph editor.
    struct Position {
        double x = 0.0;
        double y = 0.0;
    };

    Graph graph;
    // Node name to id, one entry per named node.
    std::map<std::string, uint32_t> nodeIds;
    // The output node; 0 in an empty document.
    uint32_t output = 0;
    // By node name, for the nodes whose description carries one.
    std::map<std::string, Position> positions;
    // The description's "backdrops" array as compact JSON text; empty when it had none.
    std::string backdrops;

    GraphDocument() = default;
    GraphDocument(GraphDocument&&) noexcept = default;
    GraphDocument& operator=(GraphDocument&&) noexcept = default;

    // A document of its own: the graph by Graph::copy (counters at 0), the rest as it is.
    // Throws GraphError when a node type is not registered.
    GraphDocument copy() const;

    // The id of a named node. Throws GraphError "unknown node '<name>'".
    uint32_t nodeId(const std::string& name) const;

    // The first name, in name order, entered for the id; empty when none is.
    std::string nodeName(uint32_t id) const;
};

} // namespace velloran
