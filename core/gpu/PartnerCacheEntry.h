#pragma once

#include <memory>

namespace velloran {
class StrandSet;
}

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
    float longestReference = 0.0f;
};

} // namespace velloran::gpu
