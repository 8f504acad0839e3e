/*
 * Answers whether grid positions lie on a matte of any resolution, singly or as a row-by-row byte
 * mask, with one shared test so that both agree.
 */
#include "reference/detail/matteMask.h"

#include "reference/sampleImage.h"

namespace velloran::detail {

bool onMatte(const RefImage& matte, float x, float y, int32_t width, int32_t height) {
    if (matte.empty())
        return true;
    // With a matte 200 wide over a grid 100 wide, x = 10.5 samples at 21.
    return sampleImage(matte, x * static_cast<float>(matte.width) / static_cast<float>(width),
                       y * static_cast<float>(matte.height) / static_cast<float>(height),
                       0) >= 0.5f;
}

std::vector<uint8_t> matteMask(const RefImage& matte, int32_t width, int32_t height) {
    // Filled with ones, which is already the answer for an empty matte. The sizes are widened
    // before multiplying, so the product can't overflow 32 bits.
    std::vector<uint8_t> mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                              1);
    if (matte.empty())
        return mask;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)] = onMatte(matte, static_cast<float>(x) + 0.5f,
                                                        static_cast<float>(y) + 0.5f, width, height)
                                                    ? 1
                                                    : 0;
    return mask;
}

} // namespace velloran::detail
