#include "cards/strandCardDistance.h"

#include "cardFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using namespace fixtures;

TEST(StrandCardDistance, IsTheMeanDistanceOfEightPointsAlongTheStrand) {
    // The card runs along +y from 0 to 1, 0.2 wide, facing +z.
    const CardMesh::Card card = fixtures::straightCard(5, 0.2f);
    struct Case {
        const char* name;
        Vec3f root;
        Vec3f tip;
        float expected;
    };
    const Case cases[] = {
        {"on the card", {0.05f, 0.0f, 0.0f}, {0.05f, 1.0f, 0.0f}, 0.0f},
        {"above its face", {0.0f, 0.0f, 0.3f}, {0.0f, 1.0f, 0.3f}, 0.3f},
        {"beside its edge", {0.4f, 0.0f, 0.0f}, {0.4f, 1.0f, 0.0f}, 0.3f},
        // From depth 0 to 0.7 over the card: the mean of j / 7 x 0.7.
        {"leaving it", {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.7f}, 0.35f},
    };
    StrandBuilder builder;
    for (const Case& c : cases)
        builder.add(line(c.root, c.tip, 3));
    const StrandSet strands = builder.build();
    for (uint64_t s = 0; s < strands.strandCount(); ++s)
        EXPECT_NEAR(strandCardDistance(strands, s, card), cases[s].expected, 1e-5f)
            << cases[s].name;
}

} // namespace
} // namespace velloran
