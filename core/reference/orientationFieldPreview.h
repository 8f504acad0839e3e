#pragma once

#include "reference/OrientationField.h"

#include <cstdint>
#include <vector>

namespace velloran {

// RGB bytes per pixel: hue the orientation over pi, value its confidence; the raw angle and
// strength, or with fromVectors the half angle and length of the vectors.
std::vector<uint8_t> orientationFieldPreview(const OrientationField& field, bool fromVectors);

} // namespace velloran
