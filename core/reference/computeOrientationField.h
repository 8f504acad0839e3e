#pragma once

#include "reference/OrientationField.h"
#include "reference/OrientationSettings.h"
#include "reference/RefImage.h"

namespace velloran {

// The orientation field of a photo (made gray when it has several channels) over its hair
// matte (channel 0, stretched to the photo; empty means hair everywhere): a multi-scale
// Gabor bank whose peaks give angle and strength, hardened against the matte edge (backdrop
// filled from the hair), flat areas, the matte and image border (faded) and weak pixels
// (filled from confident neighbours), then smoothed over the matte.
OrientationField computeOrientationField(const RefImage& image, const RefImage& matte,
                                         const OrientationSettings& settings);

} // namespace velloran
