#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// One sample of a feather's rachis tube: a point of the shaft with its frame and radius.
struct RachisSample {
    Vec3f position;
    Vec3f tangent;
    Vec3f normal;
    Vec3f binormal;
    float radius = 0.0f;
    // Arc-length fraction along the shaft; the texture coordinate along the tube.
    float u = 0.0f;
};

// A layer of tubes (feather shafts, or the tubes and ribbons of a strand-mesh output) held by a
// StrandSet; all tubes of a layer share one cross-section.
struct FeatherLayer {
    std::string name;
    // Above 0 when the layer names an export group.
    int32_t groupId = 0;
    std::string groupName;
    // 2 or less: a flat ribbon; 3 or more: a regular polygon of that many sides.
    int32_t shaftSides = 6;
    // Tube t owns rachisSamples[featherOffsets[t], featherOffsets[t + 1]).
    std::vector<uint64_t> featherOffsets{0};
    std::vector<RachisSample> rachisSamples;
    // One id per tube; its length is the tube count.
    std::vector<int32_t> featherIds;
};

} // namespace velloran
