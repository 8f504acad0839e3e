/*
 * Flattens the ramps of planned nodes into one float array and describes each by word offsets into
 * it, so the descriptors stay valid while the array grows. Each ramp appends its keys and then, if
 * asked, a table sampled at evenly spaced points.
 */
#include "gpu/detail/packRamps.h"

#include "gpu/LookNode.h"

namespace velloran::gpu::detail {

namespace {

RampDescriptor pack(const Ramp& ramp, bool table, uint64_t uniformCount,
                    std::vector<float>& words) {
    RampDescriptor d = noRamp;
    d[0] = static_cast<uint32_t>(ramp.keys.size());
    d[1] = static_cast<uint32_t>(words.size());
    d[2] = ramp.linear ? 1u : 0u;
    // Three words per key: a ramp with 3 keys that starts at word 10 fills words 10 to 18, so its
    // table would start at word 19.
    for (std::size_t k = 0; k < ramp.keys.size(); ++k) {
        words.push_back(ramp.keys[k].position);
        words.push_back(ramp.keys[k].value);
        words.push_back(ramp.slope(k));
    }
    if (table && uniformCount != 0) {
        d[3] = static_cast<uint32_t>(uniformCount);
        d[4] = static_cast<uint32_t>(words.size());
        const float last = static_cast<float>(uniformCount - 1);
        // Five points sample the ramp at 0, 0.25, 0.5, 0.75 and 1. A single point samples 0, which
        // avoids dividing 0 by 0.
        for (uint64_t k = 0; k < uniformCount; ++k)
            words.push_back(ramp.evaluate(uniformCount < 2 ? 0.0f : static_cast<float>(k) / last));
    }
    return d;
}

} // namespace

PackedRamps packRamps(const std::vector<LookNode>& nodes, uint64_t uniformCount) {
    PackedRamps packed;
    packed.nodes.reserve(nodes.size());
    for (const LookNode& node : nodes) {
        std::array<RampDescriptor, 2> ramps = {noRamp, noRamp};
        // The first ramp's keys are packed even when the node does not apply it; hasRamp decides
        // only about the table.
        ramps[0] = pack(node.ramp, node.hasRamp, uniformCount, packed.words);
        if (node.hasRamp2)
            ramps[1] = pack(node.ramp2, true, uniformCount, packed.words);
        packed.nodes.push_back(ramps);
    }
    if (packed.words.empty())
        packed.words.push_back(0.0f);
    return packed;
}

} // namespace velloran::gpu::detail
