/*
 * Writes the selected strands as pairs of point indices, grouped by range, in two parallel passes
 * over chunks of the level lists. The first pass counts each chunk's segments, a serial step turns
 * the counts into start positions, and the second pass writes there without locks. The range sizes
 * come from the selection's segmentCounts, so these and thinMask_ have to stem from the same
 * update.
 */
#include "display/StrandLod.h"

#include "display/detail/strandChunks.h"
#include "strands/StrandSet.h"
#include "strands/detail/freshArrays.h"

#include <algorithm>

namespace velloran {

namespace {

// Strands per chunk of a level list in the line index writer.
constexpr uint64_t lineIndexChunk = 2048;

// One chunk of a level list, with where its segments go.
struct LineIndexChunk {
    // The chunk covers entries first to end, end excluded, of this level's list.
    int32_t level = 0;
    uint64_t first = 0;
    uint64_t end = 0;
    // Filled by the counting pass, in segments; a segment counted as opaque thin is counted as
    // thin too.
    uint64_t segments = 0;
    uint64_t thinSegments = 0;
    uint64_t opaqueThinSegments = 0;
    // Start positions in the index list, counted in single indices, so two per segment.
    uint64_t at = 0;
    uint64_t thinAt = 0;
    uint64_t opaqueThinAt = 0;
};

} // namespace

std::vector<uint32_t> StrandLod::lineIndices(LodRangeOffsets& offsets) const {
    offsets[0] = 0;
    // segmentCount gives 0 without a source, so the list is then empty and the function returns
    // before source_ is read.
    for (int32_t range = 0; range < lodRangeCount; ++range)
        offsets[range + 1] = offsets[range] + 2 * segmentCount(range);
    // Every index is written below; at a million strands a zeroed list on one thread took
    // 63 ms of page faults.
    std::vector<uint32_t> indices;
    detail::resizeFresh(indices, offsets[lodRangeCount]);
    if (indices.empty())
        return indices;
    std::vector<LineIndexChunk> chunks;
    for (int32_t level = 0; level < lodLevelCount; ++level) {
        const uint64_t size = selection_.levels[level].size();
        // A list of 5000 strands gives the chunks 0 to 2048, 2048 to 4096 and 4096 to 5000.
        for (uint64_t first = 0; first < size; first += lineIndexChunk)
            chunks.push_back({level, first, std::min(size, first + lineIndexChunk)});
    }
    const uint64_t* pointOffsets = source_->offsets.get().data();
    const uint8_t* mask = thinMask_.empty() ? nullptr : thinMask_.data();
    // Only level 0 is split into thin and other segments.
    const auto thinAt = [&](const LineIndexChunk& chunk) {
        return chunk.level == 0 ? mask : nullptr;
    };
    const auto forEachChunk = [&](const auto& body) {
        detail::forStrandChunks(
            0, chunks.size(),
            [&](uint64_t b, uint64_t e) {
                for (uint64_t k = b; k < e; ++k)
                    body(chunks[k]);
            },
            1);
    };
    forEachChunk([&](LineIndexChunk& chunk) {
        const std::vector<uint32_t>& list = selection_.levels[chunk.level];
        const uint8_t* thin = thinAt(chunk);
        for (uint64_t s = chunk.first; s < chunk.end; ++s) {
            const uint64_t begin = pointOffsets[list[s]];
            const uint64_t end = pointOffsets[list[s] + 1];
            // Without this, a strand with no points would wrap the unsigned end - begin - 1 below.
            if (end - begin < 2)
                continue;
            uint64_t marked = 0;
            uint64_t opaque = 0;
            if (thin)
                for (uint64_t v = begin; v + 1 < end; ++v) {
                    marked += thin[v] != 0 ? 1 : 0;
                    opaque += thin[v] == thinSegment ? 1 : 0;
                }
            chunk.segments += end - begin - 1 - marked;
            chunk.thinSegments += marked;
            chunk.opaqueThinSegments += opaque;
        }
    });
    std::array<uint64_t, lodLevelCount> running{};
    uint64_t thinRunning = offsets[lodThinRange];
    uint64_t opaqueThinRunning = offsets[lodOpaqueThinRange];
    // Chunks are placed in list order, whichever thread counted them. Two level-0 chunks with 5
    // and 3 unmarked segments start at 0 and 10.
    for (LineIndexChunk& chunk : chunks) {
        chunk.at = offsets[chunk.level] + running[chunk.level];
        running[chunk.level] += 2 * chunk.segments;
        chunk.thinAt = thinRunning;
        thinRunning += 2 * chunk.thinSegments;
        chunk.opaqueThinAt = opaqueThinRunning;
        opaqueThinRunning += 2 * chunk.opaqueThinSegments;
    }
    // This pass has to sort segments by the same tests as the counting pass, or a chunk would
    // write into its neighbour's places.
    forEachChunk([&](const LineIndexChunk& chunk) {
        const std::vector<uint32_t>& list = selection_.levels[chunk.level];
        const uint8_t* thin = thinAt(chunk);
        uint32_t* out = indices.data() + chunk.at;
        uint32_t* thinOut = indices.data() + chunk.thinAt;
        uint32_t* opaqueThinOut = indices.data() + chunk.opaqueThinAt;
        for (uint64_t s = chunk.first; s < chunk.end; ++s) {
            const uint64_t end = pointOffsets[list[s] + 1];
            uint64_t v = pointOffsets[list[s]];
            if (!thin) {
                for (; v + 1 < end; ++v, out += 2) {
                    out[0] = static_cast<uint32_t>(v);
                    out[1] = static_cast<uint32_t>(v + 1);
                }
                continue;
            }
            // For points 10 to 14 with marks 0, 1, 2, 0 on the first four, the pairs 10-11 and
            // 13-14 go to level 0, 11-12 and 12-13 to the thin range, and 11-12 once more to the
            // opaque thin range.
            for (; v + 1 < end; ++v) {
                // A reference to the pointer, so that the step of 2 advances the chosen output and
                // leaves the other where it is.
                uint32_t*& to = thin[v] != 0 ? thinOut : out;
                to[0] = static_cast<uint32_t>(v);
                to[1] = static_cast<uint32_t>(v + 1);
                to += 2;
                if (thin[v] == thinSegment) {
                    opaqueThinOut[0] = static_cast<uint32_t>(v);
                    opaqueThinOut[1] = static_cast<uint32_t>(v + 1);
                    opaqueThinOut += 2;
                }
            }
        }
    });
    return indices;
}

} // namespace velloran
