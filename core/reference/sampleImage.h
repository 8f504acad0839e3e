#pragma once

#include "reference/RefImage.h"

namespace velloran {

// The bilinear value of channel c at photo position (x, y), pixel centres at half integers,
// positions past the edge reading the edge pixels; 0 for an empty image.
float sampleImage(const RefImage& image, float x, float y, int c);

} // namespace velloran
