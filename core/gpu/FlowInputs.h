#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran::gpu {

// What a Flow lays its strands by: the roots on the scalp, the flow's own data and the scalp's
// field table. Immutable once built.
struct FlowInputs {
    bool hasFlow = false; // the operator's cached state holds a flow field
    // Twelve words per strand: root triangle (signed, -1 without a valid root), the two stored
    // barycentric weights, 0; the scalp's unit normal at the root, 0; the flow direction at the
    // root (0 without flow), 0.
    std::shared_ptr<const std::vector<uint32_t>> roots;
    // Groups of four floats: per scalp vertex its flow direction and 0; per arrow (position, 0)
    // and (direction, 0); per sink (centre, radius) and (second vector, angle). A single 0 when
    // all three are empty.
    std::shared_ptr<const std::vector<float>> influences;
    int32_t vertexCount = 0;
    int32_t arrowCount = 0;
    uint64_t sinkCount = 0;
    // The scalp's distance-field table, null when the flow lays nothing over a scalp.
    std::shared_ptr<const std::vector<uint32_t>> scalpField;
};

} // namespace velloran::gpu
