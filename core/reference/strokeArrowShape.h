#pragma once

#include "reference/PhotoPoint.h"

#include <vector>

namespace velloran {

// A drawn line over a photo, smoothed, with an optional arrow head at its end.
struct StrokeShape {
    std::vector<PhotoPoint> points;
    PhotoPoint headLeft; // (0, 0) without a head
    PhotoPoint tip;
    PhotoPoint headRight;
    bool hasHead = false;
};

// The points smoothed with 4 segments per span (2 points stay a line, fewer are copied) and,
// for headLength > 0, a head headLength long and 1.2 headLength wide pointing along the last
// input span; no head where that span has no length.
StrokeShape strokeArrowShape(const std::vector<PhotoPoint>& points, float headLength);

} // namespace velloran
