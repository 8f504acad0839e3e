#include "display/motionStrandSegments.h"

#include "display/StrandLines.h"
#include "displayFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace velloran {
namespace {

// Every segment of every strand, as the viewport's plain line path draws them.
std::vector<uint32_t> allSegments(const std::shared_ptr<const StrandSet>& strands) {
    const StrandLines lines(strands, nullptr, false, nullptr);
    std::vector<uint32_t> indices(lines.indexCount);
    lines.writeIndices(indices.data());
    return indices;
}

LodRangeOffsets oneRange(uint64_t size) {
    LodRangeOffsets ranges{};
    std::fill(ranges.begin() + 1, ranges.end(), size);
    return ranges;
}

// The strand of each point.
std::vector<uint64_t> strandOfPoints(const StrandSet& strands) {
    std::vector<uint64_t> strandOf(strands.pointCount());
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    for (uint64_t s = 0; s < strands.strandCount(); ++s)
        for (uint64_t p = offsets[s]; p < offsets[s + 1]; ++p)
            strandOf[p] = s;
    return strandOf;
}

// The ids of the strands whose segments the list draws.
std::set<uint64_t> drawnIds(const StrandSet& strands, const std::vector<uint32_t>& indices) {
    const std::vector<uint64_t> strandOf = strandOfPoints(strands);
    std::set<uint64_t> ids;
    for (uint64_t i = 0; i < indices.size(); i += 2)
        ids.insert(strands.ids.get()[strandOf[indices[i]]]);
    return ids;
}

TEST(MotionStrandSegments, KeepsWholeStrandsInOrderAtAboutTheShare) {
    const std::shared_ptr<const StrandSet> strands = test::manyStrands(6000);
    const std::vector<uint32_t> indices = allSegments(strands);
    const std::vector<uint64_t> strandOf = strandOfPoints(*strands);
    for (const float share : {0.5f, 0.25f}) {
        const MotionSegments kept =
            motionStrandSegments(*strands, indices, oneRange(indices.size()), share);
        // The kept pairs are the input's pairs of the kept strands, in the input's order.
        std::set<uint64_t> keptStrands;
        for (uint64_t i = 0; i < kept.indices.size(); i += 2)
            keptStrands.insert(strandOf[kept.indices[i]]);
        std::vector<uint32_t> expected;
        for (uint64_t i = 0; i < indices.size(); i += 2) {
            if (keptStrands.count(strandOf[indices[i]])) {
                expected.push_back(indices[i]);
                expected.push_back(indices[i + 1]);
            }
        }
        EXPECT_EQ(kept.indices, expected) << share;
        // Strands without segments count as kept or not alike, so the share is over all.
        EXPECT_NEAR(kept.strandShare, share, 0.03f) << share;
        EXPECT_NEAR(double(keptStrands.size()) / double(strands->strandCount()), share, 0.03)
            << share;
        EXPECT_EQ(kept.ranges[0], 0u);
        EXPECT_EQ(kept.ranges.back(), kept.indices.size());
    }
}

TEST(MotionStrandSegments, ChoosesApartFromThePointBudget) {
    // The budget keeps strands by the same kind of hash on the ids: the motion's half of the
    // budget's strands must be about half of them, not all.
    const std::shared_ptr<const StrandSet> all = test::manyStrands(8000);
    const auto budget = std::make_shared<const StrandSet>(all->subsetByFraction(0.4f));
    const std::vector<uint32_t> indices = allSegments(budget);
    const MotionSegments kept =
        motionStrandSegments(*budget, indices, oneRange(indices.size()), 0.5f);
    EXPECT_NEAR(kept.strandShare, 0.5f, 0.04f);
    EXPECT_LT(kept.indices.size(), indices.size() * 6 / 10);
    EXPECT_GT(kept.indices.size(), indices.size() * 4 / 10);
}

TEST(MotionStrandSegments, TheSameIdsKeepTheSameStrands) {
    // A drag changes points, not ids: the drawn strands must stay, or the view would flicker.
    const std::shared_ptr<StrandSet> before = test::manyStrands(3000);
    auto after = std::make_shared<StrandSet>(*before);
    for (Vec3f& p : after->mutablePoints())
        p.y += 0.5f;
    const std::vector<uint32_t> indices = allSegments(before);
    const auto ids = [&](const std::shared_ptr<const StrandSet>& strands) {
        return drawnIds(
            *strands,
            motionStrandSegments(*strands, indices, oneRange(indices.size()), 0.5f).indices);
    };
    EXPECT_EQ(ids(before), ids(after));
    // A larger share only adds strands.
    const std::set<uint64_t> half = ids(before);
    const std::set<uint64_t> more = drawnIds(
        *before, motionStrandSegments(*before, indices, oneRange(indices.size()), 0.7f).indices);
    EXPECT_TRUE(std::includes(more.begin(), more.end(), half.begin(), half.end()));
    EXPECT_GT(more.size(), half.size());
}

TEST(MotionStrandSegments, RecountsEveryRangeAndDropsPointsOutsideTheSet) {
    const std::shared_ptr<const StrandSet> strands = test::manyStrands(2000);
    const std::vector<uint32_t> segments = allSegments(strands);
    // Three ranges of segments, two of them empty ones in between, and a bad pair at the end
    // of the last.
    std::vector<uint32_t> indices = segments;
    const uint64_t firstEnd = 2 * (segments.size() / 6);
    const uint64_t secondEnd = 2 * (segments.size() / 3);
    const uint32_t outside = uint32_t(strands->pointCount());
    indices.insert(indices.end(), {outside, outside + 1});
    LodRangeOffsets ranges{};
    for (size_t r = 0; r < ranges.size(); ++r)
        ranges[r] = r == 0 ? 0 : r <= 2 ? firstEnd : r <= 5 ? secondEnd : indices.size();

    const MotionSegments kept = motionStrandSegments(*strands, indices, ranges, 0.5f);
    const std::vector<uint64_t> strandOf = strandOfPoints(*strands);
    std::set<uint64_t> keptStrands;
    for (uint64_t i = 0; i < kept.indices.size(); i += 2) {
        ASSERT_LT(kept.indices[i + 1], outside);
        keptStrands.insert(strandOf[kept.indices[i]]);
    }
    // Each output range holds exactly the kept pairs of its input range.
    for (size_t r = 0; r + 1 < ranges.size(); ++r) {
        std::vector<uint32_t> expected;
        for (uint64_t i = ranges[r]; i < ranges[r + 1]; i += 2)
            if (indices[i] < outside && keptStrands.count(strandOf[indices[i]]))
                expected.insert(expected.end(), {indices[i], indices[i + 1]});
        const std::vector<uint32_t> got(kept.indices.begin() + int64_t(kept.ranges[r]),
                                        kept.indices.begin() + int64_t(kept.ranges[r + 1]));
        EXPECT_EQ(got, expected) << "range " << r;
    }
    EXPECT_EQ(kept.ranges.back(), kept.indices.size());

    // A whole share keeps every pair inside the set.
    const MotionSegments whole = motionStrandSegments(*strands, indices, ranges, 1.0f);
    EXPECT_EQ(whole.indices, segments);
    EXPECT_EQ(whole.strandShare, 1.0f);
}

} // namespace
} // namespace velloran
