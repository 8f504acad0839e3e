/*
 * Overwrites matte pixels in two passes whose order settles pixels set in both masks.
 */
#include "reference/applyMaskStrokes.h"

#include <algorithm>

namespace velloran {

void applyMaskStrokes(const std::vector<uint8_t>& hair, const std::vector<uint8_t>& backdrop,
                      RefImage& matte) {
    // Pixels past the end of a short or empty mask keep their matte value.
    const std::size_t count = std::min(matte.pixels.size(), matte.pixelCount());
    for (std::size_t p = 0; p < count && p < hair.size(); ++p)
        if (hair[p])
            matte.pixels[p] = 1.0f;
    for (std::size_t p = 0; p < count && p < backdrop.size(); ++p)
        if (backdrop[p])
            matte.pixels[p] = 0.0f;
}

} // namespace velloran
