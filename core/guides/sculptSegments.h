#pragma once

#include "guides/SculptEdits.h"
#include "strands/StrandFrames.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

class ScalpMesh;

// The keys at share x of a guide's length, linear between the keys around it and held past
// the ends; the identity key without keys. The result's t plays no part.
SculptKey sampleSculptKeys(const std::vector<SculptKey>& keys, float x);

// Per segment its length and the share of the guide's length at its middle (summed in
// double); false, when there are fewer than 2 points or no length, with the shares unusable.
bool segmentParameters(const std::vector<Vec3f>& points, std::vector<float>& shares,
                       std::vector<float>& lengths);

// One frame per segment (tangent, normal, binormal = tangent x normal), the normal carried
// along by minimal rotations from the scalp's normal and root triangle's first edge at a root
// on the scalp, else from the tangent (0, 1, 0) and normal (1, 0, 0).
std::vector<StrandFrame> sculptSegmentFrames(const std::vector<Vec3f>& points,
                                             const StrandRoot& root, const ScalpMesh* scalp);

// The local z axis turned by the rotation vector (a, b, 0): read with x along a frame's normal,
// y along its binormal and z along its tangent, the tangent turned by a N + b B.
Vec3f bendDirection(float a, float b);

} // namespace velloran
