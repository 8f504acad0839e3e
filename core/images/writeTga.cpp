/*
 * Checks an 8-bit image against its stated size, then hands an 18-byte header and the pixels to
 * the file helpers. Both public functions validate before any output call, because the header
 * fields and the per-pixel reads rely on those checks. Grey bytes go out as they are, while colour
 * takes a block path whose callback fills a buffer in parallel. That callback is also how separate
 * colour and alpha arrays can share one writer.
 */
#include "images/writeTga.h"

#include "images/imageFileOutput.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace velloran {

namespace {

constexpr std::size_t pixelGrain = 65536;

std::array<uint8_t, 18> tgaHeader(int32_t width, int32_t height, int32_t channels) {
    std::array<uint8_t, 18> header{};
    header[2] = channels == 1 ? 3 : 2;
    // Each side is stored low byte first: 1000 (0x03E8) becomes E8, then 03. The casts drop higher
    // bits, so the size must already have passed checkSize.
    header[12] = static_cast<uint8_t>(width);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = static_cast<uint8_t>(8 * channels);
    header[17] = channels == 4 ? 0x28 : 0x20; // top-left origin, 8 alpha bits with 4 channels
    return header;
}

// Rows of at most 1 MiB of pixels per written block: the swapped copy never holds the image.
std::size_t rowsPerBlock(int32_t width) {
    // A width of 4000 gives 1048576 / 4000 = 262 rows. The inner max keeps a width of 0 from
    // dividing by zero.
    return std::max<std::size_t>(1, (std::size_t{1} << 20) / std::max<std::size_t>(1, width));
}

void checkSize(int32_t width, int32_t height) {
    // The header holds 16 bits per side; a larger or negative size would be stored wrapped.
    if (width < 0 || width > 65535 || height < 0 || height > 65535)
        throw std::runtime_error("writeTga: width and height must be 0 to 65535");
}

// The colour pixels in B, G, R(, A) order block of rows by block; pixel(i, out) writes pixel i.
template <class Pixel>
void writeSwapped(const std::string& path, int32_t width, int32_t height, int32_t channels,
                  const Pixel& pixel) {
    const std::array<uint8_t, 18> header = tgaHeader(width, height, channels);
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const auto count = static_cast<std::size_t>(channels);
    const std::size_t rows = rowsPerBlock(width);
    // The block count rounds up: 600 rows at 262 per block make 3 blocks, the last holding 76
    // rows. A height of 0 makes none.
    detail::writeFileReplacingBlocks(
        path, header, (h + rows - 1) / rows,
        [&](std::size_t block, std::vector<uint8_t>& bytes) {
            const std::size_t first = block * rows * w;
            const std::size_t end = std::min(h, (block + 1) * rows) * w;
            bytes.resize((end - first) * count);
            // The callback gets the pixel's index in the whole image, but its output address is
            // relative to this block, hence the subtraction of first. Each pixel writes only its
            // own bytes, so the order of the calls does not matter.
            parallelFor(
                first, end, [&](std::size_t i) { pixel(i, bytes.data() + (i - first) * count); },
                pixelGrain);
        },
        "cannot write '" + path + "'");
}

} // namespace

void writeTga(const std::string& path, int32_t width, int32_t height, int32_t channels,
              const std::vector<uint8_t>& pixels) {
    if (channels != 1 && channels != 3 && channels != 4)
        throw std::runtime_error("writeTga: 1, 3 or 4 channels");
    checkSize(width, height);
    const auto count = static_cast<std::size_t>(channels);
    // Widened before multiplying, since 65535 x 65535 does not fit in int32_t.
    const std::size_t pixelCount =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels.size() != pixelCount * count)
        throw std::runtime_error("writeTga: pixel count does not match the size");
    // Grey has no channel order to swap, so the caller's bytes follow the header without a copy.
    if (channels == 1) {
        openImageStream(path, {tgaHeader(width, height, channels), pixels});
        return;
    }
    writeSwapped(path, width, height, channels, [&](std::size_t i, uint8_t* out) {
        const uint8_t* in = pixels.data() + i * count;
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        if (count == 4)
            out[3] = in[3];
    });
}

void writeTgaWithAlpha(const std::string& path, int32_t width, int32_t height,
                       const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& alpha) {
    checkSize(width, height);
    const std::size_t pixelCount =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (rgb.size() != 3 * pixelCount || alpha.size() != pixelCount)
        throw std::runtime_error("writeTga: pixel count does not match the size");
    writeSwapped(path, width, height, 4, [&](std::size_t i, uint8_t* out) {
        const uint8_t* in = rgb.data() + 3 * i;
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = alpha[i];
    });
}

} // namespace velloran
