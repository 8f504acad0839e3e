#pragma once

#include "operators/clump/ClumpCenters.h"
#include "strands/StrandFrames.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;

// Which way a flat clump lies.
enum class FlattenMode { surface, random, direction };

// "random" and "direction" by name; any other text lies flat along the surface.
FlattenMode flattenMode(const std::string& text);

// What the pull reads of each clump besides its axis.
struct CenterShapes {
    // The scalp's normal at the centre's root location; zero without a scalp or off it.
    std::vector<Vec3f> normals;
    // Arc length from the axis's root to each of its points.
    std::vector<std::array<float, kAxisPoints>> lengths;
    // The arc length at the end of each segment but the last, then +inf: the walk along the axis
    // stops at the last segment without checking its index at every step.
    std::vector<std::array<float, kAxisPoints - 1>> segmentEnds;
    // Rotation-minimising frames along the axis (with a lock or flatness), else empty.
    std::vector<std::array<StrandFrame, kAxisPoints>> frames;
    // The direction a ribbon's thickness is squashed along (with flatness), else empty.
    std::vector<Vec3f> flattenAxes;
};

// What a clump's shape needs besides its axis, per centre, in parallel.
struct ShapeRequest {
    const ScalpMesh* scalp = nullptr;
    bool frames = false;
    bool flat = false;
    FlattenMode flatten = FlattenMode::surface;
    Vec3f flattenDirection;
    uint64_t seed = 0;
};

CenterShapes centerShapes(const ClumpCenters& centers, const ShapeRequest& request);

} // namespace velloran
