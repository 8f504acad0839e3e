#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;

namespace detail {

// One point of a strand drawn onto the scalp texture: texel x, texel y, half width in texels
// and distance to the scalp / reach (0 to 1).
using ScalpSample = std::array<float, 4>;

// What a strand's projection needs besides the strand.
struct ScalpProjection {
    const ScalpMesh* scalp = nullptr;
    const std::vector<float>* texelScales = nullptr; // texels per world unit, per triangle
    int32_t size = 0;
    float reach = 0.0f;
    float strandWidth = 0.0f; // used when the set's widths do not vary
    bool widthsVary = false;
};

// Appends the strand's samples, from its root up to the first one farther than the reach from
// the scalp, and returns its footprint radius in texels. A strand of fewer than two points,
// zero length or a point that is not finite gets no samples and radius 0. `resampled` is the
// caller's scratch, kept between strands.
float projectStrandOntoScalp(const StrandSet& strands, uint64_t strand,
                             const ScalpProjection& projection, std::vector<ScalpSample>& samples,
                             std::vector<Vec3f>& resampled);

} // namespace detail
} // namespace velloran
