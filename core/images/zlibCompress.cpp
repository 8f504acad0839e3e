#include "images/zlibCompress.h"

#include "images/adler32.h"
#include "images/detail/deflateTokens.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <utility>

namespace velloran {

namespace {

constexpr uint64_t defaultChunkSize = 1048576;
// Chunks stay far below 2 GiB so every position a chunk's finder sees fits its 32-bit tables.
constexpr uint64_t largestChunkSize = uint64_t(1) << 30;
constexpr std::size_t window = 32768;
// Tokens starting in a chunk's first 4 KiB are points where the join can take over its bits.
constexpr std::size_t syncSpan = 4096;

struct SyncPoint {
    std::size_t position;
    uint64_t bitOffset;
};

struct DeflateChunk {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<uint8_t> bits; // tokens LSB first, then 8 zero bytes for whole-word reads
    uint64_t bitCount = 0;
    std::size_t coveredTo = 0; // past the last token; beyond end when a match runs on
    std::vector<SyncPoint> syncPoints;
};

void compressChunk(std::span<const uint8_t> input, DeflateChunk& chunk) {
    const std::size_t windowStart = chunk.begin > window ? chunk.begin - window : 0;
    detail::MatchFinder finder(input.data(), input.size(), windowStart);
    finder.insertRange(windowStart, chunk.begin);
    // Fixed codes spend at most 9 bits a byte, and the last match may run 258 bytes on.
    detail::BitWriter writer(chunk.bits, (chunk.end - chunk.begin + 258) / 8 * 9 + 64);
    std::size_t position = chunk.begin;
    while (position < chunk.end) {
        if (position < chunk.begin + syncSpan)
            chunk.syncPoints.push_back({position, writer.bitsPut()});
        position = finder.encodeToken(position, writer);
    }
    chunk.bitCount = writer.bitsPut();
    writer.flush();
    chunk.bits.resize(chunk.bits.size() + 8, 0);
    chunk.coveredTo = position;
}

// Puts the chunk's bits [from, bitCount) in runs of at most 32 bits.
void putChunkBits(const DeflateChunk& chunk, uint64_t from, detail::BitWriter& out) {
    for (uint64_t bit = from; bit < chunk.bitCount;) {
        const int run = static_cast<int>(std::min<uint64_t>(32, chunk.bitCount - bit));
        const uint64_t word = detail::loadLittleEndian64(chunk.bits.data() + bit / 8) >> (bit & 7);
        out.put(word & ((uint64_t(1) << run) - 1), run);
        bit += static_cast<uint64_t>(run);
    }
}

// The previous chunk's last match ended inside this one at `covered`: encode tokens from there
// until one starts where the chunk's own tokens did, then take the chunk's remaining bits.
std::size_t resynchronise(std::span<const uint8_t> input, const DeflateChunk& chunk,
                          std::size_t covered, detail::BitWriter& out) {
    const std::size_t windowStart = covered > window ? covered - window : 0;
    detail::MatchFinder finder(input.data(), input.size(), windowStart);
    finder.insertRange(windowStart, covered);
    while (covered < chunk.end) {
        const auto sync = std::lower_bound(
            chunk.syncPoints.begin(), chunk.syncPoints.end(), covered,
            [](const SyncPoint& point, std::size_t position) { return point.position < position; });
        if (sync != chunk.syncPoints.end() && sync->position == covered) {
            putChunkBits(chunk, sync->bitOffset, out);
            return chunk.coveredTo;
        }
        covered = finder.encodeToken(covered, out);
    }
    return covered;
}

} // namespace

void deflateParallel(std::span<const uint8_t> input, std::vector<uint8_t>& out,
                     uint64_t chunkSize) {
    const std::size_t c = static_cast<std::size_t>(
        std::min(chunkSize == 0 ? defaultChunkSize : chunkSize, largestChunkSize));
    const std::size_t length = input.size();
    const std::size_t count = std::max<std::size_t>(1, (length + c - 1) / c);
    std::vector<DeflateChunk> chunks(count);
    for (std::size_t i = 0; i < count; ++i) {
        chunks[i].begin = std::min(i * c, length);
        chunks[i].end = std::min(i * c + c, length);
    }
    parallelFor(
        0, count, [&](std::size_t i) { compressChunk(input, chunks[i]); }, 1);

    std::size_t joined = 64;
    for (const DeflateChunk& chunk : chunks)
        joined += chunk.bits.size();
    detail::BitWriter writer(out, joined);
    writer.put(3, 3); // BFINAL 1, BTYPE 01: the one block, fixed codes
    std::size_t covered = 0;
    for (const DeflateChunk& chunk : chunks) {
        if (covered >= chunk.end)
            continue;
        if (covered == chunk.begin) {
            putChunkBits(chunk, 0, writer);
            covered = chunk.coveredTo;
        } else {
            covered = resynchronise(input, chunk, covered, writer);
        }
    }
    detail::putEndOfBlock(writer);
    writer.flush();
}

std::vector<uint8_t> zlibCompress(std::span<const uint8_t> input, uint64_t chunkSize) {
    std::vector<uint8_t> out;
    out.reserve(input.size() / 4 + 64);
    // 0x78 0x01: deflate, 32 KiB window, fastest level, no dictionary (0x7801 % 31 == 0).
    out.push_back(0x78);
    out.push_back(0x01);
    deflateParallel(input, out, chunkSize);
    const uint32_t sum = adler32(input);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(sum >> shift));
    return out;
}

} // namespace velloran
