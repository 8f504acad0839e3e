/*
 * Runs the Braid operator on straight guides along z, where the path is simple enough to predict
 * results. The tests follow a strand from choosing a braid by the distance of its root, through
 * its tip in the tail, to its place in a cornrow. The helpers make a node without strays and
 * evaluate it with strands as the first input and guides as the second; tests then set the
 * parameters they depend on.
 */
#include "braidFixtures.h"
#include "graph/EvalContext.h"
#include "operatorFixtures.h"
#include "operators/braid/BraidPath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

std::shared_ptr<const StrandSet> braid(Operator& op, std::shared_ptr<const StrandSet> strands,
                                       std::shared_ptr<const GuideSet> guides) {
    EvalContext context;
    return sharedInput<StrandSet>(
        op.evaluate(context, {PortValue{std::move(strands)}, PortValue{std::move(guides)}}));
}

// With strays at 0 no strand is left loose on purpose, so what a strand does depends on its
// position.
std::unique_ptr<Operator> braidNode() {
    auto op = optest::makeOperator("Braid");
    op->params().set("strays", 0.0);
    return op;
}

TEST(braidRegionStrand, JoinsTheNearestBraidWithinTheRegion) {
    const auto one = braidtest::guideSet({braidtest::straightGuide(1, {0, 0, 0}, {0, 0, 1}, 10)});
    // Exactly the region away joins; just beyond keeps what it came with.
    auto strands = braidtest::risingStrands({{0.25f, 0, 0}, {0.2501f, 0, 0}});
    // Gives the second strand an id that no braid here would assign, so that keeping it can be
    // told from writing a new one.
    strands->addStrandChannel("braidId", -1.0f)[1] = 37.0f;
    const auto op = braidNode();
    const auto out = braid(*op, strands, one);
    EXPECT_EQ(*out->strandChannel("braidId"), (std::vector<float>{4194304.0f, 37.0f}));
    // A strand outside the region keeps its points as well as its id.
    EXPECT_TRUE(optest::samePoints(*out, *strands, 1));

    // A tie goes to the later braid.
    const auto two = braidtest::guideSet({braidtest::straightGuide(1, {-0.1f, 0, 0}, {0, 0, 1}, 4),
                                          braidtest::straightGuide(2, {0.1f, 0, 0}, {0, 0, 1}, 4)});
    // The root is 0.1 from both braids, and the id 1 is that of the second one.
    EXPECT_EQ(*braid(*op, braidtest::risingStrands({{0, 0, 0}}), two)->strandChannel("braidId"),
              std::vector<float>{1.0f});

    // strays 1 leaves every strand loose.
    op->params().set("strays", 1.0);
    const auto loose = braidtest::risingStrands({{0, 0, 0}, {0.1f, 0, 0}});
    const auto none = braid(*op, loose, one);
    // These strands came without a braidId channel, so the loose ones get -1, unlike the strand
    // above that kept its own value.
    EXPECT_EQ(*none->strandChannel("braidId"), (std::vector<float>{-1.0f, -1.0f}));
    for (uint64_t i = 0; i < 2; ++i)
        EXPECT_TRUE(optest::samePoints(*none, *loose, i)) << i;
}

TEST(braidRegionStrand, LetsTheTipGoIntoTheTailsFan) {
    const Guide guide = braidtest::straightGuide(1, {0, 0, 0}, {0, 0, 2}, 10);
    const auto guides = braidtest::guideSet({guide});
    std::vector<Vec3f> roots;
    // The roots stay within about 0.11 of the guide's root, well inside the region, so all twelve
    // join.
    for (int k = 0; k < 12; ++k)
        roots.push_back({0.01f * static_cast<float>(k), 0.005f * static_cast<float>(k % 3), 0});
    const auto strands = braidtest::risingStrands(roots, 1.0f, 7);
    // At the tip the lobes have let go: the strand sits 0.9 braid widths (the width profile's
    // end value times width) from the path's end, plus the fuzz.
    const float tipWidth = 0.55f * 0.12f;
    for (const double fuzz : {0.0, 0.01}) {
        const auto op = braidNode();
        op->params().set("tail", 0.9);
        op->params().set("fuzz", fuzz);
        const auto out = braid(*op, strands, guides);
        for (uint64_t i = 0; i < out->strandCount(); ++i) {
            const Vec3f tip = out->strandPoints(i)[6];
            // The strands are 1 long but the path is 2, and the tip still ends level with the
            // path's end.
            EXPECT_NEAR(tip.z, 2.0f, 1e-5f) << i;
            const float off = std::hypot(tip.x, tip.y);
            // The tip should lie 0.9 * 0.066 = 0.0594 from the path. Fuzz may shift that by no
            // more than its own amount, so at fuzz 0 only rounding is left.
            EXPECT_LE(std::fabs(off - 0.9f * tipWidth), static_cast<float>(fuzz) + 1e-5f)
                << i << ", fuzz " << fuzz;
            EXPECT_EQ(out->strandPoints(i)[0], strands->strandPoints(i)[0]) << i;
        }
    }
}

TEST(braidRegionStrand, KeepsACornrowAboveItsPathWithEveryPointButTheRootOnTheBraid) {
    const Guide guide = braidtest::straightGuide(1, {0, 0, 0}, {0, 0, 2}, 10);
    // Built here for its frames alone, whose normal tells which side counts as above.
    const auto path = buildBraidPath(guide, nullptr, Ramp(1.0f));
    std::vector<Vec3f> roots;
    for (int k = 0; k < 30; ++k)
        roots.push_back({0.003f * static_cast<float>(k), 0, 0});
    const auto strands = braidtest::risingStrands(roots, 1.0f, 12);
    const auto op = braidNode();
    // Gather 0 leaves no stretch near the root where strands are still closing in, so the checks
    // can start at point 1.
    op->params().set("style", std::string("cornrow"));
    op->params().set("gather", 0.0);
    op->params().set("tail", 0.5);
    op->params().set("fuzz", 0.0);
    const auto out = braid(*op, strands, braidtest::guideSet({guide}));
    for (uint64_t i = 0; i < out->strandCount(); ++i) {
        EXPECT_EQ(out->strandChannel("braidFlat")->at(i), 1.0f);
        const Vec3f* p = out->strandPoints(i);
        // The root stays where it grew, which is why the loop below leaves it out.
        EXPECT_EQ(p[0], strands->strandPoints(i)[0]);
        for (uint64_t j = 1; j < 12; ++j) {
            // The straight path's frames all share one normal; the point sits in the plane
            // across the path at its share of the length.
            const float q = static_cast<float>(j) / 11.0f;
            // The 12 points share the path's length of 2 evenly: point 1 is at z = 0.18 and point
            // 11 at 2.
            EXPECT_NEAR(p[j].z, 2.0f * q, 1e-5f) << i << ", " << j;
            // Taking away the path point at the same height leaves the offset across the path,
            // whose part along the normal must not be negative.
            EXPECT_GE(dot(p[j] - Vec3f{0, 0, p[j].z}, path->frames[0].normal), -1e-6f)
                << i << ", " << j;
        }
    }
}

} // namespace
} // namespace velloran
