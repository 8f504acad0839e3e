#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

// The two traces of every traced root, by their tilts and sense scores.
struct TraceSenses {
    std::vector<Vec3f> positions; // the roots
    std::vector<Vec3f> tiltA, tiltB;
    std::vector<float> scoreA, scoreB;
};

// Per root 1 for trace B, 0 for A: first by score, then over 6 sweeps by score plus 0.6 times
// the mean agreement of its tilt with the chosen tilts of its (up to 6) nearest roots closer
// than 3 x spacing, each sweep reading the previous one's choices.
std::vector<uint8_t> chooseTraceSenses(const TraceSenses& senses, float spacing);

} // namespace velloran
