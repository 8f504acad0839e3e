/*
 * Samples a texture once per texel into an 8-bit RGBA buffer, then writes that buffer as it is or
 * reduced to a single grey channel.
 */
#include "images/writeImagePng.h"

#include "images/Texture.h"
#include "images/compressedPng.h"
#include "images/sampleEncodings.h"
#include "strands/parallelFor.h"

#include <stdexcept>
#include <vector>

namespace velloran {

namespace {

constexpr std::size_t rowGrain = 16;

} // namespace

void writeImagePng(const Texture& texture, const std::string& path) {
    if (!texture.image())
        throw std::invalid_argument("a scalp map is one image over UVs 0-1: UDIM tile sets can't "
                                    "be used as scalp maps");
    const int32_t w = texture.width();
    const int32_t h = texture.height();
    if (w <= 0 || h <= 0)
        throw std::invalid_argument("writeImagePng: the image has no size");
    const std::size_t texels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<uint8_t> rgba(texels * 4);
    parallelFor(
        0, static_cast<std::size_t>(h),
        [&](std::size_t i) {
            // Row 0 is the top of the PNG but v grows upwards, hence the flip. With h = 4, row 0
            // samples v = 0.875 and row 3 samples 0.125.
            const float v = 1.0f - (static_cast<float>(i) + 0.5f) / static_cast<float>(h);
            for (std::size_t j = 0; j < static_cast<std::size_t>(w); ++j) {
                const float u = (static_cast<float>(j) + 0.5f) / static_cast<float>(w);
                const std::array<float, 4> texel = texture.sample(u, v);
                // Rows occupy separate ranges of the buffer, so parallel tasks do not write the
                // same bytes.
                uint8_t* out = rgba.data() + (i * static_cast<std::size_t>(w) + j) * 4;
                for (int k = 0; k < 4; ++k)
                    out[k] = toUnorm8(texel[k]);
            }
        },
        rowGrain);
    // Tested on the quantized bytes, so channel differences that vanish in rounding still count as
    // grey. One non-opaque texel forces RGBA, since a single channel could not carry its alpha.
    bool grey = true;
    for (std::size_t t = 0; t < texels && grey; ++t) {
        const uint8_t* p = rgba.data() + 4 * t;
        grey = p[0] == p[1] && p[1] == p[2] && p[3] == 255;
    }
    if (!grey) {
        writeCompressedPng(path, w, h, 4, rgba);
        return;
    }
    std::vector<uint8_t> values(texels);
    for (std::size_t t = 0; t < texels; ++t)
        values[t] = rgba[4 * t];
    writeCompressedPng(path, w, h, 1, values);
}

} // namespace velloran
