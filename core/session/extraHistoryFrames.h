#pragma once

#include <vector>

namespace velloran {

// The loop pre-roll frames a scalp history needs beyond its regular frames at `frame`: the
// frames a whole number (within 0.001) of 0 to `count` frames back are left out as history
// frames already, the rest sorted ascending, each within 1e-6 of the one kept before dropped.
std::vector<double> extraHistoryFrames(std::vector<double> frames, double frame, int count);

} // namespace velloran
