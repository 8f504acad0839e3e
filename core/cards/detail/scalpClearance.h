#pragma once

#include "strands/Vec3f.h"

#include <vector>

namespace velloran {
class ScalpMesh;
}

namespace velloran::detail {

// Per station of a 33-point spine how far it must move along `directions` (the scalp's normal
// below it) to lie 1 % of the spine's length above the scalp, smoothed twice along the spine;
// 0 where it is high enough or farther than 4 % from the scalp.
void scalpClearance(const std::vector<Vec3f>& spine, const ScalpMesh& scalp,
                    std::vector<float>& pushes, std::vector<Vec3f>& directions);

// Moves every station with a positive push by it along its direction.
void applyClearance(std::vector<Vec3f>& spine, const std::vector<float>& pushes,
                    const std::vector<Vec3f>& directions);

} // namespace velloran::detail
