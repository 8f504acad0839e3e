#pragma once

#include "graph/GraphDocument.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
class StrandSet;
}

namespace velloran::gputest {

// Strands of these point counts going up +z from roots along x, ids 1, 2, ..., point j of
// strand i at (i, 0, j * step).
std::shared_ptr<StrandSet> upright(const std::vector<uint64_t>& pointCounts, float step = 0.5f);

// A graph document built node by node from the built-in types, each node named.
struct TestGraph {
    GraphDocument doc;

    uint32_t add(const std::string& name, const std::string& type);
    // Connects the source's first output to the target's slot.
    void link(uint32_t source, uint32_t target, std::size_t slot = 0);
    // Adds an Output node fed by the node and makes it the document's output.
    uint32_t output(uint32_t from);
    uint32_t id(const std::string& name) const { return doc.nodeIds.at(name); }
};

} // namespace velloran::gputest
