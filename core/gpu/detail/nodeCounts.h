#pragma once

#include <cstdint>

namespace velloran::gpu {
class LookEngine;
struct LookNode;
} // namespace velloran::gpu

namespace velloran::gpu::detail {

// The strands a node runs on and their points: its strand limit when below the uploaded
// strand count (the points of those first strands), else all uploaded strands.
struct NodeCounts {
    uint64_t strands = 0;
    uint64_t points = 0;
};

NodeCounts nodeCounts(const LookEngine& engine, const LookNode& node);

} // namespace velloran::gpu::detail
