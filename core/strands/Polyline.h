#pragma once

#include "strands/Vec3f.h"

#include <cstddef>

namespace velloran {

// Sum of the segment lengths, accumulated front to back; 0 for fewer than two points.
float polylineLength(const Vec3f* points, std::size_t count);

} // namespace velloran
