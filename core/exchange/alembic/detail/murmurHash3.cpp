/*
 * Hashes a byte range in 16-byte blocks that feed two 64-bit lanes, mixes in the up to 15 bytes
 * left over and then the length, and finally stirs the lanes into each other. The keys are stored
 * in files, so changing a constant, a rotation or the order of steps would make them differ from
 * keys already written.
 */
#include "exchange/alembic/detail/murmurHash3.h"

#include "exchange/alembic/detail/bytes.h"

#include <cstring>

namespace velloran::abc::detail {

namespace {

// r must lie between 1 and 63, since shifting a 64-bit value by 64 is undefined.
constexpr uint64_t rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

constexpr uint64_t finalMix(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ull;
    k ^= k >> 33;
    return k;
}

constexpr uint64_t c1 = 0x87c37b91114253d5ull;
constexpr uint64_t c2 = 0x4cf5ad432745937full;

} // namespace

std::array<uint64_t, 2> murmurHash3(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t blocks = size / 16;
    uint64_t h1 = 0;
    uint64_t h2 = 0;

    for (std::size_t i = 0; i < blocks; ++i) {
        uint64_t k1 = loadLittleEndian<uint64_t>(bytes + i * 16);
        uint64_t k2 = loadLittleEndian<uint64_t>(bytes + i * 16 + 8);

        k1 *= c1;
        k1 = rotl(k1, 31);
        k1 *= c2;
        h1 ^= k1;
        h1 = rotl(h1, 27);
        h1 += h2;
        h1 = h1 * 5 + 0x52dce729;

        k2 *= c2;
        k2 = rotl(k2, 33);
        k2 *= c1;
        h2 ^= k2;
        h2 = rotl(h2, 31);
        h2 += h1;
        h2 = h2 * 5 + 0x38495ab5;
    }

    const unsigned char* tail = bytes + blocks * 16;
    const std::size_t rest = size & 15;
    uint64_t k1 = 0;
    uint64_t k2 = 0;
    // Tail bytes from the ninth on go to k2 and the first eight to k1, lowest byte first. With 11
    // bytes left over, tail[8], tail[9] and tail[10] land in k2 at shifts 0, 8 and 16.
    for (std::size_t i = rest; i > 8; --i)
        k2 ^= static_cast<uint64_t>(tail[i - 1]) << ((i - 9) * 8);
    if (rest > 8) {
        k2 *= c2;
        k2 = rotl(k2, 33);
        k2 *= c1;
        h2 ^= k2;
    }
    for (std::size_t i = rest < 8 ? rest : 8; i > 0; --i)
        k1 ^= static_cast<uint64_t>(tail[i - 1]) << ((i - 1) * 8);
    if (rest > 0) {
        k1 *= c1;
        k1 = rotl(k1, 31);
        k1 *= c2;
        h1 ^= k1;
    }

    h1 ^= size;
    h2 ^= size;
    h1 += h2;
    h2 += h1;
    h1 = finalMix(h1);
    h2 = finalMix(h2);
    h1 += h2;
    h2 += h1;
    return {h1, h2};
}

} // namespace velloran::abc::detail
