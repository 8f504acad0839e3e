#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace velloran::detail {

// The eight bytes at p as a little-endian word.
inline uint64_t loadLittleEndian64(const uint8_t* p) {
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, p, 8);
    } else {
        for (int k = 0; k < 8; ++k)
            word |= static_cast<uint64_t>(p[k]) << (8 * k);
    }
    return word;
}

// Appends a bit string to a byte vector, least significant bit first, 32 bits at a time. Room for
// `expected` bytes is reserved, and the vector grows into it a step at a time, so only the pages
// written are ever touched: fresh pages cost a fault each, more than the bits put into them.
class BitWriter {
public:
    BitWriter(std::vector<uint8_t>& out, std::size_t expected);

    // The n low bits of code (n <= 32, no bits above them set) follow the bits already put.
    void put(uint64_t code, int n) {
        buffer_ |= code << waiting_;
        waiting_ += n;
        total_ += static_cast<uint64_t>(n);
        if (waiting_ >= 32)
            emitWord();
    }
    // Writes the waiting bits, zero-padding the last byte, and trims the vector to them.
    void flush();
    uint64_t bitsPut() const { return total_; }

private:
    void emitWord() {
        if (used_ + 4 > out_.size())
            grow();
        // One store of the low 32 bits, little-endian.
        uint32_t word = static_cast<uint32_t>(buffer_);
        if constexpr (std::endian::native == std::endian::big)
            word =
                (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
        std::memcpy(out_.data() + used_, &word, 4);
        used_ += 4;
        buffer_ >>= 32;
        waiting_ -= 32;
    }
    void grow();

    std::vector<uint8_t>& out_;
    std::size_t step_;
    std::size_t used_; // bytes of out_ written; the rest is room grown ahead
    uint64_t buffer_ = 0;
    int waiting_ = 0;
    uint64_t total_ = 0;
};

// Positions of earlier occurrences of each three-byte string, within the last 32 KiB. The head
// of each hash holds the latest position, relative to base (the first one the finder will ever
// see) so that 32-bit entries serve inputs of any length; each position's chain entry holds the
// distance back to the one before it with the same hash (0: none, 65535: too far), half the
// size of a position table and so more of it in cache.
class MatchFinder {
public:
    MatchFinder(const uint8_t* input, std::size_t length, std::size_t base);

    // Records position q as the latest with its hash; only when three bytes start there.
    void insert(std::size_t q) {
        if (q + 3 > length_)
            return;
        link(q - base_, hashAt(q));
    }
    // Inserts every position of [first, end).
    void insertRange(std::size_t first, std::size_t end);

    // Encodes the token at position p (the longest match of 3 or more found, else a literal)
    // with the fixed Huffman codes and returns the position after it.
    std::size_t encodeToken(std::size_t p, BitWriter& out);

private:
    static constexpr std::size_t windowMask = 32767;

    void link(std::size_t relative, uint32_t h) {
        const int32_t previous = head_[h];
        const std::size_t back = previous < 0 ? 0 : relative - static_cast<std::size_t>(previous);
        chain_[relative & windowMask] = static_cast<uint16_t>(back < 65535 ? back : 65535);
        head_[h] = static_cast<int32_t>(relative);
    }

    uint32_t hashAt(std::size_t q) const {
        const uint32_t three =
            (uint32_t(input_[q]) << 16) | (uint32_t(input_[q + 1]) << 8) | uint32_t(input_[q + 2]);
        return (three * 0x9E3779B1u) >> 17;
    }

    const uint8_t* input_;
    std::size_t length_;
    std::size_t base_;
    std::unique_ptr<int32_t[]> head_;
    std::unique_ptr<uint16_t[]> chain_;
};

// The fixed-code end-of-block symbol.
void putEndOfBlock(BitWriter& out);

} // namespace velloran::detail
