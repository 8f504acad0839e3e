#pragma once

#include "strands/Ramp.h"

namespace velloran::detail {

// Keys (0, 0) and (1, 1), smooth: the curve that passes its input through.
inline Ramp identityRamp() {
    Ramp ramp;
    ramp.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    return ramp;
}

} // namespace velloran::detail
