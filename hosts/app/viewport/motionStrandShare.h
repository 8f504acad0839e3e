#pragma once

#include <cstdint>

namespace velloran::app {

// The share of the strands a moving view draws: `largest`, halved while the motion's
// segments (about that share of `wholeSegments`) would cost more than budgetMs at msPerSegment,
// down to a sixteenth of it. `largest` where the budget or the cost is unknown (0).
float motionStrandShare(uint64_t wholeSegments, double msPerSegment, float largest,
                        double budgetMs);

} // namespace velloran::app
