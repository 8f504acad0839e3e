#include "images/detail/crc32.h"

#include <array>

namespace velloran::detail {

namespace {

using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

// Eight tables so the loop consumes 8 bytes per step: an IDAT chunk's CRC covers the whole
// image, and one byte per step would cost as much as the stored PNG copy itself.
CrcTables makeTables() {
    CrcTables tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (std::size_t t = 1; t < 8; ++t)
            tables[t][n] = (tables[t - 1][n] >> 8) ^ tables[0][tables[t - 1][n] & 0xFFu];
    return tables;
}

const CrcTables& crcTables() {
    static const CrcTables tables = makeTables();
    return tables;
}

} // namespace

uint32_t crc32(uint32_t crc, const uint8_t* data, std::size_t size) {
    const CrcTables& t = crcTables();
    uint32_t c = ~crc;
    while (size >= 8) {
        const uint32_t low = c ^ (static_cast<uint32_t>(data[0]) | (uint32_t(data[1]) << 8) |
                                  (uint32_t(data[2]) << 16) | (uint32_t(data[3]) << 24));
        c = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^
            t[4][low >> 24] ^ t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
        data += 8;
        size -= 8;
    }
    for (std::size_t i = 0; i < size; ++i)
        c = t[0][(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    return ~c;
}

} // namespace velloran::detail
