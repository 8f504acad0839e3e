/*
 * Checks how blendSeam bends the strands of one set toward the shape of nearby strands in another.
 * Strands are built from a root and steps, so the expected points follow from a share and a target
 * shape. The tests cover how the share falls with distance, which strands may move or serve as
 * targets, and that the result goes into the output's points alone.
 */
#include "operators/blendSeam.h"

#include "operatorFixtures.h"
#include "strands/Polyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velloran {
namespace {

// Each step is relative to the point before it, so n steps give n + 1 points.
std::shared_ptr<StrandSet> strandFrom(Vec3f root, const std::vector<Vec3f>& steps) {
    auto strands = std::make_shared<StrandSet>();
    std::vector<Vec3f> points{root};
    for (const Vec3f& s : steps)
        points.push_back(points.back() + s);
    strands->addStrand(1, points, {}, {});
    return strands;
}

// x's strand 0 after the seam against y.
std::vector<Vec3f> bentPoints(const StrandSet& x, const StrandSet& y, float blend, float match) {
    // The output starts as a copy of x, and the last argument of blendSeam names the output strand
    // that x's strand 0 is written to.
    StrandSet out(x);
    blendSeam(x, y, blend, match, out, 0);
    return {out.strandPoints(0), out.strandPoints(0) + out.strandPointCount(0)};
}

TEST(BlendSeam, AStrandOnTheOnlyCandidatesRootMovesByItsShareTowardTheLaidOnShape) {
    const auto x = strandFrom({0, 0, 0}, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
    const auto y = strandFrom({0.5f, 0, 0}, {{1, 1, 0}, {1, 1, 0}});
    // y has three points and the moved strands four, so its shape is resampled to four before
    // points are compared one to one.
    std::vector<Vec3f> yShape(4);
    resamplePolylineInto(y->strandPoints(0), 3, yShape.data(), 4, 1.0f);
    struct Case {
        const char* what;
        Vec3f xRoot;
        float blend;
        float match;
        // Half of blend away, smoothstep(0.5) is 0.5, so with match 1 the share is 0.5 * 0.5 =
        // 0.25. Even on the root it reaches no more than 0.5.
        float share;
    };
    // share = match / 2 x smoothstep(1 - d / blend)
    const Case cases[] = {
        {"on the root, match 1", {0.5f, 0, 0}, 1.0f, 1.0f, 0.5f},
        {"on the root, match 0.5", {0.5f, 0, 0}, 1.0f, 0.5f, 0.25f},
        {"half of blend away", {0, 0, 0}, 1.0f, 1.0f, 0.25f},
        {"at blend", {-0.5f, 0, 0}, 1.0f, 1.0f, 0.0f},
        {"beyond blend", {-2.0f, 0, 0}, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const auto moved = strandFrom(c.xRoot, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
        const std::vector<Vec3f> bent = bentPoints(*moved, *y, c.blend, c.match);
        EXPECT_EQ(bent[0], c.xRoot) << c.what << ": roots never move";
        for (std::size_t k = 1; k < 4; ++k) {
            const Vec3f own = moved->strandPoints(0)[k];
            // Laid on means shifted, not turned: y's shape is moved so that its root meets x's
            // root.
            const Vec3f target = yShape[k] - yShape[0] + c.xRoot;
            const Vec3f expected = own + (target - own) * c.share;
            EXPECT_NEAR(bent[k].x, expected.x, 1e-5f) << c.what << " point " << k;
            EXPECT_NEAR(bent[k].y, expected.y, 1e-5f) << c.what << " point " << k;
        }
    }
}

TEST(BlendSeam, OnePointStrandsNeitherMoveNorServeAndHiddenPreviewsOnlyMove) {
    auto y = strandFrom({0, 0, 0}, {{1, 0, 0}});
    y->addStrand(2, {{0, 0, 0}}, {}, {});
    const auto single = std::make_shared<StrandSet>();
    single->addStrand(3, {{0, 0, 0}}, {}, {});
    EXPECT_EQ(bentPoints(*single, *y, 1.0f, 1.0f), (std::vector<Vec3f>{{0, 0, 0}}));

    // Now the one-point strand is the only candidate, and although the roots coincide the tip has
    // to stay.
    const auto x = strandFrom({0, 0, 0}, {{0, 1, 0}});
    const auto onlySingle = std::make_shared<StrandSet>();
    onlySingle->addStrand(4, {{0, 0, 0}}, {}, {});
    EXPECT_EQ(bentPoints(*x, *onlySingle, 1.0f, 1.0f)[1], (Vec3f{0, 1, 0}));

    auto hidden = strandFrom({0, 0, 0}, {{1, 0, 0}});
    hidden->addStrandChannel("_preview", 0.4f);
    EXPECT_EQ(bentPoints(*x, *hidden, 1.0f, 1.0f)[1], (Vec3f{0, 1, 0})) << "never serves";
    // With the roles swapped, the roots still coincide and the share is 0.5, so the tip goes
    // halfway from (1, 0, 0) to (0, 1, 0).
    const std::vector<Vec3f> hiddenBent = bentPoints(*hidden, *x, 1.0f, 1.0f);
    EXPECT_NEAR(hiddenBent[1].x, 0.5f, 1e-6f) << "but moves";
    EXPECT_NEAR(hiddenBent[1].y, 0.5f, 1e-6f);
}

TEST(BlendSeam, WritesOnlyTheOutputsPoints) {
    const auto x = optest::wavyStrands(3, 4);
    const auto y = optest::movedStrands(*x, {0, 1, 2}, {0.05f, 0.0f, 0.0f});
    const std::vector<Vec3f> before = x->points.get();
    StrandSet out(*x);
    blendSeam(*x, *y, 0.5f, 1.0f, out, 0);
    EXPECT_EQ(x->points.get(), before);
    EXPECT_NE(out.points.get(), before);
    EXPECT_EQ(out.ids.get().data(), x->ids.get().data()) << "ids stay shared";

    // y's three strands come first, so x's strands begin at 3, which is the offset passed to
    // blendSeam.
    StrandSet joined(*y);
    joined.append(*x);
    blendSeam(*x, *y, 0.5f, 1.0f, joined, 3);
    for (uint64_t i = 0; i < 3; ++i)
        EXPECT_TRUE(
            std::equal(out.strandPoints(i), out.strandPoints(i) + 4, joined.strandPoints(3 + i)))
            << "strand " << i << " written at its place in a larger set";
}

} // namespace
} // namespace velloran
