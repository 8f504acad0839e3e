/*
 * Builds one synthetic feather as a strand set and runs featherCenters on it under different
 * counts, sizes and broken channel values. The result holds picked strand indices next to a list
 * of guides, and the tests follow those indices back through the channels to learn which barb was
 * picked. They rely on the order in which the feather is built: index 0 is the shaft, 1 to 10 are
 * the barbs of side 1, and 11 to 20 those of side -1.
 */
#include "operators/clump/featherCenters.h"
#include "guides/GuideSet.h"
#include "operators/clump/CenterWeight.h"
#include "operators/clump/PlanSettings.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// One feather (id 4): a shaft, then barbs 0 to 9 on side 1 and on side -1, their first points
// 0.1 apart along x, written in a shuffled order.
std::shared_ptr<StrandSet> feather() {
    auto strands = std::make_shared<StrandSet>();
    strands->addStrand(1, {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {}, {});
    // The lists start with the shaft's own entry so that position i describes strand i; the loop
    // then appends one entry to each list per strand added.
    std::vector<float> barbs = {-1.0f}, sides = {0.0f}, shafts = {1.0f};
    for (const float side : {1.0f, -1.0f})
        for (const int barb : {3, 0, 7, 1, 9, 2, 8, 4, 6, 5}) {
            const float x = 0.1f * static_cast<float>(barb);
            // The count is taken before the strand is added, so the ids run from 11 to 30 and
            // differ from the strand indices 1 to 20. A guide carrying an index in place of an id
            // would therefore fail the test.
            strands->addStrand(strands->strandCount() + 10,
                               {{x, 0.0f, 0.0f}, {x, 0.3f * side, 0.2f}}, {}, {});
            barbs.push_back(static_cast<float>(barb));
            sides.push_back(side);
            shafts.push_back(0.0f);
        }
    strands->addStrandChannel("featherId", 4.0f);
    // Assigning through the returned reference replaces the default values, so the list must hold
    // one value per strand: 21 here.
    strands->addStrandChannel("side", 0.0f) = sides;
    strands->addStrandChannel("barbIndex", 0.0f) = barbs;
    strands->addStrandChannel("isShaft", 0.0f) = shafts;
    return strands;
}

// The channel must exist, since the pointer is dereferenced unchecked.
float valueOf(const StrandSet& strands, const std::string& channel, uint64_t i) {
    return (*strands.strandChannel(channel))[i];
}

TEST(FeatherCenters, PicksClumpsAlongEachRowOfBarbsInOrder) {
    const auto strands = feather();
    PlanSettings settings;
    settings.count = 20;
    const ClumpCenterSet set = featherCenters(*strands, settings, CenterWeight{}, 0);
    EXPECT_TRUE(set.feathers);
    // The loop below indexes both lists with the same g, so unequal sizes have to end the test
    // here.
    ASSERT_EQ(set.strands.size(), set.guides->guides.size());
    for (const float side : {1.0f, -1.0f}) {
        std::vector<float> picked;
        for (std::size_t g = 0; g < set.strands.size(); ++g) {
            const uint64_t strand = set.strands[g];
            const Guide& guide = set.guides->guides[g];
            EXPECT_EQ(guide.id, strands->ids.get()[strand]);
            EXPECT_EQ(guide.attributes.at("featherId"), 4.0f);
            EXPECT_EQ(guide.attributes.at("side"), valueOf(*strands, "side", strand));
            EXPECT_NE(valueOf(*strands, "isShaft", strand), 1.0f) << "shafts are never centres";
            if (valueOf(*strands, "side", strand) == side)
                picked.push_back(valueOf(*strands, "barbIndex", strand));
        }
        // A count of 20 over two equal rows may yield fewer picks than asked for, but a row has
        // just ten barbs to give.
        EXPECT_GE(picked.size(), 5u) << "side " << side;
        EXPECT_LE(picked.size(), 10u) << "side " << side;
        // Compares picks in the order they were returned, so a right selection in the wrong order
        // fails as well.
        for (std::size_t k = 1; k < picked.size(); ++k)
            EXPECT_LT(picked[k - 1], picked[k]) << "side " << side << ": increasing, none twice";
    }
}

TEST(FeatherCenters, SplitsARowBySizeAndCapsAHugeCount) {
    const auto strands = feather();
    struct Case {
        int64_t count;
        float size;
        std::size_t least;
        std::size_t most;
    };
    // Size 0.3 over a row 0.9 long: three clumps a side. A count of 10^9 asks for more clumps
    // than barbs: every barb at most once, and it ends at once.
    const Case cases[] = {{0, 0.3f, 6, 6}, {1000000000, 0.0f, 20, 20}};
    for (const Case& c : cases) {
        PlanSettings settings;
        settings.count = c.count;
        settings.size = c.size;
        const ClumpCenterSet set = featherCenters(*strands, settings, CenterWeight{}, 0);
        EXPECT_GE(set.strands.size(), c.least) << c.count << " " << c.size;
        EXPECT_LE(set.strands.size(), c.most) << c.count << " " << c.size;
    }
}

TEST(FeatherCenters, LeavesOutBarbsWhoseFeatherOrSideIsNoWholeNumber) {
    auto strands = feather();
    std::vector<float>& ids = *strands->mutableStrandChannel("featherId");
    std::vector<float>& sides = *strands->mutableStrandChannel("side");
    // Every barb of side 1 is broken one way or another.
    for (uint64_t i = 1; i <= 10; ++i) {
        // Strands 3, 6 and 9 get a NaN feather id, 1, 4, 7 and 10 a huge side, and 2, 5 and 8 a
        // huge negative id. The huge values lie outside the range of a 64-bit integer, so they
        // can't be converted to one.
        if (i % 3 == 0)
            ids[i] = std::nanf("");
        else if (i % 3 == 1)
            sides[i] = 1e30f;
        else
            ids[i] = -1e20f;
    }
    PlanSettings settings;
    settings.count = 20;
    const ClumpCenterSet set = featherCenters(*strands, settings, CenterWeight{}, 0);
    // Without this check an empty result would pass, as the loop below would have nothing to test.
    // The barbs of side -1 are intact and must still give centres.
    EXPECT_FALSE(set.strands.empty());
    for (const uint64_t strand : set.strands)
        EXPECT_GT(strand, 10u) << "a broken barb was picked";
}

} // namespace
} // namespace velloran
