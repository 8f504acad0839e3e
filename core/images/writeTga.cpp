#include "images/writeTga.h"

#include "images/imageFileOutput.h"
#include "strands/parallelFor.h"

#include <array>
#include <stdexcept>

namespace velloran {

namespace {

constexpr std::size_t pixelGrain = 65536;

std::array<uint8_t, 18> tgaHeader(int32_t width, int32_t height, int32_t channels) {
    std::array<uint8_t, 18> header{};
    header[2] = channels == 1 ? 3 : 2;
    header[12] = static_cast<uint8_t>(width);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = static_cast<uint8_t>(8 * channels);
    header[17] = channels == 4 ? 0x28 : 0x20; // top-left origin, 8 alpha bits with 4 channels
    return header;
}

} // namespace

void writeTga(const std::string& path, int32_t width, int32_t height, int32_t channels,
              const std::vector<uint8_t>& pixels) {
    if (channels != 1 && channels != 3 && channels != 4)
        throw std::runtime_error("writeTga: 1, 3 or 4 channels");
    // The header holds 16 bits per side; a larger or negative size would be stored wrapped.
    if (width < 0 || width > 65535 || height < 0 || height > 65535)
        throw std::runtime_error("writeTga: width and height must be 0 to 65535");
    const auto count = static_cast<std::size_t>(channels);
    const std::size_t pixelCount =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels.size() != pixelCount * count)
        throw std::runtime_error("writeTga: pixel count does not match the size");
    const std::array<uint8_t, 18> header = tgaHeader(width, height, channels);
    if (channels == 1) {
        openImageStream(path, {header, pixels});
        return;
    }
    std::vector<uint8_t> swapped(pixels.size());
    parallelFor(
        0, pixelCount,
        [&](std::size_t i) {
            const uint8_t* in = pixels.data() + i * count;
            uint8_t* out = swapped.data() + i * count;
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (count == 4)
                out[3] = in[3];
        },
        pixelGrain);
    openImageStream(path, {header, swapped});
}

} // namespace velloran
