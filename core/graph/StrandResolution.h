#pragma once

#include <cstdint>

namespace velloran {

// How many segments the strands reaching a node should have, and which Resample node asks for
// it. An entry naming a Resample always has at least 1 segment.
struct StrandResolution {
    // 0 and below: not set.
    int32_t segments = 0;
    // Id of the Resample node asking for it; 0 none.
    uint32_t resample = 0;
};

} // namespace velloran
