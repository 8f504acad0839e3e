#pragma once

#include "strands/Vec3f.h"

#include <cstddef>

namespace velloran {

struct Guide;

// `rowLength` points evenly spaced by arc length along the guide (along the smooth curve
// through its points with `smooth` and more than two points); returns the length sampled.
// Requires a guide of two points or more.
float resampleGuideRow(const Guide& guide, std::size_t rowLength, bool smooth, Vec3f* out);

} // namespace velloran
