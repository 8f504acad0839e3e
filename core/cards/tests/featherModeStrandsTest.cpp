/*
 * Checks which strand indices each FeatherMode lets through. Feathers are told apart by the
 * rounding of featherId: perFeather and off split the set into two complementary lists, while
 * automatic and perVane keep it whole.
 */
#include "cards/featherModeStrands.h"

#include "cardFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

using namespace fixtures;

TEST(FeatherModeStrands, PerFeatherKeepsTheFeatherStrandsAndOffTheOthers) {
    StrandBuilder builder;
    // Feather strands by the rule collectFeathers reads: ids that round to 0 or more.
    for (float id : {-1.0f, 0.0f, -0.4f, -0.5f, std::numeric_limits<float>::quiet_NaN(), 3.0f})
        builder.add(line({}, {0.0f, 1.0f, 0.0f}), {{"featherId", id}});
    const StrandSet strands = builder.build();
    struct Case {
        FeatherMode mode;
        std::vector<uint64_t> kept;
    };
    // Ids 0, -0.4 and 3 at indices 1, 2 and 5 round to 0 or more; -1, -0.5 and NaN do not.
    const Case cases[] = {{FeatherMode::perFeather, {1, 2, 5}},
                          {FeatherMode::off, {0, 3, 4}},
                          {FeatherMode::automatic, {0, 1, 2, 3, 4, 5}},
                          {FeatherMode::perVane, {0, 1, 2, 3, 4, 5}}};
    for (const Case& c : cases)
        EXPECT_EQ(featherModeStrands(strands, c.mode), c.kept) << static_cast<int>(c.mode);
    // Without a featherId channel no strand is a feather, so perFeather keeps nothing and off
    // keeps the full set.
    const StrandSet plain = fixtures::flatClump();
    EXPECT_TRUE(featherModeStrands(plain, FeatherMode::perFeather).empty());
    EXPECT_EQ(featherModeStrands(plain, FeatherMode::off).size(), plain.strandCount());
}

} // namespace
} // namespace velloran
