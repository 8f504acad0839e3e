#pragma once

#include "reference/RefImage.h"

#include <cstdint>
#include <vector>

namespace velloran {

// |response| of `orientations` Gabor filters (theta_i = i pi / orientations) at every pixel
// whose mask byte is set, orientations values per pixel, 0 elsewhere; the patch repeats the
// edge pixels. image has one channel; mask holds one byte per pixel.
std::vector<float> gaborResponses(const RefImage& image, const std::vector<uint8_t>& mask,
                                  int orientations, float wavelength);

} // namespace velloran
