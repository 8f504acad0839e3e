/*
 * Turns image samples or ready bytes into the opaque RGBA bytes the viewport shows. One function
 * checks the pixel count, quantises a float image and has rgbaForDisplay pick colour or channel;
 * the other does the like in place on bytes that are already RGBA.
 */
#include "display/displayTextureBytes.h"

#include "images/quantizeSamples.h"
#include "images/rgbaForDisplay.h"

#include <stdexcept>

namespace velloran {

std::vector<uint8_t> displayTextureBytes(const Texture::Image& image, int32_t channels,
                                         int32_t channel) {
    const std::size_t texels =
        image.width > 0 && image.height > 0
            ? static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)
            : 0;
    if (image.pixels.size() != 4 * texels)
        throw std::invalid_argument("displayTextureBytes: the pixels do not match the size");
    const std::vector<uint8_t> bytes = quantize8(image.pixels);
    std::vector<uint8_t> result(4 * texels, 0);
    rgbaForDisplay(bytes, image.width, image.height, 4, {channels == 4 ? 4 : 1, channel, false},
                   {0, 0, image.width, image.height}, result);
    return result;
}

void applyDisplayChannel(uint8_t* rgba, std::size_t pixelCount, int32_t channels, int32_t channel) {
    const bool grey = channels == 4 && channel >= 0 && channel <= 3;
    for (std::size_t i = 0; i < pixelCount; ++i) {
        uint8_t* p = rgba + 4 * i;
        if (grey) {
            // Read before the writes below, since they overwrite the channel itself; with channel
            // 3 this is the alpha before it becomes 255.
            const uint8_t c = p[static_cast<std::size_t>(channel)];
            p[0] = p[1] = p[2] = c;
        }
        p[3] = 255;
    }
}

} // namespace velloran
