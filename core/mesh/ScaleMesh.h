#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

// One scale or strand-bent instance baked into a ScaleMesh: its vertex and triangle ranges and
// the transform it was built from.
struct ScaleRecord {
    uint64_t seed = 0; // the placement's seed: the scale's identity from build to build
    uint64_t strandId = 0;
    uint64_t specIndex = 0;
    uint32_t prototype = 0; // index into the instance set's prototypes
    uint16_t variant = 0;
    int32_t material = -1;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0; // 4 for a quad
    uint32_t firstTriangle = 0;
    uint32_t triangleCount = 0; // 2 for a quad
    float random = 0.0f;        // in [0, 1)
    std::array<float, 2> rootUV{};
    Vec3f rootColor;
    Vec3f axisX;  // across, scaled
    Vec3f axisY;  // along, tilted and scaled
    Vec3f axisZ;  // up, tilted and scaled
    Vec3f origin; // lifted off the skin
    bool quad = false;

    // The transform rows: axisX, 0, axisY, 0, axisZ, 0, origin, 1.
    std::array<float, 16> matrix() const;
};

// Scales and strand-bent instances as one coloured triangle mesh, each record owning the next
// vertex and triangle range. Immutable once built; shared as pointer to const.
struct ScaleMesh {
    std::vector<Vec3f> positions;
    std::vector<Vec3f> normals;
    std::vector<Vec3f> tangents; // unit, root to tip along the scale
    std::vector<std::array<float, 2>> uvs;
    std::vector<Vec3f> colors; // linear RGB from the strand's look
    std::vector<uint32_t> indices;
    std::vector<ScaleRecord> scales;
};

} // namespace velloran
