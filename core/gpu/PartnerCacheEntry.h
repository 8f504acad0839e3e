#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {
class ScalpMesh;
class StrandSet;
} // namespace velloran

namespace velloran::gpu {

struct RestoreInputs;
struct TangleInputs;
struct FlowInputs;

// What a RestoreLength, Tangle or Flow node's inputs were built from, and those inputs.
struct PartnerCacheEntry {
    std::shared_ptr<const StrandSet> strands;
    const void* stateKey = nullptr; // the reference, the partner array or the flow field
    std::shared_ptr<const void> stateKeeper;
    std::shared_ptr<const RestoreInputs> restore;
    std::shared_ptr<const TangleInputs> tangle;
    std::shared_ptr<const FlowInputs> flow;
    // The scalp the field table was made for, and the table; kept across changes of strands.
    std::shared_ptr<const ScalpMesh> fieldScalp;
    std::shared_ptr<const std::vector<uint32_t>> fieldTable;
    float longestReference = 0.0f;
};

} // namespace velloran::gpu
