#include "strands/hash.h"

#include <cstring>

namespace velloran {

uint64_t hashRawBytes(uint64_t seed, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        seed = hashCombine(seed, static_cast<uint64_t>(bytes[i]));
    return seed;
}

uint64_t hashString(uint64_t seed, std::string_view text) {
    return hashRawBytes(hashCombine(seed, static_cast<uint64_t>(text.size())), text.data(),
                        text.size());
}

namespace {

// Bytes in little-endian order whatever the host's order, so hashes match across platforms.
uint64_t littleEndianWord(const unsigned char* bytes, std::size_t count) {
    uint64_t word = 0;
    for (std::size_t k = 0; k < count; ++k)
        word |= static_cast<uint64_t>(bytes[k]) << (8 * k);
    return word;
}

} // namespace

uint64_t hashBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint64_t h = hashMix(static_cast<uint64_t>(size));
    const std::size_t words = size / 8;
    for (std::size_t w = 0; w < words; ++w) {
        uint64_t word;
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(&word, bytes + 8 * w, 8);
        else
            word = littleEndianWord(bytes + 8 * w, 8);
        h = hashCombine(h, word);
    }
    return hashCombine(h, littleEndianWord(bytes + 8 * words, size - 8 * words));
}

} // namespace velloran
