#pragma once

#include "strands/Vec3f.h"

#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;
struct DisplayGeometry;

// How far each point sees towards the eye, in [0, 1]: the nearest occluder hit along a ray of
// length `reach` from the point (started 0.001 reach towards the eye) over reach, 1 when
// nothing is hit (also beyond the eye) or the eye is within 1e-6. One ray per block of
// max(1, n / 40000) points, whose other points copy the first one's value; null occluders are
// skipped. All 1 without occluders or with reach <= 0.
std::vector<float> pointVisibility(const std::vector<Vec3f>& points, const Vec3f& eye, float reach,
                                   const std::vector<std::shared_ptr<const ScalpMesh>>& occluders);

// pointVisibility of the geometry's vertices, one value per vertexCount(): its positions, or
// for geometry drawn from strands their points (a ribbon's two vertices of a point share its
// value).
std::vector<float> vertexVisibility(const DisplayGeometry& geometry, const Vec3f& eye, float reach,
                                    const std::vector<std::shared_ptr<const ScalpMesh>>& occluders);

} // namespace velloran
