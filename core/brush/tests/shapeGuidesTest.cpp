/*
 * Runs the guide-shaping job over 100 guides on a unit sphere and checks it position by position.
 * One fixture builds the guides, the targets and a shuffled order, and its shape call packs
 * pointers to them into a job and returns one result for each position. The tests compare those
 * results with a lone shapeGuide call, with runs cut into small chunks, with eight concurrent
 * runs, and with the sphere's surface. The fixture is const once built, which is what lets several
 * threads share it.
 */
#include "brush/shapeGuides.h"

#include "brush/BrushToolSettings.h"
#include "brush/DabSphere.h"
#include "brushFixtures.h"
#include "guides/GuideHierarchy.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <numeric>

namespace velloran {
namespace {

// 100 guides of 8 points standing on the unit sphere's upper half, every other one at half
// weight, listed in reverse through the order.
struct ManyGuides {
    std::shared_ptr<const ScalpMesh> sphere = brushtest::unitSphere();
    GuideHierarchy hierarchy;
    std::vector<BrushTarget> targets;
    std::vector<std::size_t> order;

    ManyGuides() {
        const uint32_t group = hierarchy.addGroup("primary", 0);
        for (int g = 0; g < 100; ++g) {
            // Steps of 0.0628 radians make 100 guides cover 6.28, one turn about the y axis.
            const float a = 0.0628f * static_cast<float>(g);
            const Vec3f root =
                sphere->closestPoint({std::cos(a), 0.6f, std::sin(a)}, 10.0f).position;
            std::vector<Vec3f> points;
            for (int i = 0; i < 8; ++i)
                points.push_back(root * (1.0f + 0.05f * static_cast<float>(i)) +
                                 Vec3f{0.01f * static_cast<float>(i * i), 0, 0});
            const uint64_t id = hierarchy.addGuide(group, std::move(points), TubeSpec{});
            targets.push_back({id, g % 2 == 0 ? 1.0f : 0.5f});
        }
        order.resize(targets.size());
        // Filling from the back gives order[0] = 99 and order[99] = 0, so a mix-up of position and
        // target index shows up in the results.
        std::iota(order.rbegin(), order.rend(), std::size_t{0});
    }

    std::vector<GuideShapeResult> shape(BrushMode mode, std::size_t grain, bool collide) const {
        DabSphere dab;
        dab.centre = {0, 1, 0};
        dab.radius = 1.2f;
        BrushParams params;
        params.mode = mode;
        params.collideOffset = 0.02f;
        // Sized before the job takes results.data(), as the workers write into existing slots and
        // a later resize would leave the pointer dangling.
        std::vector<GuideShapeResult> results(order.size());
        ShapeGuidesJob job;
        job.order = &order;
        job.hierarchy = &hierarchy;
        job.targets = &targets;
        job.sphere = &dab;
        job.scalp = sphere.get();
        job.params = &params;
        job.centre = dab.centre;
        job.step = {0.05f, -0.1f, 0.02f};
        job.collide = collide;
        job.results = results.data();
        shapeGuides(0, order.size(), job, grain);
        return results;
    }
};

void expectSameResults(const std::vector<GuideShapeResult>& a,
                       const std::vector<GuideShapeResult>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        // Exact equality, without a tolerance: the way the work is split must not change a single
        // bit.
        EXPECT_EQ(a[k].points, b[k].points) << "position " << k;
        EXPECT_EQ(a[k].erase, b[k].erase);
        EXPECT_EQ(a[k].tubeChanged, b[k].tubeChanged);
    }
}

TEST(shapeGuides, EachPositionGetsItsTargetsDab) {
    const ManyGuides many;
    // A grain of 1000 exceeds the 100 positions, so the work is not split.
    const auto results = many.shape(BrushMode::comb, 1000, false);
    std::size_t moved = 0;
    for (std::size_t k = 0; k < results.size(); ++k) {
        // Results are indexed by position, not by target: position 0 belongs to target 99, at
        // weight 0.5.
        const BrushTarget& target = many.targets[many.order[k]];
        DabSphere dab;
        dab.centre = {0, 1, 0};
        dab.radius = 1.2f;
        const GuideShapeResult alone =
            shapeGuide(*many.hierarchy.guide(target.id), many.sphere.get(), BrushParams{},
                       {&dab, target.weight}, dab.centre, {0.05f, -0.1f, 0.02f});
        EXPECT_EQ(results[k].points, alone.points) << "position " << k;
        moved += results[k].points.empty() ? 0 : 1;
    }
    // An unmoved guide gives empty points, and two empty lists compare equal, so some guides must
    // really have moved.
    EXPECT_GT(moved, 10u);
}

TEST(ConcurrentShapeGuides, ChunkedResultsEqualTheInlineRun) {
    const ManyGuides many;
    for (const BrushMode mode : {BrushMode::comb, BrushMode::noise, BrushMode::slide}) {
        SCOPED_TRACE(brushModeName(mode));
        for (const bool collide : {false, true}) {
            const auto inline_ = many.shape(mode, 1000, collide);
            expectSameResults(inline_, many.shape(mode, 8, collide));
            // A captureless lambda below converts to the plain function pointer and gets this
            // closure through its void pointer.
            auto runEight = [&] { expectSameResults(inline_, many.shape(mode, 1, collide)); };
            runWithThreads(
                8, [](void* ctx) { (*static_cast<decltype(runEight)*>(ctx))(); }, &runEight);
        }
    }
}

TEST(shapeGuides, CollideKeepsCombedGuidesOffTheScalp) {
    const ManyGuides many;
    const auto results = many.shape(BrushMode::comb, 8, true);
    // Point 0 is the root, which sits on the surface, so the check starts at 1. The 0.01 leaves
    // room for the mesh's flat faces, which cut inside the sphere.
    for (std::size_t k = 0; k < results.size(); ++k)
        for (std::size_t i = 1; i < results[k].points.size(); ++i)
            EXPECT_GT(length(results[k].points[i]), 1.0f - 0.01f) << k << " point " << i;
}

} // namespace
} // namespace velloran
