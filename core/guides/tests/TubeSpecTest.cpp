#include "guides/TubeSpec.h"

#include "guides/CustomTubeShape.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(TubeSpec, Defaults) {
    const TubeSpec tube;
    EXPECT_EQ(tube.shape, 0);
    EXPECT_EQ(tube.width, (std::vector<float>{0.1f, 0.1f}));
    EXPECT_EQ(tube.aspect, (std::vector<float>{1.0f}));
    EXPECT_EQ(tube.twist, (std::vector<float>{0.0f}));
    EXPECT_EQ(tube.custom, nullptr);
    EXPECT_TRUE(tube.extraTwist.empty());
}

TEST(TubeSpec, HashFollowsItsDocumentedFold) {
    // Guide-set hashes fold tubes in; the fold is fixed so keys stay comparable.
    uint64_t expected = hashCombine(uint64_t{77}, uint64_t{1});
    expected = hashCombine(hashCombine(hashCombine(expected, uint64_t{2}), 0.1f), 0.1f);
    expected = hashCombine(hashCombine(expected, uint64_t{1}), 1.0f);
    expected = hashCombine(hashCombine(expected, uint64_t{1}), 0.0f);
    EXPECT_EQ(tubeSpecHash(77, TubeSpec{}), expected);

    TubeSpec custom;
    custom.custom = std::make_shared<const CustomTubeShape>(CustomTubeShape{"leaf", 0xABCDull});
    uint64_t withShape = hashCombine(uint64_t{77}, uint64_t{0});
    withShape = hashCombine(hashString(withShape, "leaf"), uint64_t{0xABCD});
    withShape = hashCombine(hashCombine(hashCombine(withShape, uint64_t{2}), 0.1f), 0.1f);
    withShape = hashCombine(hashCombine(withShape, uint64_t{1}), 1.0f);
    withShape = hashCombine(hashCombine(withShape, uint64_t{1}), 0.0f);
    EXPECT_EQ(tubeSpecHash(77, custom), withShape);
}

TEST(TubeSpec, HashSeesShapeAndListsButNotExtraTwist) {
    const uint64_t round = tubeSpecHash(5, TubeSpec{});
    TubeSpec twisted;
    twisted.extraTwist = {0.5f, 1.0f};
    EXPECT_EQ(tubeSpecHash(5, twisted), round);

    std::vector<TubeSpec> changed(6);
    changed[0].shape = 1;
    changed[1].width = {0.1f};
    changed[2].aspect = {1.0f, 2.0f};
    changed[3].twist = {-0.0f};
    changed[4].custom = std::make_shared<const CustomTubeShape>(CustomTubeShape{"round", 0});
    changed[5].custom = std::make_shared<const CustomTubeShape>(CustomTubeShape{"round", 1});
    for (std::size_t i = 0; i < changed.size(); ++i)
        EXPECT_NE(tubeSpecHash(5, changed[i]), round) << i;
    EXPECT_NE(tubeSpecHash(5, changed[4]), tubeSpecHash(5, changed[5]));
    EXPECT_NE(tubeSpecHash(6, TubeSpec{}), round);
}

} // namespace
} // namespace velloran
