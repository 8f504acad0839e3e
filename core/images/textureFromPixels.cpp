/*
 * Turns caller-supplied 8-bit pixels into an immutable texture, checking the size before the bytes
 * are expanded to RGBA floats.
 */
#include "images/textureFromPixels.h"

#include "images/TextureError.h"
#include "images/detail/expandToRgba.h"

namespace velloran {

std::shared_ptr<const Texture> textureFromPixels(int32_t width, int32_t height, int32_t channels,
                                                 const std::vector<uint8_t>& bytes) {
    // The sides are tested for sign first, so the casts cannot wrap. Two positive 32-bit sides
    // times 4 stay below 2^64, so the product cannot overflow.
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4 ||
        bytes.size() != static_cast<uint64_t>(width) * static_cast<uint64_t>(height) *
                            static_cast<uint64_t>(channels))
        throw TextureError("textureFromPixels: size does not match its pixels");
    std::vector<float> pixels = detail::expandToRgba(
        bytes.data(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height), channels);
    return std::make_shared<const Texture>(width, height, std::move(pixels), 8);
}

} // namespace velloran
