#pragma once

#include "strands/Vec3f.h"

namespace velloran::app {

// The box a camera frames: the groom, the props and the eyes together. Not valid when there is
// nothing to frame.
struct SceneBounds {
    Vec3f min;
    Vec3f max;
    bool valid = false;
};

} // namespace velloran::app
