#pragma once

#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

class ScalpMesh;
struct BrushParams;
struct HierarchyGuide;

// The brush's strength profile at each point's share of the guide's length (of its index when
// the length is 0), unclamped; empty without a profile with keys or with fewer than 2 points.
std::vector<float> strengthProfileAlong(const std::vector<Vec3f>& points, const BrushParams& brush);

// 0, then the length of each segment ending at a point.
std::vector<float> segmentLengths(const std::vector<Vec3f>& points);

// The scalp normal at a root that lies on the scalp, else the unit direction of the first
// segment (zero when its points coincide). Requires at least 2 points.
Vec3f guideRootNormal(const HierarchyGuide& guide, const ScalpMesh* scalp);

} // namespace velloran
