#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// The pairing of a Tangle evaluation, one entry per strand of the strands it was made for.
struct TangleState {
    // The strand each strand sticks to, -1 for none.
    std::vector<int32_t> partner;
    // Places the strand's stuck span, in [0, 1); 0 without a partner.
    std::vector<float> spanRandom;
};

} // namespace velloran
