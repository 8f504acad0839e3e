#pragma once

#include "reference/OrientationField.h"
#include "reference/RefImage.h"

namespace velloran {

// A copy whose vectors are the Gaussian average (sigma pixels) of the vectors over the hair
// of the matte (stretched to the field; empty means everywhere), (0, 0) off the hair; angle
// and strength are copied unchanged.
OrientationField smoothOrientationField(const OrientationField& field, const RefImage& matte,
                                        float sigma);

} // namespace velloran
