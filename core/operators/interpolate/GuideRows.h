#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velloran {

struct Guide;
class ScalpMesh;

// The usable guides resampled for the blend, read by every strand without touching the guide
// records again. Immutable once prepared.
struct GuideRows {
    std::size_t rowLength = 0;
    // rowLength rounded up to a multiple of 4.
    std::size_t stride = 0;
    // Per guide 3 x stride floats: the x, then the y, then the z of its samples as offsets from
    // its first sample, each block padded with zeros.
    std::vector<float> offsets;
    // Rest-pose root on the scalp (the guide's first point without one).
    std::vector<Vec3f> roots;
    // Scalp normal at the root, zero without a scalp or for a root off it.
    std::vector<Vec3f> normals;
    std::vector<uint8_t> hasNormal;
    std::vector<float> lengths;

    const float* row(std::size_t guide) const { return offsets.data() + 3 * stride * guide; }
};

// Resamples every guide (two points or more) to rowLength samples, in parallel; `scalp` only
// when it has triangles.
GuideRows prepareGuideRows(std::span<const Guide* const> guides, std::size_t rowLength, bool smooth,
                           const ScalpMesh* scalp);

} // namespace velloran
