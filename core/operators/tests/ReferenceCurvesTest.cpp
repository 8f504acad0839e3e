/*
 * Checks how ReferenceCurves pairs a strand with its reference curve. When both sets carry the
 * same ids in the same order, the strand's index picks the curve; otherwise, and for guides, the
 * id does. A one-point curve is answered with count 0, and for strand references it is left out of
 * size().
 */
#include "operators/deform/ReferenceCurves.h"

#include "guides/GuideSet.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// The points of strand i all sit at (i, 0, 0), since the tests compare counts and addresses and
// not shapes.
StrandSet strandsWithIds(const std::vector<uint64_t>& ids, const std::vector<uint64_t>& counts) {
    StrandSet set;
    for (std::size_t i = 0; i < ids.size(); ++i)
        set.addStrand(ids[i], std::vector<Vec3f>(counts[i], Vec3f{static_cast<float>(i), 0, 0}), {},
                      {});
    return set;
}

TEST(ReferenceCurves, ReadsAReferenceOfTheSameIdsByIndex) {
    const StrandSet strands = strandsWithIds({4, 4, 9}, {3, 3, 3});
    const StrandSet reference = strandsWithIds({4, 4, 9}, {2, 5, 1});
    const ReferenceCurves curves(reference, strands);
    EXPECT_TRUE(curves.byIndex());
    EXPECT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves.find(0, 4).points, reference.strandPoints(0));
    // Id 4 occurs twice, so a lookup by id could not tell strand 0 from strand 1; the index gives
    // strand 1 its own 5 points.
    EXPECT_EQ(curves.find(1, 4).count, 5u);
    EXPECT_EQ(curves.find(2, 9).count, 0u) << "one point is no curve";
}

TEST(ReferenceCurves, LooksOtherReferencesUpByIdTheLastWinning) {
    const StrandSet strands = strandsWithIds({4, 9, 11}, {3, 3, 3});
    const StrandSet reference = strandsWithIds({9, 4, 9, 11}, {2, 3, 4, 1});
    const ReferenceCurves curves(reference, strands);
    EXPECT_FALSE(curves.byIndex());
    EXPECT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves.find(0, 4).points, reference.strandPoints(1));
    // Id 9 sits at reference strands 0 and 2, and the later one answers.
    EXPECT_EQ(curves.find(1, 9).points, reference.strandPoints(2));
    EXPECT_EQ(curves.find(2, 11).count, 0u);
    EXPECT_EQ(curves.find(0, 12345).count, 0u);
    GuideSet guides;
    guides.addGuide(7, {{0, 0, 0}, {0, 1, 0}});
    guides.addGuide(8, {{0, 0, 0}});
    const ReferenceCurves byGuide(guides);
    EXPECT_EQ(byGuide.find(5, 7).count, 2u);
    EXPECT_EQ(byGuide.find(5, 8).count, 0u);
    EXPECT_TRUE(ReferenceCurves().empty());
}

} // namespace
} // namespace velloran
