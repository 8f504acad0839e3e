#pragma once

#include "graph/GraphDocument.h"
#include "session/GroomSession.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
class ScalpMesh;
class StrandSet;
struct StrandRoot;
} // namespace velloran

namespace velloran::gputest {

// Strands of these point counts going up +z from roots along x, ids 1, 2, ..., point j of
// strand i at (i, 0, j * step).
std::shared_ptr<StrandSet> upright(const std::vector<uint64_t>& pointCounts, float step = 0.5f);

// Strands of `pointCount` points going up +y, ids 1, 2, ..., one per root: from the root's
// position on the scalp, or from (0.25, 0.5, -0.25) for a root on no triangle.
std::shared_ptr<StrandSet> rootedOn(const ScalpMesh& scalp, const std::vector<StrandRoot>& roots,
                                    uint64_t pointCount);

// A graph document built node by node from the built-in types, each node named.
struct TestGraph {
    GraphDocument doc;

    uint32_t add(const std::string& name, const std::string& type);
    // Connects the source's first output to the target's slot.
    void link(uint32_t source, uint32_t target, std::size_t slot = 0);
    // Adds an Output node fed by the node and makes it the document's output.
    uint32_t output(uint32_t from);
    uint32_t id(const std::string& name) const { return doc.nodeIds.at(name); }
    // Stores the strands as the node's evaluated result.
    void cache(uint32_t node, std::shared_ptr<const StrandSet> strands);
};

struct NodeText {
    std::string name;
    std::string type;
    nlohmann::json params = nlohmann::json::object();
};

struct LinkText {
    std::string from;
    std::string to;
    std::string input = "strands";
};

// The graph JSON of the nodes and links with that output node.
std::string graphText(const std::vector<NodeText>& nodes, const std::vector<LinkText>& links,
                      const std::string& output);

// scalp -> scatter (20 strands a unit area) and, when `interpolate`, guides -> interpolate,
// followed by the nodes in a line up to "output".
std::string chainText(const std::vector<NodeText>& chain, bool interpolate);

// A session over the 2 x 2 plane with three upright guides, its graph evaluated once.
struct EvaluatedGroom {
    GroomSession session;

    explicit EvaluatedGroom(const std::string& graph);
    // Over that scalp with that guide data instead.
    EvaluatedGroom(const std::string& graph, std::shared_ptr<ScalpMesh> scalp,
                   const std::string& guides);
    void evaluate();
    const GraphDocument& doc() const { return *session.lastUsedGraph(); }
    uint32_t id(const std::string& name) const { return doc().nodeIds.at(name); }
};

} // namespace velloran::gputest
