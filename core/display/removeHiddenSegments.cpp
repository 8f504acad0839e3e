/*
 * Compacts a segment list in parallel by counting, summing and copying. The first pass tests the
 * pairs against the depth, stores each verdict and counts each block's survivors. Summing the
 * counts tells each block where its output begins, so blocks can be copied side by side and the
 * order still holds. The range starts are moved with the same counts and verdicts before the list
 * is replaced.
 */
#include "display/removeHiddenSegments.h"

#include "display/SurfaceDepth.h"
#include "display/detail/strandChunks.h"
#include "strands/detail/freshArrays.h"

#include <algorithm>

namespace velloran {
namespace {

// Pairs per block of the parallel passes: each block's kept pairs are counted, then copied to
// where the blocks before it end.
constexpr uint64_t pairBlock = 16384;

} // namespace

uint64_t removeHiddenSegments(const SurfaceDepth& depth, const Vec3f* points, uint64_t pointCount,
                              std::vector<uint32_t>& indices, LodRangeOffsets& ranges) {
    const uint64_t pairs = indices.size() / 2;
    const uint64_t blocks = (pairs + pairBlock - 1) / pairBlock;
    const auto blockEnd = [&](uint64_t block) { return std::min(pairs, (block + 1) * pairBlock); };
    std::vector<uint8_t> hidden;
    detail::resizeFresh(hidden, pairs);
    std::vector<uint64_t> keptBefore(blocks + 1, 0);
    detail::forStrandChunks(
        0, blocks,
        [&](uint64_t b, uint64_t e) {
            for (uint64_t block = b; block < e; ++block) {
                uint64_t kept = 0;
                for (uint64_t p = block * pairBlock; p < blockEnd(block); ++p) {
                    const uint32_t first = indices[2 * p];
                    const uint32_t second = indices[2 * p + 1];
                    // The bounds are tested first because hides reads both points; a pair that
                    // fails them counts as visible.
                    hidden[p] = first < pointCount && second < pointCount &&
                                depth.hides(points[first], points[second]);
                    kept += hidden[p] ? 0 : 1;
                }
                // Stored one place ahead, so that after summing, entry `block` holds the pairs
                // kept before that block.
                keptBefore[block + 1] = kept;
            }
        },
        1);
    // Counts of 5, 3 and 4 become 0, 5, 8, 12, the last being the total.
    for (uint64_t block = 0; block < blocks; ++block)
        keptBefore[block + 1] += keptBefore[block];
    const uint64_t kept = keptBefore[blocks];

    // A range starting at index s starts anew where the first pair at or after s lands.
    for (uint64_t& start : ranges) {
        // An odd start rounds up to the next whole pair: index 7 gives pair 4.
        const uint64_t p = (start + 1) / 2;
        if (p >= pairs) {
            start = 2 * kept;
            continue;
        }
        const uint64_t block = p / pairBlock;
        uint64_t before = keptBefore[block];
        // The sums cover whole blocks, so only the verdicts between the block's start and p are
        // counted here.
        for (uint64_t q = block * pairBlock; q < p; ++q)
            before += hidden[q] ? 0 : 1;
        start = 2 * before;
    }
    // With nothing hidden the copy is skipped. A trailing odd index fails the size test, so the
    // copy runs and drops it.
    if (kept == pairs && indices.size() == 2 * pairs)
        return 0;

    std::vector<uint32_t> remaining;
    detail::resizeFresh(remaining, 2 * kept);
    detail::forStrandChunks(
        0, blocks,
        [&](uint64_t b, uint64_t e) {
            for (uint64_t block = b; block < e; ++block) {
                uint32_t* out = remaining.data() + 2 * keptBefore[block];
                for (uint64_t p = block * pairBlock; p < blockEnd(block); ++p) {
                    if (hidden[p])
                        continue;
                    out[0] = indices[2 * p];
                    out[1] = indices[2 * p + 1];
                    out += 2;
                }
            }
        },
        1);
    indices.swap(remaining);
    return pairs - kept;
}

} // namespace velloran
