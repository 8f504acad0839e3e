#include "display/detail/hashBlocks.h"

#include "strands/hash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velloran::detail {

namespace {

constexpr std::size_t lockstepBlocks = 4;

// The zero-padded little-endian word of the last 0 to 7 bytes, as hashBytes folds it.
uint64_t tailWord(const unsigned char* bytes, std::size_t count) {
    uint64_t word = 0;
    for (std::size_t k = 0; k < count; ++k)
        word |= static_cast<uint64_t>(bytes[k]) << (8 * k);
    return word;
}

uint64_t wordAt(const unsigned char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    if constexpr (std::endian::native == std::endian::big)
        word = tailWord(bytes, 8);
    return word;
}

// hashBytes of four ranges of `size` bytes each. Spelled out with four locals so that the
// chains stay in registers: a loop over an array of four keeps them in memory and runs at
// half the speed.
void hashFourInLockstep(const unsigned char* const (&ranges)[lockstepBlocks], std::size_t size,
                        uint64_t* out) {
    const unsigned char* p0 = ranges[0];
    const unsigned char* p1 = ranges[1];
    const unsigned char* p2 = ranges[2];
    const unsigned char* p3 = ranges[3];
    uint64_t h0 = hashMix(static_cast<uint64_t>(size));
    uint64_t h1 = h0;
    uint64_t h2 = h0;
    uint64_t h3 = h0;
    const std::size_t words = size / 8;
    for (std::size_t at = 0; at < 8 * words; at += 8) {
        h0 = hashCombine(h0, wordAt(p0 + at));
        h1 = hashCombine(h1, wordAt(p1 + at));
        h2 = hashCombine(h2, wordAt(p2 + at));
        h3 = hashCombine(h3, wordAt(p3 + at));
    }
    const std::size_t tail = size - 8 * words;
    out[0] = hashCombine(h0, tailWord(p0 + 8 * words, tail));
    out[1] = hashCombine(h1, tailWord(p1 + 8 * words, tail));
    out[2] = hashCombine(h2, tailWord(p2 + 8 * words, tail));
    out[3] = hashCombine(h3, tailWord(p3 + 8 * words, tail));
}

} // namespace

void hashBlocks(const void* data, std::size_t bytes, std::size_t blockBytes, std::size_t first,
                std::size_t count, uint64_t* out) {
    const auto* base = static_cast<const unsigned char*>(data);
    const auto sizeOf = [&](std::size_t b) { return std::min(blockBytes, bytes - b * blockBytes); };
    std::size_t i = 0;
    for (; i + lockstepBlocks <= count && sizeOf(first + i + lockstepBlocks - 1) == blockBytes;
         i += lockstepBlocks) {
        const unsigned char* const ranges[lockstepBlocks] = {
            base + (first + i) * blockBytes, base + (first + i + 1) * blockBytes,
            base + (first + i + 2) * blockBytes, base + (first + i + 3) * blockBytes};
        hashFourInLockstep(ranges, blockBytes, out + i);
    }
    for (; i < count; ++i)
        out[i] = hashBytes(base + (first + i) * blockBytes, sizeOf(first + i));
}

} // namespace velloran::detail
