/*
 * Builds a PNG stream by appending to one byte vector: header, chunks, end chunk. A chunk goes in
 * with a placeholder length, and one closing step derives the real length from how far the vector
 * has grown, so callers can also append data piecemeal.
 */
#include "images/detail/pngChunks.h"

#include "images/detail/crc32.h"

namespace velloran::detail {

void appendBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void appendPngHeader(std::vector<uint8_t>& out, int32_t width, int32_t height, int bitDepth,
                     int channels) {
    static constexpr uint8_t signature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr uint8_t colourTypes[] = {0, 4, 2, 6};
    out.insert(out.end(), std::begin(signature), std::end(signature));
    std::vector<uint8_t> header;
    appendBigEndian32(header, static_cast<uint32_t>(width));
    appendBigEndian32(header, static_cast<uint32_t>(height));
    header.push_back(static_cast<uint8_t>(bitDepth));
    // Channels must be 1 to 4, as they pick the entry directly: 3 channels take entry 2, colour
    // type 2.
    header.push_back(colourTypes[channels - 1]);
    header.insert(header.end(), {0, 0, 0});
    appendPngChunk(out, "IHDR", header);
}

void appendPngChunk(std::vector<uint8_t>& out, const char (&type)[5],
                    std::span<const uint8_t> data) {
    const std::size_t start = out.size();
    appendBigEndian32(out, 0);
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    finishPngChunk(out, start);
}

void finishPngChunk(std::vector<uint8_t>& out, std::size_t start) {
    // The 8 bytes are the length field and the type: a chunk begun at 33 in a vector now 54 long
    // holds 13 data bytes.
    const std::size_t dataLength = out.size() - start - 8;
    for (int k = 0; k < 4; ++k)
        out[start + k] = static_cast<uint8_t>(dataLength >> (24 - 8 * k));
    // The CRC skips the length field and starts at the type, hence 4 bytes more than the data.
    appendBigEndian32(out, crc32(0, out.data() + start + 4, dataLength + 4));
}

void appendPngEnd(std::vector<uint8_t>& out) { appendPngChunk(out, "IEND", {}); }

} // namespace velloran::detail
