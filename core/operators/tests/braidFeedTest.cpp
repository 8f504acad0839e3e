#include "braidFixtures.h"
#include "graph/EvalContext.h"
#include "operatorFixtures.h"
#include "operators/braid/BraidPath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

std::shared_ptr<const StrandSet> feed(Operator& op, std::shared_ptr<const StrandSet> strands,
                                      std::shared_ptr<const GuideSet> guides) {
    EvalContext context;
    return sharedInput<StrandSet>(
        op.evaluate(context, {PortValue{std::move(strands)}, PortValue{std::move(guides)}}));
}

std::unique_ptr<Operator> feedNode() {
    auto op = optest::makeOperator("Braid");
    op->params().set("strays", 0.0);
    op->params().set("feed", true);
    return op;
}

// A braid lying along x, 2 long, over 64 path points.
const Guide lying = braidtest::straightGuide(1, {0, 0, 0}, {2, 0, 0}, 16);

TEST(braidFeed, PicksStrandsUpAlongThePathUpToFeedUntil) {
    const auto strands = braidtest::risingStrands({{0.05f, 0.05f, 0}, {1.0f, 0.05f, 0}});
    const auto op = feedNode();
    EXPECT_EQ(*feed(*op, strands, braidtest::guideSet({lying}))->strandChannel("braidId"),
              (std::vector<float>{0.0f, 0.0f}));
    op->params().set("feedUntil", 0.0);
    const auto rootOnly = feed(*op, strands, braidtest::guideSet({lying}));
    EXPECT_EQ(*rootOnly->strandChannel("braidId"), (std::vector<float>{0.0f, -1.0f}));
    EXPECT_TRUE(optest::samePoints(*rootOnly, *strands, 1));
}

TEST(braidFeed, JoinsARootNearerThanAnyFeedPointAndAFeedPointOnATie) {
    // Braid 1 runs down y through (0.1, 0, 0) at its first feed point; braid 0's root mirrors
    // that point through the origin, so a strand at the origin is as near one as the other.
    const Guide across =
        braidtest::straightGuide(2, {0.1f, 2.0f / 63.0f, 0}, {0.1f, 2.0f / 63.0f - 2.0f, 0}, 2);
    const Vec3f feedPoint = buildBraidPath(across, nullptr, Ramp(1.0f))->points[1];
    const Vec3f mirror = Vec3f{0, 0, 0} - feedPoint;
    const Guide away = braidtest::straightGuide(1, mirror, mirror + Vec3f{-2, 0, 0}, 2);
    const auto guides = braidtest::guideSet({away, across});
    const auto strands = braidtest::risingStrands({{0, 0, 0}, {-0.01f, 0, 0}});
    const auto op = feedNode();
    EXPECT_EQ(*feed(*op, strands, guides)->strandChannel("braidId"),
              (std::vector<float>{1.0f, 0.0f}));
}

TEST(braidFeed, EndsTheStrandsOverTheTailOrCarriesThemOnPastThePath) {
    std::vector<Vec3f> roots;
    for (int k = 0; k < 10; ++k)
        roots.push_back({0.1f * static_cast<float>(k + 1), 0.05f, 0});
    const auto strands = braidtest::risingStrands(roots, 4.0f, 9);
    const auto guides = braidtest::guideSet({lying});
    const auto op = feedNode();
    op->params().set("tail", 0.5);
    const auto ended = feed(*op, strands, guides);
    float lowest = 2.0f;
    for (uint64_t i = 0; i < ended->strandCount(); ++i) {
        const float end = ended->strandPoints(i)[8].x;
        EXPECT_GE(end, 1.5f - 1e-5f) << i;
        EXPECT_LE(end, 2.0f + 1e-5f) << i;
        lowest = std::min(lowest, end);
    }
    EXPECT_LT(lowest, 1.95f) << "the ends are staggered";

    op->params().set("endAtPath", false);
    op->params().set("fuzz", 0.0);
    const auto hanging = feed(*op, strands, guides);
    const float seg = 2.0f / 63.0f;
    for (uint64_t i = 0; i < hanging->strandCount(); ++i) {
        const Vec3f* p = hanging->strandPoints(i);
        // Joined at its nearest path point, it runs its whole length on from there.
        const float joined = std::round(roots[i].x / seg) * seg;
        EXPECT_NEAR(p[8].x, joined + 4.0f, 1e-4f) << i;
        // Past the end, straight on along the last direction with the lobes let go.
        EXPECT_NEAR(p[8].y, p[7].y, 1e-6f) << i;
        EXPECT_NEAR(p[8].z, p[7].z, 1e-6f) << i;
    }
}

} // namespace
} // namespace velloran
