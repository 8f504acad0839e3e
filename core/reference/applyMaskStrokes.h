#pragma once

#include "reference/RefImage.h"

#include <cstdint>
#include <vector>

namespace velloran {

// Burns a view's rasterised mask strokes into its matte: 1 where the hair mask is set, then 0
// where the backdrop mask is set (backdrop wins). Each mask is empty or one byte per pixel.
void applyMaskStrokes(const std::vector<uint8_t>& hair, const std::vector<uint8_t>& backdrop,
                      RefImage& matte);

} // namespace velloran
