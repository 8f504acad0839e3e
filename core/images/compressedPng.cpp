/*
 * Turns 8-bit or 16-bit samples into PNG bytes, in memory or on disk. Each encoder checks its
 * input, brings the samples to big-endian bytes and hands them to one assembler, which filters the
 * rows, compresses them and wraps the stream in chunks. The file writers finish encoding before
 * they open anything for output, so refused input leaves existing files alone.
 */
#include "images/compressedPng.h"

#include "images/detail/filterPngRows.h"
#include "images/detail/pngChunks.h"
#include "images/imageFileOutput.h"
#include "images/zlibCompress.h"
#include "strands/parallelFor.h"

#include <stdexcept>

namespace velloran {

namespace {

constexpr std::size_t sampleGrain = 65536;

bool sizeValid(int32_t width, int32_t height, int32_t channels) {
    return width > 0 && height > 0 && channels >= 1 && channels <= 4;
}

// Each factor is widened before multiplying, so the product is not computed in 32 bits; call it
// only after sizeValid, since a negative side would wrap to a huge count.
std::size_t sampleCount(int32_t width, int32_t height, int32_t channels) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
           static_cast<std::size_t>(channels);
}

} // namespace

namespace detail {

std::vector<uint8_t> assemblePng(int32_t width, int32_t height, int32_t channels,
                                 int32_t bytesPerSample, const std::vector<uint8_t>& samples) {
    // Bytes per whole pixel, the distance at which PNG filters look left: 6 for 16-bit RGB.
    const auto bpp = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bytesPerSample);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bpp;
    const auto rows = static_cast<std::size_t>(height);
    // Every row gains one leading byte that names its filter, so a 10-pixel RGB row of 8-bit
    // samples takes 31 bytes.
    std::vector<uint8_t> filtered((rowBytes + 1) * rows);
    filterPngRows(samples.data(), rowBytes, rows, bpp, filtered.data());
    const std::vector<uint8_t> stream = zlibCompress(filtered, 0);
    std::vector<uint8_t> out;
    // 57 is everything around the stream: 8 bytes of signature, 25 of IHDR, and 12 each for the
    // framing of IDAT and the empty IEND.
    out.reserve(stream.size() + 57);
    appendPngHeader(out, width, height, 8 * bytesPerSample, channels);
    appendPngChunk(out, "IDAT", stream);
    appendPngEnd(out);
    return out;
}

} // namespace detail

// Only validates, producing no bytes. The size is tested first because the count comparison relies
// on positive sides.
void encodePng(int32_t width, int32_t height, int32_t channels,
               const std::vector<uint8_t>& pixels) {
    if (!sizeValid(width, height, channels))
        throw std::invalid_argument("encodePng: bad size or channels");
    if (pixels.size() != sampleCount(width, height, channels))
        throw std::invalid_argument("encodePng: pixel count does not match the size");
}

std::vector<uint8_t> compressedPng(int32_t width, int32_t height, int32_t channels,
                                   const std::vector<uint8_t>& pixels) {
    encodePng(width, height, channels, pixels);
    return detail::assemblePng(width, height, channels, 1, pixels);
}

std::vector<uint8_t> encodePng16(int32_t width, int32_t height, int32_t channels,
                                 const std::vector<uint16_t>& samples) {
    if (!sizeValid(width, height, channels))
        throw std::invalid_argument("encodePng16: bad size or channels");
    if (samples.size() != sampleCount(width, height, channels))
        throw std::invalid_argument("encodePng16: pixel count does not match the size");
    // PNG stores the high byte first, so 0x1234 becomes 12 34 on any host. Each index writes only
    // its own two bytes, which lets the loop run in parallel.
    std::vector<uint8_t> bytes(samples.size() * 2);
    parallelFor(
        0, samples.size(),
        [&](std::size_t i) {
            bytes[2 * i] = static_cast<uint8_t>(samples[i] >> 8);
            bytes[2 * i + 1] = static_cast<uint8_t>(samples[i]);
        },
        sampleGrain);
    return detail::assemblePng(width, height, channels, 2, bytes);
}

std::vector<std::vector<uint8_t>> encodePngs(const std::vector<PngImage>& images) {
    // The whole batch is checked before any encoding starts, so one bad image costs no compression
    // work and the tasks below can dereference pixels freely.
    for (const PngImage& image : images) {
        if (image.pixels == nullptr)
            throw std::invalid_argument("encodePngs: an image has no pixels");
        encodePng(image.width, image.height, image.channels, *image.pixels);
    }
    // Sized up front so that each task assigns its own slot, keeping the results in input order
    // without a lock.
    std::vector<std::vector<uint8_t>> pngs(images.size());
    parallelFor(
        0, images.size(),
        [&](std::size_t i) {
            const PngImage& image = images[i];
            pngs[i] = compressedPng(image.width, image.height, image.channels, *image.pixels);
        },
        1);
    return pngs;
}

void writeCompressedPng(const std::string& path, int32_t width, int32_t height, int32_t channels,
                        const std::vector<uint8_t>& pixels) {
    writeBytesFile(path, compressedPng(width, height, channels, pixels));
}

void writePng16File(const std::string& path, int32_t width, int32_t height, int32_t channels,
                    const std::vector<uint16_t>& samples) {
    writeBytesFile(path, encodePng16(width, height, channels, samples));
}

void writeCompressedPngs(const std::vector<std::string>& paths,
                         const std::vector<PngImage>& images) {
    if (paths.size() != images.size())
        throw std::invalid_argument("writeCompressedPngs: a path per image");
    // All PNGs are held in memory before the first write, so an invalid image anywhere in the
    // batch leaves every path untouched.
    const std::vector<std::vector<uint8_t>> pngs = encodePngs(images);
    for (std::size_t i = 0; i < pngs.size(); ++i)
        writeBytesFile(paths[i], pngs[i]);
}

} // namespace velloran
