#pragma once

#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

// Follow the leader: each point moved along the direction toward its reshaped position (its
// input segment's direction when it sits on the previous output point) to lie lengths[i] from
// the previous output point; lengths[0] is not read. Same count.
std::vector<Vec3f> restoreLengths(const std::vector<Vec3f>& points,
                                  const std::vector<float>& lengths);

} // namespace velloran
