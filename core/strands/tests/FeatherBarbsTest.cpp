/*
 * Builds small strand sets with featherId and isShaft channels and checks how strands are told
 * apart as barbs, shafts or neither, then how thinning and widening treat each kind. The thinning
 * tests compare strand ids, which survive the removal of other strands, while indices shift. Calls
 * that should change nothing are checked by comparing the content hash or the widths of the result
 * with those of the input.
 */
#include "strands/FeatherBarbs.h"

#include "strandFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

// 400 strands: every tenth a shaft, every tenth (offset 5) not a feather, the rest barbs.
StrandSet feathers() {
    // Each strand has two points, so strand s owns points 2s and 2s + 1, which the width test
    // relies on.
    StrandSet set = testkit::indexedStrands(std::vector<uint64_t>(400, 2));
    std::vector<float>& featherId = set.addStrandChannel("featherId", -1);
    std::vector<float>& isShaft = set.addStrandChannel("isShaft", 0);
    for (std::size_t s = 0; s < 400; ++s) {
        // Ten strands in a row share an id: 10 to 19 have id 1, except 15, which has -1. That
        // makes 40 shafts, 40 strands outside feathers and 320 barbs.
        featherId[s] = s % 10 == 5 ? -1.0f : static_cast<float>(s / 10);
        isShaft[s] = s % 10 == 0 ? 1.0f : 0.0f;
    }
    return set;
}

TEST(FeatherBarbs, BarbAndShaftTests) {
    StrandSet set = testkit::indexedStrands({1, 1, 1, 1, 1, 1});
    // A NaN id, like a negative one, means the strand is no barb.
    set.addStrandChannel("featherId", -1) = {0, 0, -1, std::numeric_limits<float>::quiet_NaN(),
                                             2, 3};
    // Five values for six strands: strand 5 has none and still counts as a barb. The values 0.4
    // and 0.6 lie on either side of the limit between barb and shaft. Strand 2 shows that a shaft
    // needs no feather id.
    set.addStrandChannel("isShaft", 0) = {1, 0.4f, 1, 0, 0.6f};
    const bool barbs[] = {false, true, false, false, false, true};
    const bool shafts[] = {true, false, true, false, true, false};
    const FeatherBarbChannels channels(set);
    for (uint64_t s = 0; s < 6; ++s) {
        EXPECT_EQ(channels.isBarb(s), barbs[s]) << s;
        EXPECT_EQ(isFeatherBarb(set, s), barbs[s]) << s;
        EXPECT_EQ(channels.isShaft(s), shafts[s]) << s;
    }
    // An index past the last strand answers false.
    EXPECT_FALSE(channels.isBarb(6));
    EXPECT_EQ(shaftStrandIndices(set, true), (std::vector<uint64_t>{0, 2, 4}));
    EXPECT_EQ(shaftStrandIndices(set, false), (std::vector<uint64_t>{1, 3, 5}));
    EXPECT_TRUE(hasFeathers(set));
    EXPECT_EQ(onlyShafts(set).ids.get(), (std::vector<uint64_t>{100, 102, 104}));
    EXPECT_EQ(stripFeatherShafts(set).ids.get(), (std::vector<uint64_t>{101, 103, 105}));

    StrandSet plain = testkit::indexedStrands({2, 2});
    EXPECT_FALSE(hasFeathers(plain));
    EXPECT_EQ(stripFeatherShafts(plain).contentHash(), plain.contentHash());
    // The channel exists now but holds -1 for both strands, so its presence alone does not make a
    // feather.
    plain.addStrandChannel("featherId", -1);
    EXPECT_FALSE(hasFeathers(plain));
    EXPECT_FALSE(hasFeathers(StrandSet{}));
}

TEST(FeatherBarbs, DensityDropsTheSameBarbsAndNeverShafts) {
    const StrandSet set = feathers();
    const StrandSet half = applyBarbDensity(set, 0.5f, 1);
    const StrandSet again = applyBarbDensity(set, 0.5f, 1);
    EXPECT_EQ(half.ids.get(), again.ids.get());
    const FeatherBarbChannels before(set);
    uint64_t barbsBefore = 0;
    for (uint64_t s = 0; s < set.strandCount(); ++s)
        barbsBefore += before.isBarb(s) ? 1 : 0;
    const FeatherBarbChannels after(half);
    uint64_t barbsAfter = 0;
    uint64_t others = 0;
    for (uint64_t s = 0; s < half.strandCount(); ++s) {
        barbsAfter += after.isBarb(s) ? 1 : 0;
        others += after.isBarb(s) ? 0 : 1;
    }
    // The 40 shafts and the 40 strands outside feathers all remain.
    EXPECT_EQ(others, 80u);
    // Each barb is kept or dropped by a draw, so the count is only near half: between 128 and 192
    // of the 320.
    EXPECT_GT(barbsAfter, barbsBefore * 4 / 10);
    EXPECT_LT(barbsAfter, barbsBefore * 6 / 10);
    // A lower density only drops more.
    const StrandSet quarter = applyBarbDensity(set, 0.25f, 1);
    // j only moves forward, so this checks that the quarter's ids occur among the half's in the
    // same order. An id that is missing runs j to the end, and the later ids fail too.
    std::size_t j = 0;
    for (const uint64_t id : quarter.ids.get()) {
        while (j < half.ids.get().size() && half.ids.get()[j] != id)
            ++j;
        EXPECT_LT(j, half.ids.get().size()) << id;
    }

    // Density 0 leaves just the 80 strands that are not barbs; 1 or more, infinity and NaN leave
    // the set as it was.
    EXPECT_EQ(applyBarbDensity(set, 0, 1).strandCount(), 80u);
    for (const float full : {1.0f, 3.0f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()})
        EXPECT_EQ(applyBarbDensity(set, full, 1).contentHash(), set.contentHash()) << full;

    StrandSet noFeathers = testkit::indexedStrands({2, 3});
    noFeathers.addStrandChannel("featherId", -1);
    EXPECT_EQ(applyBarbDensity(noFeathers, 0.1f, 1).contentHash(), noFeathers.contentHash());
}

TEST(FeatherBarbs, WidthScaleTouchesOnlyBarbs) {
    const StrandSet set = feathers();
    const StrandSet scaled = applyBarbDensity(set, 1, 2);
    ASSERT_EQ(scaled.strandCount(), set.strandCount());
    const FeatherBarbChannels barbs(set);
    // Twenty strands cover the pattern of shaft, barb and non-feather twice.
    for (uint64_t s = 0; s < 20; ++s)
        for (uint64_t i = 2 * s; i < 2 * s + 2; ++i)
            EXPECT_EQ(scaled.widths.get()[i], set.widths.get()[i] * (barbs.isBarb(s) ? 2.0f : 1.0f))
                << s;
    // A width scale that is not positive and finite is ignored rather than applied.
    for (const float ignored : {-1.0f, 0.0f, std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(applyBarbDensity(set, 1, ignored).widths.get(), set.widths.get()) << ignored;
}

} // namespace
} // namespace velloran
