/*
 * Writes float samples as a TIFF file by building the header, the single directory and its small
 * arrays in memory, then quantizing the pixels into a second buffer. All offsets are computed
 * before anything is appended, so the order and number of the appends must match that arithmetic
 * exactly. The size and depth checks come first because the offsets, the allocation and the
 * quantizing depend on them.
 */
#include "images/writeTiff.h"

#include "images/appendBytes.h"
#include "images/detail/floatImage.h"
#include "images/imageFileOutput.h"
#include "images/quantizeSamples.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace velloran {

namespace {

constexpr uint16_t typeShort = 3;
constexpr uint16_t typeLong = 4;
constexpr uint64_t largestPixelData = 4294967280ull;

// Appends one 12-byte directory entry: tag, type, count and a four-byte value field. A single
// short sits in the first two bytes of that field and is padded with zeros. For a count above 1,
// value must be the file offset of the array, as three or four shorts take 6 or 8 bytes and do not
// fit.
void appendEntry(std::vector<uint8_t>& out, uint16_t tag, uint16_t type, uint32_t count,
                 uint32_t value) {
    appendU16(out, tag);
    appendU16(out, type);
    appendU32(out, count);
    if (type == typeShort && count == 1) {
        appendU16(out, static_cast<uint16_t>(value));
        appendU16(out, 0);
    } else {
        appendU32(out, value);
    }
}

} // namespace

void writeTiff(const std::string& path, int32_t bitDepth, int32_t width, int32_t height,
               int32_t channels, std::span<const float> samples) {
    if (!detail::isWritableFloatImage(width, height, channels, samples.size()))
        throw std::invalid_argument("writeTiff: pixel count does not match the size");
    if (bitDepth != 8 && bitDepth != 16 && bitDepth != 32)
        throw std::invalid_argument("writeTiff: 8, 16 or 32 bits");
    const uint64_t dataSize =
        static_cast<uint64_t>(samples.size()) * static_cast<uint64_t>(bitDepth / 8);
    // The byte count is stored in a 32-bit entry below, so this limit keeps the cast there from
    // losing bits.
    if (dataSize > largestPixelData)
        throw std::runtime_error("the image is too big for a TIFF");

    const auto count = static_cast<uint32_t>(channels);
    const bool alpha = channels == 4;
    const uint32_t entries = alpha ? 12 : 11;
    const uint32_t directoryEnd = 8 + 2 + 12 * entries + 4; // 146 or 158
    const bool arrays = channels > 1;
    // The arrays follow the directory directly. With 4 channels the bit depths start at 158, the
    // formats at 166 and the pixels at 174; with 1 channel both values fit in their entries and
    // the pixels start at 146.
    const uint32_t bitsArray = directoryEnd;
    const uint32_t formatsArray = bitsArray + 2 * count;
    const uint32_t dataOffset = arrays ? formatsArray + 2 * count : directoryEnd;
    const uint32_t format = bitDepth == 32 ? 3 : 1; // IEEE float or unsigned integer

    std::vector<uint8_t> out;
    out.reserve(dataOffset);
    appendU16(out, 0x4949); // "II": little-endian
    appendU16(out, 42);
    appendU32(out, 8);
    appendU16(out, static_cast<uint16_t>(entries));
    // TIFF requires entries in ascending tag order, which is why the alpha entry comes between 284
    // and 339. Adding or removing one also means changing entries, or every later offset is off by
    // 12 bytes.
    appendEntry(out, 256, typeLong, 1, static_cast<uint32_t>(width));
    appendEntry(out, 257, typeLong, 1, static_cast<uint32_t>(height));
    appendEntry(out, 258, typeShort, count, arrays ? bitsArray : static_cast<uint32_t>(bitDepth));
    appendEntry(out, 259, typeShort, 1, 1);              // no compression
    appendEntry(out, 262, typeShort, 1, arrays ? 2 : 1); // RGB or black is zero
    appendEntry(out, 273, typeLong, 1, dataOffset);
    appendEntry(out, 277, typeShort, 1, count);
    appendEntry(out, 278, typeLong, 1, static_cast<uint32_t>(height));
    appendEntry(out, 279, typeLong, 1, static_cast<uint32_t>(dataSize));
    appendEntry(out, 284, typeShort, 1, 1); // interleaved
    if (alpha)
        appendEntry(out, 338, typeShort, 1, 2); // unassociated alpha
    appendEntry(out, 339, typeShort, count, arrays ? formatsArray : format);
    // A next-directory offset of 0 ends the list of directories.
    appendU32(out, 0);
    if (arrays) {
        for (uint32_t c = 0; c < count; ++c)
            appendU16(out, static_cast<uint16_t>(bitDepth));
        for (uint32_t c = 0; c < count; ++c)
            appendU16(out, static_cast<uint16_t>(format));
    }
    // Every byte of the pixel area is written by quantizeRows, so it is left uninitialised.
    const std::unique_ptr<uint8_t[]> pixels(new uint8_t[dataSize]);
    quantizeRows(samples, width, channels, bitDepth, pixels.get());
    // out is now exactly dataOffset bytes long, so the pixels placed after it start where tag 273
    // says.
    openImageStream(path, {out, std::span<const uint8_t>(pixels.get(), dataSize)});
}

} // namespace velloran
