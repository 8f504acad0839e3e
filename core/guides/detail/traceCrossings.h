#pragma once

#include "strands/Vec3f.h"

#include <vector>

namespace velloran::detail {

// The partings through split crossings. Crossings e and f are linked when their distance is
// at most the larger of their radii. Per group of linked crossings, the longest shortest path
// (between the crossing farthest from a start and the one farthest from that) is kept when it
// is at least minimumLength long and above 0; its crossings and their neighbours are then
// used up and the rest of the group is searched again. Paths come in the order found, each as
// the crossing positions from its first end. Ties go to the lower crossing index. Requires
// one radius per position and the positions' box lo..hi.
std::vector<std::vector<Vec3f>> traceCrossings(const std::vector<Vec3f>& positions,
                                               const std::vector<float>& radii, const Vec3f& lo,
                                               const Vec3f& hi, float minimumLength);

} // namespace velloran::detail
