/*
 * Feeds a small guide set through guidesAsStrands and checks the ids, offsets, points and roots
 * that come out. Guides with fewer than two points yield no strand, and the others keep the order
 * they were added in, not the order of their ids.
 */
#include "app/document/guidesAsStrands.h"

#include "guides/GuideSet.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(GuidesAsStrands, OneStrandPerGuideOfTwoOrMorePointsInOrder) {
    GuideSet guides;
    guides.addGuide(7, {{0, 0, 0}, {0, 1, 0}}).root.face = 3;
    guides.addGuide(8, {{1, 0, 0}});
    guides.addGuide(9, {});
    guides.addGuide(5, {{2, 0, 0}, {2, 1, 0}, {2, 2, 0}}).root.face = 1;
    const StrandSet strands = guidesAsStrands(guides);
    ASSERT_EQ(strands.strandCount(), 2u);
    EXPECT_EQ(strands.ids.get(), (std::vector<uint64_t>{7, 5}));
    // Offsets hold one entry more than there are strands: guide 7 has 2 points and guide 5 has 3,
    // which gives 0, 0+2, 2+3.
    EXPECT_EQ(strands.offsets.get(), (std::vector<uint64_t>{0, 2, 5}));
    EXPECT_EQ(strands.points.get(),
              (std::vector<Vec3f>{{0, 0, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}}));
    EXPECT_EQ(strands.roots.get()[0].face, 3);
    EXPECT_EQ(strands.roots.get()[1].face, 1);
    EXPECT_EQ(guidesAsStrands(GuideSet{}).strandCount(), 0u);
}

} // namespace
} // namespace velloran::app
