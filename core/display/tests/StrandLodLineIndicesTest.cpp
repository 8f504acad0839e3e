/*
 * Checks how the strands chosen for each level become segment counts and one buffer of line
 * indices. The buffer holds a range for each level, then the segments split off from level 0 by
 * thinMask, then a repeat of those marked thinSegment for the opaque pass. The tests call
 * setSource and update first, then compare selection(), segmentCount and lineIndices with plain
 * serial walks over the same strands. Views and settings are picked so that the ranges under test
 * are filled, or empty for a known reason.
 */
#include "display/StrandLod.h"

#include "lodFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

namespace velloran {
namespace {

using RangeOffsets = LodRangeOffsets;

// The line indices walked serially: every level's strands in list order, then level 0's thin
// segments, then those of them that may keep a fragment opaque.
std::vector<uint32_t> serialLineIndices(const StrandLod& lod, const StrandSet& set) {
    std::vector<uint32_t> indices, thin, opaque;
    const std::vector<uint64_t>& offsets = set.offsets.get();
    for (int32_t level = 0; level < lodLevelCount; ++level) {
        for (const uint32_t s : lod.selection().levels[level]) {
            // The bound is written as v + 1 because offsets are unsigned: for an empty strand at
            // offset 0, subtracting 1 from the end would wrap. Offsets 10 to 13 give the segments
            // (10, 11) and (11, 12).
            for (uint64_t v = offsets[s]; v + 1 < offsets[s + 1]; ++v) {
                // The mask is indexed by a segment's first vertex and may be empty when nothing is
                // split. It applies to level 0 alone, so other levels skip it.
                const uint8_t mark =
                    level == 0 && !lod.thinMask().empty() ? lod.thinMask()[v] : uint8_t{0};
                std::vector<uint32_t>& to = mark != 0 ? thin : indices;
                to.push_back(static_cast<uint32_t>(v));
                to.push_back(static_cast<uint32_t>(v + 1));
                // Both marks move a segment to the thin range, but translucent ones are not
                // repeated for the opaque pass.
                if (mark == thinSegment)
                    opaque.insert(opaque.end(), {uint32_t(v), uint32_t(v + 1)});
            }
        }
    }
    // The order of appending fixes the order of the ranges: levels, thin, opaque thin.
    indices.insert(indices.end(), thin.begin(), thin.end());
    indices.insert(indices.end(), opaque.begin(), opaque.end());
    return indices;
}

// Guards the unsigned subtraction: 5 points give 4 segments, while 1 point or none gives 0 instead
// of wrapping.
uint64_t segmentsOf(const StrandSet& set, uint32_t s) {
    const uint64_t n = set.strandPointCount(s);
    return n > 1 ? n - 1 : 0;
}

TEST(StrandLodLists, AscendingPrefixesOfTheRunsWithTheirSegmentCounts) {
    const std::shared_ptr<StrandSet> set = test::thousandClumps();
    StrandLod lod;
    lod.setSource(set, "clumpId");
    const LodSelection& selection = lod.update({64, 64, 1000.0f, false}, StrandLodSettings{});
    ASSERT_TRUE(selection.valid);
    const ClumpSet& clumps = lod.clumps();
    // The drawn level of every strand as the clumps give it.
    std::vector<uint8_t> expected(set->strandCount(), 255);
    for (uint64_t c = 0; c < clumps.clumpCount(); ++c)
        for (uint32_t k = 0; k < clumps.keptCount[c]; ++k)
            expected[clumps.order[clumps.clumpOffsets[c] + k]] = clumps.drawLevel[c];
    std::vector<uint8_t> listed(set->strandCount(), 255);
    uint64_t drawn = 0, used = 0;
    std::array<uint64_t, lodRangeCount> segments{};
    for (int32_t level = 0; level < lodLevelCount; ++level) {
        const std::vector<uint32_t>& list = selection.levels[level];
        // With greater_equal the search finds equal neighbours as well as falling ones, so a
        // strand listed twice in a level fails too.
        EXPECT_TRUE(std::adjacent_find(list.begin(), list.end(), std::greater_equal<>()) ==
                    list.end())
            << level;
        drawn += list.size();
        used += !list.empty();
        for (const uint32_t s : list) {
            listed[s] = static_cast<uint8_t>(level);
            segments[level] += segmentsOf(*set, s);
        }
    }
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(selection.drawnStrands, drawn);
    // Makes sure the view spreads the clumps over several levels; with one level in use the
    // comparison would prove little.
    EXPECT_GT(used, 4u);
    const std::vector<uint8_t>& mask = lod.thinMask();
    const auto thin = static_cast<uint64_t>(std::count(mask.begin(), mask.end(), thinSegment));
    const auto translucent =
        static_cast<uint64_t>(std::count(mask.begin(), mask.end(), translucentSegment));
    EXPECT_GT(thin, 0u);
    EXPECT_GT(translucent, 0u);
    // The loop above counted marked segments under level 0, so they are moved here. If level 0 had
    // 100 segments, 10 thin and 5 translucent, the counts would become 85, 15 and 10, the last
    // being a repeat.
    segments[0] -= thin + translucent;
    segments[lodThinRange] = thin + translucent;
    segments[lodOpaqueThinRange] = thin;
    EXPECT_EQ(selection.segmentCounts, segments);
    EXPECT_EQ(selection.thinSegments, thin + translucent);
    // A coarser view draws a subset of a finer one's strands in every clump it does not
    // replace.
    StrandLod far;
    far.setSource(set, "clumpId");
    far.update({48, 48, 1000.0f, false}, StrandLodSettings{});
    uint64_t fewer = 0;
    for (int32_t level = 0; level < lodLevelCount; ++level) {
        for (const uint32_t s : far.selection().levels[level]) {
            // Kept strands are prefixes of the same run, so a strand in the coarser view has to
            // appear in the finer one as well.
            EXPECT_NE(listed[s], 255) << s;
            fewer += listed[s] < level;
        }
    }
    // Rules out that both views chose the same levels, which would satisfy the subset check
    // trivially.
    EXPECT_GT(fewer, 0u);
}

TEST(StrandLodLists, LineIndicesMatchASerialWalk) {
    const std::shared_ptr<StrandSet> set = test::thousandClumps();
    StrandLod lod;
    lod.setSource(set, "clumpId");
    // Both views go through the same object, so indices left over from the first would show in the
    // second.
    for (const LodView& view : {LodView{64, 64, 1000.0f, false}, LodView{56, 52, 1000.0f, false}}) {
        lod.update(view, StrandLodSettings{});
        RangeOffsets offsets;
        const std::vector<uint32_t> indices = lod.lineIndices(offsets);
        EXPECT_EQ(indices, serialLineIndices(lod, *set));
        EXPECT_EQ(offsets[0], 0u);
        // Each segment takes two indices, so a range of 15 segments spans 30 entries.
        for (int32_t range = 0; range < lodRangeCount; ++range)
            EXPECT_EQ(offsets[range + 1] - offsets[range], 2 * lod.segmentCount(range));
        EXPECT_EQ(offsets[lodRangeCount], indices.size());
        // Thin segments only in their own ranges, never in level 0's; the opaque pass's range
        // without the translucent ones.
        const std::vector<uint8_t>& mask = lod.thinMask();
        // Steps by 2 to land on the first vertex of each segment, which is the mask's index.
        for (uint64_t i = offsets[0]; i < offsets[1]; i += 2)
            ASSERT_FALSE(!mask.empty() && mask[indices[i]]) << i;
        for (uint64_t i = offsets[lodThinRange]; i < offsets[lodOpaqueThinRange]; i += 2)
            ASSERT_NE(mask[indices[i]], 0) << i;
        for (uint64_t i = offsets[lodOpaqueThinRange]; i < offsets[lodRangeCount]; i += 2)
            ASSERT_EQ(mask[indices[i]], thinSegment) << i;
        // Both thin ranges have to hold something, or the two loops above would check nothing.
        EXPECT_GT(offsets[lodOpaqueThinRange], offsets[lodThinRange]);
        EXPECT_GT(offsets[lodRangeCount], offsets[lodOpaqueThinRange]);
    }
}

TEST(StrandLodLists, EveryStrandDrawnWhenOnlySegmentsAreThin) {
    // Strands of 3 (never thinned), with ones of a single point and none: every segment is
    // 0.1 to 1 pixel wide.
    const std::shared_ptr<StrandSet> set = test::lodClumpStrands({{3, 5, 0.01f, 0.5f, {}},
                                                                  {3, 1, 0.01f, 0.5f, {1, 0, 0}},
                                                                  {3, 4, 0.01f, 0.5f, {2, 0, 0}},
                                                                  {1, 0, 0.0f, 0.5f, {3, 0, 0}}});
    StrandLod lod;
    lod.setSource(set, "clumpId");
    const LodSelection& selection = lod.update({0, 0, 1.0f, true}, StrandLodSettings{});
    ASSERT_TRUE(selection.valid);
    // Strands without a segment count as drawn too: 3 + 3 + 3 + 1 = 10.
    EXPECT_EQ(selection.drawnStrands, set->strandCount());
    uint64_t segments = 0;
    // Adds up to 3 x 4 + 3 x 0 + 3 x 3 + 0 = 21 segments.
    for (uint32_t s = 0; s < set->strandCount(); ++s)
        segments += segmentsOf(*set, s);
    // The opaque pass's range repeats some thin segments.
    EXPECT_EQ(std::accumulate(selection.segmentCounts.begin(),
                              selection.segmentCounts.begin() + lodOpaqueThinRange, uint64_t{0}),
              segments);
    // Splitting empties level 0's own range here, as all 21 segments are marked.
    EXPECT_EQ(selection.segmentCounts[lodThinRange], segments);
    RangeOffsets offsets;
    EXPECT_EQ(lod.lineIndices(offsets).size(),
              2 * (segments + selection.segmentCounts[lodOpaqueThinRange]));
    // No level holds an index of its own, so the thin range starts the buffer.
    EXPECT_EQ(offsets[lodThinRange], 0u);
}

// The mask stays empty for two separate reasons: the setting turns splitting off, or no clump is
// drawn at level 0, the level that gets split.
TEST(StrandLodLists, NoThinRangeWithoutSplittingOrALevelZeroClump) {
    const std::shared_ptr<StrandSet> set = test::thousandClumps();
    StrandLod lod;
    lod.setSource(set, "clumpId");
    StrandLodSettings unsplit;
    unsplit.splitThinSegments = false;
    // Every clump of 4 strands or more thinned or replaced.
    std::vector<test::LodClumpSpec> large(40);
    for (uint32_t c = 0; c < large.size(); ++c)
        large[c] = {40, 6, 0.01f, 0.0004f, {0.05f * static_cast<float>(c), 0, 0}};
    StrandLod thinned;
    thinned.setSource(test::lodClumpStrands(large), "clumpId");
    const std::pair<StrandLod*, StrandLodSettings> cases[] = {{&lod, unsplit},
                                                              {&thinned, StrandLodSettings{}}};
    for (const auto& [subject, settings] : cases) {
        const LodSelection& selection = subject->update({64, 64, 1000.0f, false}, settings);
        ASSERT_TRUE(selection.valid);
        EXPECT_TRUE(subject->thinMask().empty());
        EXPECT_EQ(selection.thinSegments, 0u);
        EXPECT_EQ(subject->segmentCount(lodThinRange), 0u);
        EXPECT_EQ(subject->segmentCount(lodOpaqueThinRange), 0u);
        RangeOffsets offsets;
        const std::vector<uint32_t> indices = subject->lineIndices(offsets);
        // Equal offsets here mean that both ranges at the end of the buffer are empty.
        EXPECT_EQ(offsets[lodThinRange], offsets[lodRangeCount]);
        EXPECT_EQ(offsets[lodRangeCount], indices.size());
    }
    // Confirms that the second case is empty for the intended reason and not because its segments
    // are wide.
    EXPECT_EQ(std::count(thinned.clumps().drawLevel.begin(), thinned.clumps().drawLevel.end(), 0),
              0);
}

TEST(StrandLodLists, SegmentCountOutsideItsRange) {
    StrandLod lod;
    EXPECT_EQ(lod.segmentCount(0), 0u);
    RangeOffsets offsets;
    // Filled with a value other than 0, so the zeros expected below must have been written by the
    // call itself.
    offsets.fill(7);
    EXPECT_TRUE(lod.lineIndices(offsets).empty());
    EXPECT_EQ(offsets, RangeOffsets{});
    lod.setSource(test::thousandClumps(), "clumpId");
    const LodSelection& selection = lod.update({64, 64, 1000.0f, false}, StrandLodSettings{});
    // A filled range is needed here, or the next comparison could hold as 0 equal to 0.
    ASSERT_GT(selection.segmentCounts[3], 0u);
    EXPECT_EQ(lod.segmentCount(3), selection.segmentCounts[3]);
    EXPECT_EQ(lod.segmentCount(lodThinRange), selection.segmentCounts[lodThinRange]);
    EXPECT_EQ(lod.segmentCount(lodOpaqueThinRange), selection.segmentCounts[lodOpaqueThinRange]);
    // The indices just outside both ends, -1 and lodRangeCount, give 0 and don't read past the
    // counts.
    EXPECT_EQ(lod.segmentCount(-1), 0u);
    EXPECT_EQ(lod.segmentCount(lodRangeCount), 0u);
}

} // namespace
} // namespace velloran
