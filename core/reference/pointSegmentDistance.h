#pragma once

#include "reference/PhotoPoint.h"

namespace velloran {

// The distance in the plane from p to the segment a-b; to a when the segment has no length.
float pointSegmentDistance(const PhotoPoint& p, const PhotoPoint& a, const PhotoPoint& b);

} // namespace velloran
