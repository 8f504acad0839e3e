/*
 * Serialises numbers and text onto the end of a growing byte vector, with every number widened to
 * 64 bits so that one shift loop can emit its low bytes first.
 */
#include "images/appendBytes.h"

#include <bit>

namespace velloran {

namespace {

void appendLittleEndian(std::vector<uint8_t>& bytes, uint64_t value, int count) {
    for (int k = 0; k < count; ++k)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

} // namespace

void appendU16(std::vector<uint8_t>& bytes, uint16_t value) { appendLittleEndian(bytes, value, 2); }

void appendI32(std::vector<uint8_t>& bytes, int32_t value) {
    appendLittleEndian(bytes, static_cast<uint32_t>(value), 4);
}

void appendU32(std::vector<uint8_t>& bytes, uint32_t value) { appendLittleEndian(bytes, value, 4); }

// The float's bit pattern is written, not its rounded value: 1.0f is 0x3F800000 and gives 00 00 80
// 3F.
void appendF32(std::vector<uint8_t>& bytes, float value) {
    appendLittleEndian(bytes, std::bit_cast<uint32_t>(value), 4);
}

void appendCString(std::vector<uint8_t>& bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

} // namespace velloran
