#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;

// The normalised sum of the scalp normals at the roots of the group's strands that lie on a
// triangle of the scalp; the fallback when that sum is not longer than 1e-6.
Vec3f meanRootNormal(const StrandSet& strands, const std::vector<uint64_t>& group,
                     const ScalpMesh& scalp, const Vec3f& fallback);

// A shading normal out of the hair volume at points[i]: rootNormal with half of its part along
// the local direction of the points removed, normalised; rootNormal itself when little is left.
// Requires i < points.size().
Vec3f volumeNormalAt(const Vec3f& rootNormal, const std::vector<Vec3f>& points, std::size_t i);

} // namespace velloran
