#pragma once

#include "gpu/LookBlock.h"
#include "gpu/LookCommand.h"
#include "gpu/detail/packRamps.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran::gpu {
struct LookNode;
struct LookNodeInputs;
} // namespace velloran::gpu

namespace velloran::gpu::detail {

// What a run records before anything reaches the GPU: the commands with the constant blocks
// they read, and the per-node tables the dispatch sequences consult.
struct RunRecording {
    std::vector<LookCommand> commands;
    std::vector<LookBlock> blocks;
    std::vector<int32_t> nodeSlot;    // per node the slot of its result; -1 before it ran
    std::vector<uint64_t> lastReader; // per node the last node that reads its result
    std::vector<uint64_t> runStart;   // per node the first node lowered from its graph node
    PackedRamps ramps;
    int64_t lastPointsNode = -1; // the last node that is not a Width; it writes finalSlot
    int32_t finalSlot = 9;
    bool madeWidths = false; // slot 7 holds widths this run made
    bool influenceReserved = false;
    std::vector<std::size_t> walkedNodes; // Interpolate nodes that record their Clearance
    std::vector<std::size_t> curveNodes;  // Clump nodes whose centres run on their curves
    std::vector<std::size_t> gridNodes;   // SelfCollide and Static nodes

    void dispatch(int32_t kernel, const LookBindings& bindings, uint64_t groups, int32_t category,
                  const LookBlock& block);
    // count dispatches, alternating the two blocks from `first`.
    void dispatchRepeated(int32_t kernel, const LookBindings& bindings, uint64_t groups,
                          uint64_t count, int32_t category, const LookBlock& first,
                          const LookBlock& second);
    // bytes 0 copies the whole point array; sourceOffset -1 is targetOffset.
    void copy(int32_t source, int32_t target, uint64_t bytes, uint64_t targetOffset = 0,
              int64_t sourceOffset = -1);
    // The first scratch slot (5, 6, 23) that is neither w nor q nor holds the result of an
    // earlier node read by node i or later; throws "GPU preview: no buffer free for a node's
    // result".
    int32_t freeResultSlot(std::size_t i, int32_t w, int32_t q) const;
};

// One planned node while its commands are recorded.
struct NodeStep {
    std::size_t index = 0;
    const LookNode* node = nullptr;
    const LookNodeInputs* inputs = nullptr; // null when the plan carries none for it
    uint64_t strands = 0;                   // the strands the node runs on
    int32_t w = 2;                          // input slot
    int32_t q = 2;                          // second input slot
    int32_t result = -1;
    int32_t widthsBefore = 8; // Width: the widths before the node, for its affect
    LookBlock block;          // the node block every kernel of the node starts from
};

} // namespace velloran::gpu::detail
