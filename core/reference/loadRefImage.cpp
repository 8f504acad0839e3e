/*
 * Decodes a file through loadTexture and repacks its four floats per pixel into a RefImage with
 * the wanted channel count.
 */
#include "reference/loadRefImage.h"

#include "images/TextureError.h"
#include "images/loadTexture.h"

#include <stdexcept>

namespace velloran {

RefImage loadRefImage(const std::string& path, int channels) {
    if (channels != 1 && channels != 3 && channels != 4)
        throw std::invalid_argument("loadRefImage: channels is 1, 3 or 4");
    const std::shared_ptr<const Texture> texture = loadTexture(path);
    const std::shared_ptr<const Texture::Image>& source = texture->image();
    if (!source || source->width <= 0 || source->height <= 0)
        throw TextureError("cannot read the image " + path);
    RefImage image = zeroImage(source->width, source->height, channels);
    const std::size_t count = image.pixelCount();
    const float* rgba = source->pixels.data();
    float* out = image.pixels.data();
    // The source advances by four floats per pixel whatever is kept, so 3 channels drop alpha.
    // With 1 channel, red 0.2, green 0.4 and blue 0.9 give 0.5.
    for (std::size_t i = 0; i < count; ++i, rgba += 4) {
        if (channels == 1) {
            out[i] = (rgba[0] + rgba[1] + rgba[2]) / 3.0f;
            continue;
        }
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = rgba[c];
    }
    return image;
}

} // namespace velloran
