#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class ScalarField;
class StrandSet;
struct Vec3f;

// What pulling strands to their partners reads; all of it read-only during the loop.
struct TanglePull {
    const StrandSet& input;
    const ScalarField& strength;
    const std::vector<int64_t>& partners;
    const std::vector<float>& centres;
    float halfSpan = 0.2f;
    float reach = 0.0f; // 0: no limit
};

// Pulls strand i toward its partner's input polyline at the same parameter, by a bump over the
// span about its centre (a mutual pair halfway, about the lower id's centre), held back past
// `reach`, then restores its segment lengths from the root. Writes strand i of `points` (the
// output's array, the input's offsets) only; a strand without a partner is not written.
void pullTowardPartner(const TanglePull& pull, Vec3f* points, uint64_t i);

} // namespace velloran
