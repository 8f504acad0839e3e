#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velloran {

// The splitmix64 output function applied to x + the golden ratio.
constexpr uint64_t hashMix(uint64_t x) {
    uint64_t z = x + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The top 24 bits of a hash as a float in [0, 1): (h >> 40) x 2^-24, exact in single precision.
constexpr float unitFloat(uint64_t h) { return static_cast<float>(h >> 40) * 0x1p-24f; }

// Folds a value into a running seed; order matters. Every content hash and cache key of the
// system is built with these formulas.
constexpr uint64_t hashCombine(uint64_t seed, uint64_t value) {
    return hashMix(seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2)));
}

// Floats and doubles are folded by their bit patterns: 0.0 and -0.0 differ.
constexpr uint64_t hashCombine(uint64_t seed, float value) {
    return hashCombine(seed, static_cast<uint64_t>(std::bit_cast<uint32_t>(value)));
}
constexpr uint64_t hashCombine(uint64_t seed, double value) {
    return hashCombine(seed, std::bit_cast<uint64_t>(value));
}

// Folds every byte (0 to 255) into the seed in memory order; the length does not take part.
uint64_t hashRawBytes(uint64_t seed, const void* data, std::size_t size);

// Folds the text's length in bytes, then each of its bytes, into the seed.
uint64_t hashString(uint64_t seed, std::string_view text);

// Content hash of a byte range: hashMix of the length, then each whole little-endian 8-byte
// word, then the zero-padded remainder (a zero word when the length is a multiple of 8).
uint64_t hashBytes(const void* data, std::size_t size);

// Exactly 16 lowercase hexadecimal digits, most significant first, zero-padded: how files store
// topology keys and bake stamps.
std::string hashToHex(uint64_t value);

// The value of 1 to 16 hexadecimal digits of either case; 0 for the empty text, a text longer
// than 16 characters or one holding any other character (no "0x" prefix, no sign).
uint64_t hexToHash(std::string_view text);

} // namespace velloran
