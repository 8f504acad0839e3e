#pragma once

#include "reference/RefImage.h"

namespace velloran {

// The width x height window of the image at (x0, y0), edge pixels repeated where it reaches
// past the image; zeros of that size for an empty image.
RefImage cropImage(const RefImage& image, int32_t x0, int32_t y0, int32_t width, int32_t height);

} // namespace velloran
