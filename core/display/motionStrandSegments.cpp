/*
 * Thins a segment list to a share of the strands in two passes. The first marks the points of each
 * strand whose salted id passes keepStrand; the second copies the pairs that start at a marked
 * point and recounts the range starts on the way. The share returned is the one reached, not the
 * one asked for.
 */
#include "display/motionStrandSegments.h"

#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran {
namespace {

// The point budget keeps strands by keepStrand on their ids: a choice on the same hash would
// keep every strand the budget kept.
constexpr uint64_t motionIdSalt = 0xD6E8FEB86659FD93ull;

} // namespace

MotionSegments motionStrandSegments(const StrandSet& strands, const std::vector<uint32_t>& indices,
                                    const LodRangeOffsets& ranges, float share) {
    const std::vector<uint64_t>& ids = strands.ids.get();
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    const uint64_t pointCount = strands.pointCount();
    std::vector<uint8_t> keptPoint(pointCount, 0);
    uint64_t keptStrands = 0;
    for (uint64_t s = 0; s < ids.size(); ++s) {
        if (!detail::keepStrand(ids[s] ^ motionIdSalt, share))
            continue;
        ++keptStrands;
        std::fill(keptPoint.begin() + int64_t(offsets[s]),
                  keptPoint.begin() + int64_t(offsets[s + 1]), uint8_t(1));
    }

    MotionSegments out;
    out.strandShare = ids.empty() ? 1.0f : float(double(keptStrands) / double(ids.size()));
    // The extra 0.05 allows for a choice slightly above the share; beyond that the vector just
    // grows.
    out.indices.reserve(uint64_t(double(indices.size()) * std::min(1.0, double(share) + 0.05)));
    const uint64_t pairs = indices.size() / 2;
    size_t range = 0;
    for (uint64_t p = 0; p < pairs; ++p) {
        // Runs before the pair is copied, so a range starting here gets the output size so far.
        // The loop lets empty ranges share one start.
        while (range < ranges.size() && ranges[range] <= 2 * p)
            out.ranges[range++] = out.indices.size();
        const uint32_t a = indices[2 * p];
        const uint32_t b = indices[2 * p + 1];
        // Testing one end's mark is enough, as both ends belong to the same strand.
        if (a < pointCount && b < pointCount && keptPoint[a]) {
            out.indices.push_back(a);
            out.indices.push_back(b);
        }
    }
    for (; range < ranges.size(); ++range)
        out.ranges[range] = out.indices.size();
    return out;
}

} // namespace velloran
