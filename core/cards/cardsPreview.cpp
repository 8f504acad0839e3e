/*
 * Composes the preview image of a card bake from its Color, Coverage and AO maps.
 * writeCardsPreview reads the three maps one after the other through a shared width and height, so
 * the first sets the size and the others must match it, then composes and writes the PNG.
 * Composing runs in parallel without locks because each pixel writes only its own four output
 * bytes.
 */
#include "cards/cardsPreview.h"

#include "images/Texture.h"
#include "images/compressedPng.h"
#include "images/loadTexture.h"
#include "images/sampleEncodings.h"
#include "strands/parallelFor.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace velloran {

namespace {

// One entry for each byte value spares a pow call per channel and pixel. The table is filled on
// the first call.
const std::array<float, 256>& srgbDecodeTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (std::size_t i = 0; i < values.size(); ++i) {
            const float x = static_cast<float>(i) / 255.0f;
            // The sRGB curve is a straight line near black and a power above it: byte 10 (0.039)
            // takes the line, byte 11 (0.043) the power.
            values[i] = x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
        }
        return values;
    }();
    return table;
}

} // namespace

namespace detail {

// Sizes are not checked here: each buffer must reach `count` pixels at its stride, with three
// readable bytes per colour pixel and one for coverage and AO.
std::vector<uint8_t> composePreviewPixels(const uint8_t* color, std::size_t colorStride,
                                          const uint8_t* coverage, std::size_t coverageStride,
                                          const uint8_t* ao, std::size_t aoStride,
                                          std::size_t count) {
    const std::array<float, 256>& decode = srgbDecodeTable();
    std::vector<uint8_t> preview(4 * count);
    parallelFor(
        0, count,
        [&](std::size_t i) {
            const uint8_t* c = color + i * colorStride;
            uint8_t* out = preview.data() + 4 * i;
            if (ao != nullptr) {
                // AO 255 gives a factor of 1, AO 0 gives 0.5. The factor applies to linear light,
                // so the colour is decoded, scaled and encoded again: a channel of 255 under AO 0
                // ends near 188, not 128.
                const float darken =
                    1.0f - (1.0f - static_cast<float>(ao[i * aoStride]) / 255.0f) * 0.5f;
                for (std::size_t j = 0; j < 3; ++j)
                    out[j] = toUnorm8(linearToSrgb(darken * decode[c[j]]));
            } else {
                // Without AO the bytes are copied, which keeps them exact instead of sending them
                // through the decoding and encoding.
                out[0] = c[0];
                out[1] = c[1];
                out[2] = c[2];
            }
            out[3] = coverage[i * coverageStride];
        },
        256);
    return preview;
}

} // namespace detail

std::vector<uint8_t> composeCardsPreview(const std::vector<uint8_t>& color,
                                         const std::vector<uint8_t>& coverage,
                                         const std::vector<uint8_t>* ao, int32_t width,
                                         int32_t height) {
    // Negative sizes count as 0, which gives an empty preview. Widening before the product keeps
    // large sizes from overflowing int32_t.
    const std::size_t count = static_cast<std::size_t>(std::max(width, 0)) *
                              static_cast<std::size_t>(std::max(height, 0));
    if (color.size() < 4 * count || coverage.size() < 4 * count ||
        (ao != nullptr && ao->size() < 4 * count))
        throw std::invalid_argument("composeCardsPreview: pixel count does not match the size");
    return detail::composePreviewPixels(color.data(), 4, coverage.data(), 4,
                                        ao != nullptr ? ao->data() : nullptr, 4, count);
}

std::vector<uint8_t> readCardMapBack(const std::string& prefix, const std::string& name,
                                     int32_t& width, int32_t& height) {
    const std::string path = prefix + name + ".tga";
    const std::shared_ptr<const Texture> texture = loadTexture(path);
    const std::shared_ptr<const Texture::Image>& image = texture->image();
    if (image == nullptr)
        throw std::runtime_error("cannot read " + path);
    // A width of 0 means that no map has set the size yet, so callers must start with 0 and pass
    // the same two variables for each map of a bake.
    if (width == 0) {
        width = image->width;
        height = image->height;
    } else if (image->width != width || image->height != height) {
        throw std::runtime_error("the card maps of " + prefix + " differ in size");
    }
    // The texture holds its samples as numbers, so each is turned back into a byte.
    std::vector<uint8_t> bytes(image->pixels.size());
    parallelFor(
        0, bytes.size(), [&](std::size_t i) { bytes[i] = toUnorm8(image->pixels[i]); }, 65536);
    return bytes;
}

void writeCardsPreview(const std::string& prefix) {
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint8_t> color = readCardMapBack(prefix, "Color", width, height);
    const std::vector<uint8_t> coverage = readCardMapBack(prefix, "Coverage", width, height);
    const std::vector<uint8_t> ao = readCardMapBack(prefix, "AO", width, height);
    writeCompressedPng(prefix + "Preview.png", width, height, 4,
                       composeCardsPreview(color, coverage, &ao, width, height));
}

} // namespace velloran
