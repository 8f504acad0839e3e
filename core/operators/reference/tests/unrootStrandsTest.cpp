/*
 * Checks that unrooting resets the roots in the result alone: the input keeps its own, and the
 * remaining data checked here comes through unchanged.
 */
#include "operators/reference/unrootStrands.h"

#include "guides/GuideSet.h"
#include "operators/tests/operatorFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(UnrootStrands, ClearsRootsAndSharesEverythingElse) {
    const std::shared_ptr<const StrandSet> in = optest::wavyStrands({3, 0, 2});
    const auto out = unrootStrands(in);
    ASSERT_EQ(out->strandCount(), 3u);
    for (const StrandRoot& root : out->roots.get())
        EXPECT_EQ(root, StrandRoot{});
    // Equal data pointers show that the point array is shared, which comparing values would not.
    EXPECT_EQ(out->points.get().data(), in->points.get().data());
    // Guards against writing through the shared root array into the input.
    EXPECT_EQ(in->roots.get()[2].face, 2);
    const std::shared_ptr<const StrandSet> none = std::make_shared<StrandSet>();
    // An empty set must come back as the same object, not as an equal copy.
    EXPECT_EQ(unrootStrands(none), none);
}

TEST(UnrootStrands, GuidesLoseTheirRootsNullStaysNull) {
    auto guides = std::make_shared<GuideSet>();
    Guide& guide = guides->addGuide(4, {{0, 0, 0}, {0, 1, 0}});
    guide.root = {3, 0.5f, 0.25f};
    guide.hasTube = true;
    const auto out = unrootGuides(guides);
    ASSERT_EQ(out->guides.size(), 1u);
    EXPECT_EQ(out->guides[0].root, StrandRoot{});
    EXPECT_TRUE(out->guides[0].hasTube);
    EXPECT_EQ(guides->guides[0].root.face, 3);
    EXPECT_EQ(unrootGuides(nullptr), nullptr);
}

} // namespace
} // namespace velloran
