/*
 * Starts GuideSolver on small grooms and reads what start fills in impl(): per-guide and per-point
 * tables, segment and root frames, the rest scalp and the gravity stored for each root. The main
 * groom mixes a bent guide, a lone point, an empty guide and a guide off the scalp, and is started
 * with and without a scalp. Later tests cover a scalp posed away from its rest points and bitwise
 * equal results at different thread counts.
 */
#include "simulation/GuideSolver.h"

#include "operators/tests/operatorFixtures.h"
#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/tests/solverFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using simtest::expectNear;
using simtest::flatScalp;
using simtest::guidesThrough;
using simtest::inputsOf;

TEST(GuideSolver, IsNotStartedUntilStart) {
    GuideSolver solver;
    EXPECT_FALSE(solver.started());
    EXPECT_EQ(solver.frame(), 0);
    EXPECT_EQ(solver.impl().fps, 24.0);
    // Before start not even the empty set counts as simulated; after a start without guides the
    // same call gives true.
    EXPECT_FALSE(solver.simulates(GuideSet{}));
}

TEST(GuideSolver, StartsWithoutGuides) {
    for (const bool nullGuides : {true, false}) {
        GuideSolver solver;
        SimInputs inputs = inputsOf(nullGuides ? nullptr : std::make_shared<GuideSet>());
        // The frame rate of 0 given here is replaced by 24, as checked below.
        solver.start(SimSettings{}, 0.0, 12, inputs);
        EXPECT_TRUE(solver.started());
        EXPECT_EQ(solver.frame(), 12);
        const GuideSolver::Impl& s = solver.impl();
        EXPECT_EQ(s.fps, 24.0);
        // The offsets hold one entry more than there are guides, so without guides a single 0
        // remains.
        EXPECT_EQ(s.guideOffsets, std::vector<uint64_t>{0});
        EXPECT_TRUE(s.positions.empty());
        EXPECT_EQ(s.maxGuideLength, 0.0f);
        EXPECT_TRUE(solver.simulates(GuideSet{}));
    }
}

// Guides of 3, 1, 0 and 2 points; the first two rooted on the flat scalp.
std::shared_ptr<GuideSet> mixedGuides() {
    auto guides = guidesThrough({{{0.25f, 0, 0.25f}, {0.25f, 1, 0.25f}, {0.25f, 1, 1.25f}},
                                 {{0.5f, 0, 0.5f}},
                                 {},
                                 {{2, 0, 0}, {2, 0, 3}}});
    // Guides 0 and 1 get a place on the scalp's two triangles; guides 2 and 3 keep the roots from
    // guidesThrough, which the solver treats as off the scalp and gives the corner -1.
    guides->guides[0].root = {0, 0.25f, 0.25f};
    guides->guides[1].root = {1, 0.5f, 0.0f};
    return guides;
}

TEST(GuideSolver, StartBuildsTheStateFromTheInputs) {
    for (const bool withScalp : {true, false}) {
        SCOPED_TRACE(withScalp ? "with scalp" : "without scalp");
        const auto guides = mixedGuides();
        const auto scalp = flatScalp();
        SimSettings settings;
        settings.rain = 0.5f;
        GuideSolver solver;
        solver.start(settings, 30.0, 5, inputsOf(guides, withScalp ? scalp : nullptr));
        const GuideSolver::Impl& s = solver.impl();
        EXPECT_EQ(s.fps, 30.0);
        EXPECT_EQ(s.frame, 5);
        EXPECT_EQ(s.guideIds, (std::vector<uint64_t>{10, 11, 12, 13}));
        // Guide 2 is empty, so its range starts and ends at 4 and no entry of pointGuide names it;
        // guide 3 owns points 4 and 5.
        EXPECT_EQ(s.guideOffsets, (std::vector<uint64_t>{0, 3, 4, 4, 6}));
        EXPECT_EQ(s.pointGuide, (std::vector<uint32_t>{0, 0, 0, 1, 3, 3}));
        EXPECT_EQ(s.rootLocations[1], guides->guides[1].root);
        // The longest edges: triangle 0 from its corner 1, triangle 1 from its corner 0.
        EXPECT_EQ(s.rootCorners, withScalp ? (std::vector<int32_t>{1, 0, -1, -1})
                                           : (std::vector<int32_t>{-1, -1, -1, -1}));
        EXPECT_EQ(s.positions[2], guides->guides[0].points[2]);
        EXPECT_EQ(s.positions[5], guides->guides[3].points[1]);
        EXPECT_EQ(s.velocities, std::vector<Vec3f>(6));
        EXPECT_EQ(s.wetness, std::vector<float>(6, 0.0f));
        // Lengths are summed along the segments: 1 + 1 = 2 for the bent guide, though its ends are
        // only sqrt(2) apart. A guide without segments has length 0.
        EXPECT_EQ(s.guideLengths, (std::vector<float>{2.0f, 0.0f, 0.0f, 3.0f}));
        EXPECT_EQ(s.maxGuideLength, 3.0f);
        // The default profile: 1 at the root, 0 from 0.2 on.
        EXPECT_EQ(s.rootProfile, (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f}));
        EXPECT_EQ(s.profileRootFactor[0], 1.0f);
        EXPECT_EQ(s.profileRootFactor[1], 0.0f);
        // Each segment's frame points its z axis along the segment.
        for (const auto& [point, from, to] :
             std::vector<std::tuple<int, Vec3f, Vec3f>>{{1, {0.25f, 0, 0.25f}, {0.25f, 1, 0.25f}},
                                                        {2, {0.25f, 1, 0.25f}, {0.25f, 1, 1.25f}},
                                                        {5, {2, 0, 0}, {2, 0, 3}}})
            expectNear(rotate(s.pointFrames[point], {0, 0, 1}), normalized(to - from), 1e-6f);
        // The root frame's y axis: the scalp normal on the scalp, else the first segment.
        const SolverRootFrame& root3 = s.previousRest.rootFrames[3];
        // Guide 3 lies off the scalp, so its y axis follows its first segment, from (2, 0, 0) to
        // (2, 0, 3), and becomes +z.
        expectNear(rotate(root3.rotation, {0, 1, 0}), {0, 0, 1}, 1e-6f);
        EXPECT_EQ(root3.position, (Vec3f{2, 0, 0}));
        // Guide 1 has no segment to follow. Without a scalp its y axis is still +y, the same as
        // the scalp normal gives.
        const SolverRootFrame& root1 = s.previousRest.rootFrames[1];
        expectNear(rotate(root1.rotation, {0, 1, 0}), {0, 1, 0}, 1e-6f);
        if (withScalp) {
            // The x axis lies on the reference edge, from (0,0,1) toward (1,0,0).
            expectNear(rotate(s.previousRest.rootFrames[0].rotation, {1, 0, 0}),
                       normalized(Vec3f{1, 0, -1}), 1e-6f);
            expectNear(root1.position, {0.5f, 0, 0.5f}, 1e-6f);
            // A scalp without separate rest points serves as its own rest scalp, shared by
            // pointer, and the hash stays 0.
            EXPECT_EQ(s.restScalp, scalp);
            EXPECT_EQ(s.restScalpHash, 0u);
            EXPECT_EQ(s.hasRestRootFrame, (std::vector<uint8_t>{1, 1, 0, 0}));
            expectNear(s.restRootFrames[0].rotation, s.previousRest.rootFrames[0].rotation, 1e-7f);
        } else {
            EXPECT_EQ(s.restScalp, nullptr);
            EXPECT_TRUE(s.hasRestRootFrame.empty());
        }
        // The start frame's gravity seen from each root.
        ASSERT_EQ(s.restGravity.size(), 4u);
        // restGravity is held in each root's own axes, so turning it by the root's rotation must
        // give back the world's -980 along y, also for the guide without points.
        for (std::size_t j = 0; j < 4; ++j)
            expectNear(rotate(s.previousRest.rootFrames[j].rotation, s.restGravity[j]),
                       {0, -980.0f, 0}, 1e-3f);
        EXPECT_TRUE(solver.simulates(*guides));
        // Both point counts and ids have to match: a guide cut from 2 points to 1 is not the
        // simulated one, nor is one renumbered from 10 to 99.
        GuideSet other = *guides;
        other.guides[3].points.pop_back();
        EXPECT_FALSE(solver.simulates(other));
        other = *guides;
        other.guides[0].id = 99;
        EXPECT_FALSE(solver.simulates(other));
    }
}

TEST(GuideSolver, StartWithoutGroomedGravityOrWetness) {
    SimSettings settings;
    settings.groomedUnderGravity = false;
    GuideSolver solver;
    solver.start(settings, 24.0, 1, inputsOf(mixedGuides()));
    // Arrays that the settings do not call for stay empty instead of being filled with zeros.
    EXPECT_TRUE(solver.impl().restGravity.empty());
    EXPECT_TRUE(solver.impl().wetness.empty());
}

TEST(GuideSolver, StartBuildsTheRestScalpFromRestPoints) {
    // The posed scalp sits at y = 1 while its rest points stay at y = 0, so the height of a root
    // frame tells which pose it came from.
    auto posed = std::make_shared<ScalpMesh>(
        flatScalp()->withPoints({{0, 1, 0}, {0, 1, 1}, {1, 1, 0}, {1, 1, 1}}));
    posed->setRestPoints(flatScalp()->points());
    auto guides = mixedGuides();
    GuideSolver solver;
    solver.start(SimSettings{}, 24.0, 1, inputsOf(guides, posed));
    const GuideSolver::Impl& s = solver.impl();
    ASSERT_NE(s.restScalp, nullptr);
    // The rest scalp is now a mesh of its own, built at the rest points and marked with their
    // content key.
    EXPECT_NE(s.restScalp, posed);
    EXPECT_EQ(s.restScalp->points(), flatScalp()->points());
    EXPECT_EQ(s.restScalpHash, posed->restContentKey());
    expectNear(s.restRootFrames[1].position, {0.5f, 0, 0.5f}, 1e-6f);
    expectNear(s.previousRest.rootFrames[1].position, {0.5f, 1, 0.5f}, 1e-6f);
}

// Many guides of mixed shapes, so that parallel loops split.
TEST(ConcurrentGuideSolver, StartIsTheSameAtAnyThreadCount) {
    const auto guides = simtest::manyGuides();
    GuideSolver one;
    GuideSolver all;
    {
        optest::ThreadCountScope threads(1);
        one.start(SimSettings{}, 24.0, 1, inputsOf(guides));
    }
    {
        optest::ThreadCountScope threads(0);
        all.start(SimSettings{}, 24.0, 1, inputsOf(guides));
    }
    const GuideSolver::Impl& a = one.impl();
    const GuideSolver::Impl& b = all.impl();
    const auto same = [](const auto& x, const auto& y) { return simtest::sameBits(x, y); };
    EXPECT_TRUE(same(a.pointFrames, b.pointFrames));
    EXPECT_TRUE(same(a.previousRest.rootFrames, b.previousRest.rootFrames));
    EXPECT_TRUE(same(a.previousRest.localPoints, b.previousRest.localPoints));
    EXPECT_TRUE(same(a.previousRest.restLengths, b.previousRest.restLengths));
    EXPECT_TRUE(same(a.previousRest.restRotations, b.previousRest.restRotations));
    EXPECT_TRUE(same(a.previousRest.inverseLengthTerms, b.previousRest.inverseLengthTerms));
    EXPECT_TRUE(same(a.restGravity, b.restGravity));
    EXPECT_TRUE(same(a.profileRootFactor, b.profileRootFactor));
}

} // namespace
} // namespace velloran
