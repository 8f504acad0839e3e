#pragma once

#include "strands/Vec3f.h"

#include <QString>

#include <optional>

namespace velloran::app {

// An eye sphere's placement as the user types it.
struct EyePlacement {
    Vec3f centre;
    Vec3f forward;
    float radius = 0.0f;
};

// "cx, cy, cz, fx, fy, fz, r" (";" separates too, empty parts are dropped), each number read in
// the C locale. Empty unless there are exactly seven finite numbers and r is above 0.
std::optional<EyePlacement> readEyeText(const QString& text);

} // namespace velloran::app
