#pragma once

#include "reference/RefImage.h"

namespace velloran {

// One channel of the same size: the mean of every channel of a pixel, alpha included.
RefImage grayImage(const RefImage& image);

} // namespace velloran
