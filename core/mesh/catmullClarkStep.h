#pragma once

#include "mesh/LevelTopology.h"
#include "strands/Vec3f.h"

#include <array>
#include <span>
#include <vector>

namespace velloran {

// One Catmull-Clark step over `topology`: the V + E + F values of the next level (old vertices,
// then edge points, then face points). Boundary edges take their midpoint, boundary vertices
// the 1-6-1 rule and corners keep their value. Requires one value per vertex of the level.
std::vector<Vec3f> catmullClarkStep(const LevelTopology& topology, std::span<const Vec3f> points);

// The same step for two-float values (UVs), refined with the UV cage's own boundaries.
std::vector<std::array<float, 2>> catmullClarkStep(const LevelTopology& topology,
                                                   std::span<const std::array<float, 2>> uvs);

} // namespace velloran
