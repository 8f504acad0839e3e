#pragma once

#include "reference/RefImage.h"

namespace velloran {

// Per pixel the largest value within the disc dx^2 + dy^2 <= radius^2 of a one-channel image,
// pixels outside the image ignored; a copy for radius 0.
RefImage dilateDisc(const RefImage& image, int radius);

// 1 - dilateDisc(1 - image, radius): per pixel the smallest value within the disc.
RefImage erodeDisc(const RefImage& image, int radius);

} // namespace velloran
