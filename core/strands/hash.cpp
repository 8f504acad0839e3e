/*
 * Hashes bytes and text into 64-bit values and converts such values to and from hexadecimal text.
 * One path folds single bytes into a caller's seed, the other starts from the size and folds eight
 * bytes per step, so the two give different hashes for the same data.
 */
#include "strands/hash.h"

#include <cstring>

namespace velloran {

uint64_t hashRawBytes(uint64_t seed, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        seed = hashCombine(seed, static_cast<uint64_t>(bytes[i]));
    return seed;
}

// Folding the length first separates neighbouring texts: "ab" then "c" has the same bytes as "a"
// then "bc", but other lengths.
uint64_t hashString(uint64_t seed, std::string_view text) {
    return hashRawBytes(hashCombine(seed, static_cast<uint64_t>(text.size())), text.data(),
                        text.size());
}

namespace {

// Bytes in little-endian order whatever the host's order, so hashes match across platforms.
uint64_t littleEndianWord(const unsigned char* bytes, std::size_t count) {
    uint64_t word = 0;
    // Bytes 01 02 give 0x0201. The count must not exceed 8, as a shift by 64 bits is undefined; a
    // count of 0 gives 0.
    for (std::size_t k = 0; k < count; ++k)
        word |= static_cast<uint64_t>(bytes[k]) << (8 * k);
    return word;
}

} // namespace

uint64_t hashBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint64_t h = hashMix(static_cast<uint64_t>(size));
    const std::size_t words = size / 8;
    // The range may start at any address, so words are copied out rather than read through a cast
    // pointer.
    for (std::size_t w = 0; w < words; ++w) {
        uint64_t word;
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(&word, bytes + 8 * w, 8);
        else
            word = littleEndianWord(bytes + 8 * w, 8);
        h = hashCombine(h, word);
    }
    // For 20 bytes, two words are folded above and the last 4 bytes here. The size mixed in at the
    // start distinguishes real trailing zeros from the padding.
    return hashCombine(h, littleEndianWord(bytes + 8 * words, size - 8 * words));
}

std::string hashToHex(uint64_t value) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = digits[value & 0xF];
    return text;
}

uint64_t hexToHash(std::string_view text) {
    // A text of zeros gives 0 too, so the result alone does not tell malformed text from a zero
    // value.
    if (text.empty() || text.size() > 16)
        return 0;
    uint64_t value = 0;
    for (const char c : text) {
        uint64_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint64_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint64_t>(c - 'A' + 10);
        else
            return 0;
        // "1f" goes from 1 to 1 * 16 + 15 = 31. With at most 16 digits, no set bit is shifted out.
        value = (value << 4) | digit;
    }
    return value;
}

} // namespace velloran
