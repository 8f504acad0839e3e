#pragma once

#include <cstdint>

namespace velloran {

// The frames a live simulation must step through before a frame can be shown, first to last;
// none when last is below first.
struct SimulationSteps {
    int32_t first = 0;
    int32_t last = -1;

    int count() const { return last >= first ? last - first + 1 : 0; }
};

} // namespace velloran
