/*
 * Grows or shrinks a byte mask with a square window, split into a horizontal pass and a vertical
 * one. The split gives the same result as the full square, for about 2 (2 radius + 1) reads per
 * pixel.
 */
#include "reference/boxMorphology.h"

#include <algorithm>

namespace velloran {

std::vector<uint8_t> boxMorphology(const std::vector<uint8_t>& mask, int width, int height,
                                   int radius, bool dilate) {
    // Maximum and minimum work on any byte values, so the mask need not be 0 and 1.
    const auto pick = [dilate](uint8_t a, uint8_t b) {
        return dilate ? std::max(a, b) : std::min(a, b);
    };
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<uint8_t> rows(mask.size()), out(mask.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t base = static_cast<std::size_t>(y) * w;
            uint8_t v = mask[base + static_cast<std::size_t>(x)];
            for (int i = std::max(0, x - radius); i <= std::min(width - 1, x + radius); ++i)
                v = pick(v, mask[base + static_cast<std::size_t>(i)]);
            rows[base + static_cast<std::size_t>(x)] = v;
        }
    // Reads the finished rows, not the mask. Dilating a lone pixel at (2, 2) with radius 1 first
    // sets x 1 to 3 in row 2, and this pass spreads them over y 1 to 3.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t v = rows[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)];
            for (int j = std::max(0, y - radius); j <= std::min(height - 1, y + radius); ++j)
                v = pick(v, rows[static_cast<std::size_t>(j) * w + static_cast<std::size_t>(x)]);
            out[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = v;
        }
    return out;
}

} // namespace velloran
