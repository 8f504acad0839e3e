/*
 * Encodes bytes as the literal and match tokens of a deflate block with fixed Huffman codes.
 * encodeToken follows a chain of earlier positions with the same hash, keeps the longest match,
 * puts its length and distance through BitWriter and returns where the next token starts, so a
 * caller loops on that value. Positions must be recorded in ascending order, each after its own
 * search, because distances are differences to what came before. putEndOfBlock and then flush
 * finish the output.
 */
#include "images/detail/deflateTokens.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace velloran::detail {

namespace {

constexpr std::size_t maxMatch = 258;
constexpr std::size_t maxDistance = 32768;
// Bounds the chain walk in encodeToken: in a long run of one byte every position shares a hash,
// and the search would otherwise visit the whole window.
constexpr int maxCandidates = 48;

// Length 20 falls to entry 12 (base 19, 2 extra bits): symbol 257 + 12 = 269, followed by the
// extra value 1.
constexpr std::array<uint16_t, 29> lengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                 15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> lengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> distanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> distanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                   4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                   9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Literal 0 has the 8-bit code 0x30 (00110000) and is stored as 0x0C (00001100).
uint32_t reverseBits(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int k = 0; k < length; ++k)
        reversed |= ((code >> k) & 1u) << (length - 1 - k);
    return reversed;
}

// The fixed Huffman codes of RFC 1951 (3.2.6), stored bit-reversed so put() sends the most
// significant code bit first, and the length and distance lookups built from the base tables.
struct FixedCodes {
    std::array<uint16_t, 288> literalCode{};
    std::array<uint8_t, 288> literalLength{};
    std::array<uint8_t, 30> distanceCode{};
    std::array<uint8_t, maxMatch + 1> lengthSymbol{};
    std::array<uint8_t, maxDistance + 1> distanceSymbol{};

    FixedCodes() {
        for (uint32_t s = 0; s < 288; ++s) {
            uint32_t code;
            int length;
            if (s < 144) {
                code = 0x30 + s;
                length = 8;
            } else if (s < 256) {
                code = 0x190 + (s - 144);
                length = 9;
            } else if (s < 280) {
                code = s - 256;
                length = 7;
            } else {
                code = 0xC0 + (s - 280);
                length = 8;
            }
            literalCode[s] = static_cast<uint16_t>(reverseBits(code, length));
            literalLength[s] = static_cast<uint8_t>(length);
        }
        for (uint32_t d = 0; d < 30; ++d)
            distanceCode[d] = static_cast<uint8_t>(reverseBits(d, 5));
        // Each sweep moves to the last base not above the value, so the bases must ascend. Length
        // 258 gets entry 28 with no extra bits, although entry 27 could reach it as 227 + 31.
        uint8_t symbol = 0;
        for (std::size_t length = 0; length <= maxMatch; ++length) {
            while (symbol + 1u < lengthBase.size() && lengthBase[symbol + 1] <= length)
                ++symbol;
            lengthSymbol[length] = symbol;
        }
        symbol = 0;
        for (std::size_t distance = 0; distance <= maxDistance; ++distance) {
            while (symbol + 1u < distanceBase.size() && distanceBase[symbol + 1] <= distance)
                ++symbol;
            distanceSymbol[distance] = symbol;
        }
    }
};

const FixedCodes& fixedCodes() {
    static const FixedCodes codes;
    return codes;
}

uint32_t load32(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

// How many bytes at a and b agree, at most limit: a word at a time, then byte by byte.
std::size_t commonLength(const uint8_t* a, const uint8_t* b, std::size_t limit) {
    std::size_t m = 0;
    while (m + 8 <= limit) {
        // The lowest set bit of the difference lies in the first byte that differs, which is why
        // the load must be little-endian: a difference of 0x050000 has 16 trailing zeros, so 2
        // more bytes agree.
        const uint64_t difference = loadLittleEndian64(a + m) ^ loadLittleEndian64(b + m);
        if (difference != 0)
            return m + static_cast<std::size_t>(std::countr_zero(difference) >> 3);
        m += 8;
    }
    while (m < limit && a[m] == b[m])
        ++m;
    return m;
}

} // namespace

BitWriter::BitWriter(std::vector<uint8_t>& out, std::size_t expected)
    : out_(out), step_(std::clamp<std::size_t>(expected / 8, 256, 1 << 20)), used_(out.size()) {
    // The 4 bytes beyond expected leave room for the last whole word that emitWord stores.
    out_.reserve(used_ + expected + 4);
}

void BitWriter::grow() {
    std::size_t size = used_ + step_;
    if (size > out_.capacity()) {
        // When a full step no longer fits, the rest of the capacity is used up first, which puts
        // off a reallocation that copies everything written so far.
        if (used_ + 4 <= out_.capacity())
            size = out_.capacity(); // the last of the reserved room
        else
            out_.reserve(std::max(out_.capacity() * 2, size));
    }
    out_.resize(size);
}

void BitWriter::flush() {
    out_.resize(used_);
    // 13 waiting bits become two bytes, the second with three zero bits on top. Bits put later
    // start on a byte boundary, and bitsPut does not count the padding.
    while (waiting_ > 0) {
        out_.push_back(static_cast<uint8_t>(buffer_));
        buffer_ >>= 8;
        waiting_ = std::max(waiting_ - 8, 0);
    }
    used_ = out_.size();
}

MatchFinder::MatchFinder(const uint8_t* input, std::size_t length, std::size_t base)
    : input_(input), length_(length), base_(base), head_(new int32_t[windowMask + 1]),
      chain_(new uint16_t[windowMask + 1]) {
    // new[] leaves both tables uninitialised; -1 marks a hash not seen yet, since 0 is a valid
    // relative position.
    std::fill_n(head_.get(), windowMask + 1, -1);
    std::fill_n(chain_.get(), windowMask + 1, 0);
}

void MatchFinder::insertRange(std::size_t first, std::size_t end) {
    for (std::size_t q = first; q < end; ++q)
        insert(q);
}

std::size_t MatchFinder::encodeToken(std::size_t p, BitWriter& out) {
    const FixedCodes& codes = fixedCodes();
    if (p + 3 <= length_) {
        const std::size_t limit = std::min(maxMatch, length_ - p);
        const uint8_t* here = input_ + p;
        const std::size_t relative = p - base_;
        const uint32_t h = hashAt(p);
        // The next position's bucket, fetched while this one is searched: the search is bound by
        // the latency of these table reads.
        if (p + 4 <= length_)
            __builtin_prefetch(&head_[hashAt(p + 1)]);
        int32_t head = head_[h];
        std::size_t best = 0;
        std::size_t bestDistance = 0;
        std::size_t distance = head < 0 ? 0 : relative - static_cast<std::size_t>(head);
        for (int step = 1; distance >= 1 && distance <= maxDistance; ++step) {
            const uint8_t* there = here - distance;
            // Only a match longer than the best and of 3 or more bytes counts: the four bytes
            // ending at max(best, 2) (the first three while best < 3) must agree first.
            const bool candidateCanWin =
                best < 3 ? there[0] == here[0] && there[1] == here[1] && there[2] == here[2]
                         : load32(there + best - 3) == load32(here + best - 3);
            if (candidateCanWin) {
                const std::size_t m = commonLength(there, here, limit);
                if (m > best) {
                    best = m;
                    bestDistance = distance;
                    // Stopping here also keeps the next check in bounds: it loads the bytes up to
                    // here[best], and here[limit] may lie past the end of the input.
                    if (m == limit)
                        break;
                }
            }
            // A slot is reused 32768 positions later, and p is not linked yet, so the entries
            // within maxDistance are still their own. A stored 65535 pushes distance over
            // maxDistance and ends the loop.
            const uint16_t back = chain_[(relative - distance) & windowMask];
            if (back == 0 || step == maxCandidates)
                break;
            distance += back;
        }
        if (best >= 3) {
            const uint8_t ls = codes.lengthSymbol[best];
            const uint32_t lsCode = 257u + ls;
            // The extra bits go above the reversed code and are not reversed themselves, as
            // deflate sends them lowest bit first. A length takes at most 13 bits and a distance
            // 18, within the 32 that put() accepts.
            out.put(codes.literalCode[lsCode] | (static_cast<uint64_t>(best - lengthBase[ls])
                                                 << codes.literalLength[lsCode]),
                    codes.literalLength[lsCode] + lengthExtra[ls]);
            const uint8_t ds = codes.distanceSymbol[bestDistance];
            out.put(codes.distanceCode[ds] |
                        (static_cast<uint64_t>(bestDistance - distanceBase[ds]) << 5),
                    5 + distanceExtra[ds]);
            // The positions inside the match are recorded too, so later tokens can match from the
            // middle of it.
            insertRange(p, p + best);
            return p + best;
        }
        out.put(codes.literalCode[here[0]], codes.literalLength[here[0]]);
        link(relative, h);
        return p + 1;
    }
    // With fewer than three bytes left there is nothing to hash, so the tail goes out as literals.
    // p must be below length_.
    out.put(codes.literalCode[input_[p]], codes.literalLength[input_[p]]);
    return p + 1;
}

void putEndOfBlock(BitWriter& out) { out.put(0, 7); }

} // namespace velloran::detail
