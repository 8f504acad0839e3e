#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace velloran {

// Append a value's bytes to an image file's buffer, little-endian whatever the host.
void appendU16(std::vector<uint8_t>& bytes, uint16_t value);
void appendI32(std::vector<uint8_t>& bytes, int32_t value);
void appendU32(std::vector<uint8_t>& bytes, uint32_t value);
void appendF32(std::vector<uint8_t>& bytes, float value);

// Appends the text's bytes and a NUL byte.
void appendCString(std::vector<uint8_t>& bytes, std::string_view text);

} // namespace velloran
