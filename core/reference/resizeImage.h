#pragma once

#include "reference/RefImage.h"

namespace velloran {

// The image at width x height with the same channels: bilinear when it grows (or keeps its
// size) both ways, otherwise box means over the source pixels each output pixel covers, so a
// reduced photo does not alias. Zeros for an empty source or an empty size.
RefImage resizeImage(const RefImage& image, int32_t width, int32_t height);

} // namespace velloran
