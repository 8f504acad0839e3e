/*
 * Checks the image size and both buffers, then passes the pixels to previewPixels with the view
 * translated into its terms.
 */
#include "images/rgbaForDisplay.h"

#include "images/TexturePreview.h"

#include <stdexcept>

namespace velloran {

void rgbaForDisplay(const std::vector<uint8_t>& source, int32_t width, int32_t height,
                    int32_t sourceChannels, const RgbaDisplayView& view, const TexelRect& rect,
                    std::vector<uint8_t>& destination) {
    // Returning here keeps a negative size from becoming a huge std::size_t below.
    if (width <= 0 || height <= 0)
        return;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The whole image counts, however small the rectangle: 2 x 2 grey needs 4 source and 16
    // destination bytes.
    if (source.size() < pixels * (sourceChannels == 1 ? 1 : 4) || destination.size() < pixels * 4)
        throw std::invalid_argument("rgbaForDisplay: a buffer is smaller than the image");
    // The viewport's paint preview applies the same rules: channels 4 there is mode 4 here.
    const TexturePreview::View preview{view.mode == 4 ? 4 : 1, view.channel, view.keepAlpha};
    previewPixels(source, width, height, sourceChannels, preview, rect, destination);
}

} // namespace velloran
