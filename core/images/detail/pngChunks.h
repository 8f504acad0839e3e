#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velloran::detail {

// The pieces both PNG encoders lay out: signature, IHDR, chunks, IEND.

void appendBigEndian32(std::vector<uint8_t>& out, uint32_t value);

// Signature then IHDR: width, height, bit depth, the colour type of 1-4 channels (0, 4, 2, 6),
// compression, filter and interlace methods 0.
void appendPngHeader(std::vector<uint8_t>& out, int32_t width, int32_t height, int bitDepth,
                     int channels);

// A chunk: data length, type, data, CRC-32 of type and data.
void appendPngChunk(std::vector<uint8_t>& out, const char (&type)[5],
                    std::span<const uint8_t> data);

// Closes a chunk whose length, type and data the caller appended from `start` on: patches the
// length and appends the CRC.
void finishPngChunk(std::vector<uint8_t>& out, std::size_t start);

// The IEND chunk, always 00 00 00 00 49 45 4E 44 AE 42 60 82.
void appendPngEnd(std::vector<uint8_t>& out);

} // namespace velloran::detail
