#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

// The scalp's point positions at earlier frames, for the motion operators. Immutable, always
// held by shared pointer to const.
struct ScalpHistory {
    double step = 0.0; // seconds per frame; a value of 0 or less is unusable
    std::vector<std::vector<Vec3f>> frames;
    std::vector<double> times; // time of each frame, never longer than frames
    uint64_t hash = 0;         // content hash of the three fields above
};

// A new history of these frames; times longer than the frames are cut to their count. The hash
// folds the step's and times' bytes and every point coordinate's bits. No failure.
std::shared_ptr<const ScalpHistory>
makeScalpHistory(double step, std::vector<std::vector<Vec3f>> frames, std::vector<double> times);

} // namespace velloran
