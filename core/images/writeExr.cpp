/*
 * Builds a complete OpenEXR file in memory and hands it to openImageStream in one piece. The
 * layout is header, then a table of 8-byte block offsets, then the blocks. writeExr checks the
 * image, encodes the blocks in parallel, and joins them in order once their sizes are known, since
 * the offsets depend on them. The header and the block encoder must be given the same channel list
 * and half flag, because the header is what tells a reader how to unpack the blocks.
 */
#include "images/writeExr.h"

#include "images/appendBytes.h"
#include "images/detail/floatImage.h"
#include "images/imageFileOutput.h"
#include "images/sampleEncodings.h"
#include "images/zlibCompress.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace velloran {

namespace {

// Tied to the compression code 3 in the header, which fixes 16 scanlines a block; changing one
// without the other makes the file unreadable.
constexpr int32_t blockLines = 16;

// Writes just the front of an attribute. The caller must append exactly `size` bytes of value
// next, or a reader loses its place in the header.
void appendAttribute(std::vector<uint8_t>& out, std::string_view name, std::string_view type,
                     int32_t size) {
    appendCString(out, name);
    appendCString(out, type);
    appendI32(out, size);
}

void appendHeader(std::vector<uint8_t>& out, int32_t width, int32_t height,
                  const std::vector<ExrChannel>& channelList, bool half) {
    appendU32(out, 20000630); // magic
    appendU32(out, 2);        // version 2, single-part scanline
    // A channel takes 18 bytes: 2 for the one-letter name and its terminator, 4 for the type, 4
    // for pLinear and reserved, and 4 for each of two sampling rates. The extra 1 is the zero byte
    // ending the list, so RGBA gives 73.
    appendAttribute(out, "channels", "chlist", static_cast<int32_t>(18 * channelList.size() + 1));
    for (const ExrChannel& channel : channelList) {
        appendCString(out, std::string_view(&channel.name, 1));
        appendI32(out, half ? 1 : 2);        // HALF or FLOAT
        out.insert(out.end(), {0, 0, 0, 0}); // pLinear and reserved
        appendI32(out, 1);
        appendI32(out, 1);
    }
    out.push_back(0);
    appendAttribute(out, "compression", "compression", 1);
    out.push_back(3); // ZIP, 16 scanlines a block
    for (const char* window : {"dataWindow", "displayWindow"}) {
        appendAttribute(out, window, "box2i", 16);
        appendI32(out, 0);
        appendI32(out, 0);
        // Window corners are inclusive, so a width of 1920 is stored as 1919.
        appendI32(out, width - 1);
        appendI32(out, height - 1);
    }
    appendAttribute(out, "lineOrder", "lineOrder", 1);
    out.push_back(0); // increasing y
    appendAttribute(out, "pixelAspectRatio", "float", 4);
    appendF32(out, 1.0f);
    appendAttribute(out, "screenWindowCenter", "v2f", 8);
    appendF32(out, 0.0f);
    appendF32(out, 0.0f);
    appendAttribute(out, "screenWindowWidth", "float", 4);
    appendF32(out, 1.0f);
    // An empty attribute name ends the header; the offset table has to start at the very next
    // byte.
    out.push_back(0);
}

// OpenEXR's ZIP preparation: even bytes then odd bytes, then each byte as the difference to
// the one before it plus 128.
std::vector<uint8_t> reorderAndPredict(const std::vector<uint8_t>& raw) {
    const std::size_t n = raw.size();
    std::vector<uint8_t> out(n);
    // The even half takes the extra byte of an odd length: for 5 bytes a b c d e, firstHalf is 3
    // and the result is a c e b d.
    const std::size_t firstHalf = (n + 1) / 2;
    for (std::size_t i = 0; i < n; ++i)
        out[(i & 1) == 0 ? i / 2 : firstHalf + i / 2] = raw[i];
    // Runs from the end so that out[i - 1] still holds its original value when it is subtracted.
    // Bytes 10, 12, 11 become 10, 130, 127; going forwards would take differences of differences.
    for (std::size_t i = n; i-- > 1;)
        out[i] = static_cast<uint8_t>(out[i] - out[i - 1] + 128);
    return out;
}

std::vector<uint8_t> encodeBlock(int32_t width, int32_t height, int32_t channels,
                                 std::span<const float> samples,
                                 const std::vector<ExrChannel>& channelList, bool half,
                                 std::size_t block) {
    // The last block may be short: at height 40, block 2 covers rows 32 to 39.
    const int32_t y0 = static_cast<int32_t>(block) * blockLines;
    const int32_t y1 = std::min(y0 + blockLines, height);
    const std::size_t sampleBytes = half ? 2 : 4;
    std::vector<uint8_t> raw(static_cast<std::size_t>(y1 - y0) * static_cast<std::size_t>(width) *
                             channelList.size() * sampleBytes);
    uint8_t* out = raw.data();
    for (int32_t y = y0; y < y1; ++y)
        for (const ExrChannel& channel : channelList) {
            // Within a scanline the samples are stored channel by channel, so this starts at the
            // channel's first sample in row y and then steps a whole source pixel at a time.
            const float* source = samples.data() +
                                  static_cast<std::size_t>(y) * static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(channels) +
                                  static_cast<std::size_t>(channel.offset);
            for (int32_t x = 0; x < width; ++x, source += channels) {
                // Shifting the bits out from the low end writes little-endian samples whatever the
                // machine's own byte order.
                const uint32_t bits = half ? toHalf(*source) : std::bit_cast<uint32_t>(*source);
                for (std::size_t k = 0; k < sampleBytes; ++k)
                    *out++ = static_cast<uint8_t>(bits >> (8 * k));
            }
        }
    const std::vector<uint8_t> compressed = zlibCompress(reorderAndPredict(raw), 0);
    // A block stored raw keeps its original byte order, without the reordering. Readers recognise
    // it by a data size equal to the unpacked size, so compressed data of that same size must not
    // be used.
    const std::vector<uint8_t>& data = compressed.size() < raw.size() ? compressed : raw;
    std::vector<uint8_t> chunk;
    chunk.reserve(data.size() + 8);
    appendI32(chunk, y0);
    appendI32(chunk, static_cast<int32_t>(data.size()));
    chunk.insert(chunk.end(), data.begin(), data.end());
    return chunk;
}

} // namespace

std::vector<ExrChannel> exrChannelList(int32_t channels) {
    if (channels == 1)
        return {{'Y', 0}};
    std::vector<ExrChannel> list;
    if (channels == 4)
        list.push_back({'A', 3});
    list.insert(list.end(), {{'B', 2}, {'G', 1}, {'R', 0}});
    return list;
}

std::vector<std::vector<uint8_t>> encodeExrChunks(int32_t width, int32_t height, int32_t channels,
                                                  std::span<const float> samples,
                                                  const std::vector<ExrChannel>& channelList,
                                                  bool half) {
    const auto blocks = static_cast<std::size_t>((height + blockLines - 1) / blockLines);
    std::vector<std::vector<uint8_t>> chunks(blocks);
    parallelFor(
        0, blocks,
        [&](std::size_t i) {
            // The vector already has its final length and a task writes just its own slot, so no
            // lock is needed and block order does not depend on timing.
            chunks[i] = encodeBlock(width, height, channels, samples, channelList, half, i);
        },
        1);
    return chunks;
}

void writeExr(const std::string& path, int32_t bitDepth, int32_t width, int32_t height,
              int32_t channels, std::span<const float> samples) {
    if (!detail::isWritableFloatImage(width, height, channels, samples.size()))
        throw std::invalid_argument("writeExr: pixel count does not match the size");
    const bool half = bitDepth == 16;
    const std::vector<ExrChannel> channelList = exrChannelList(channels);
    std::vector<uint8_t> out;
    appendHeader(out, width, height, channelList, half);
    const std::size_t table = out.size();
    const std::vector<std::vector<uint8_t>> chunks =
        encodeExrChunks(width, height, channels, samples, channelList, half);
    std::size_t total = table + 8 * chunks.size();
    for (const std::vector<uint8_t>& chunk : chunks)
        total += chunk.size();
    out.reserve(total);
    // Reserves the offset table as zeros before any block is appended; the loop below fills in an
    // entry as it reaches its block.
    out.resize(table + 8 * chunks.size(), 0);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // Offsets count from the start of the file, which works because `out` begins with the
        // magic number.
        const uint64_t offset = out.size();
        for (int k = 0; k < 8; ++k)
            out[table + 8 * i + static_cast<std::size_t>(k)] =
                static_cast<uint8_t>(offset >> (8 * k));
        out.insert(out.end(), chunks[i].begin(), chunks[i].end());
    }
    openImageStream(path, {out});
}

} // namespace velloran
