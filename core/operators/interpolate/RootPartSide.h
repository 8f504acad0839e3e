#pragma once

#include <cstdint>

namespace velloran {

// The part line nearest a strand root and the root's side of it, as PartHit gives them: line
// -1 when none was found, side 0 beyond its ends or on it.
struct RootPartSide {
    int32_t line = -1;
    int32_t side = 0;
};

} // namespace velloran
