#pragma once

#include <cstddef>
#include <cstdint>

namespace velloran::detail {

// Continues the CRC-32 of PNG chunks (reflected polynomial 0xEDB88320) over more bytes: start
// from 0 and pass the previous result; the initial ones and the final complement are applied
// inside.
uint32_t crc32(uint32_t crc, const uint8_t* data, std::size_t size);

} // namespace velloran::detail
