/*
 * Runs the repel phase, which pushes points of different guides apart when they are closer than
 * the repulsion radius. Repelled starts a solver on given points and keeps the grid and
 * displacement buffer that the phase fills. The tests compare positions and velocities before and
 * after a single run. They cover the size and cap of the push, cases that must stay still, pinned
 * points and thread counts.
 */
#include "simulation/repel.h"

#include "operators/tests/operatorFixtures.h"
#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/tests/solverFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

using simtest::expectNear;
using simtest::guidesThrough;

constexpr float radius = 0.2f;

// A started solver on these guides with repulsion factor `factor` and radius 0.2.
struct Repelled {
    GuideSolver solver;
    StepConstants step;
    RepulsionGrid grid;
    std::vector<Vec3f> displacements;

    Repelled(const std::vector<std::vector<Vec3f>>& points, float factor) {
        SimSettings settings;
        settings.repulsionRadius = radius;
        solver.start(settings, 24.0, 1, simtest::inputsOf(guidesThrough(points)));
        step = makeStepConstants(settings, 24.0, solver.impl().maxGuideLength, false, nullptr);
        // Replaces the factor derived from the settings, so that the expected push can be worked
        // out from the test's own number.
        step.repulsionFactor = factor;
    }
    GuideSolver::Impl& state() { return solver.impl(); }
    void run() { repel(solver.impl(), step, grid, displacements); }
};

TEST(repel, PushesParallelGuidesApartByHalfTheOverlap) {
    const float d = 0.1f;
    const float f = 0.5f;
    Repelled r({simtest::straightUp({0, 0, 0}, 3, 0.5f), simtest::straightUp({d, 0, 0}, 3, 0.5f)},
               f);
    const std::vector<Vec3f> start = r.state().positions;
    r.run();
    // The overlap is 0.2 - 0.1 = 0.1. Each side takes half of it, scaled by the factor 0.5, which
    // gives 0.025. Points of one guide are 0.5 apart, so just the pairs at equal height are within
    // the radius.
    const float push = (radius - d) * 0.5f * f;
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // The roots overlap as much as the other points but must not move.
        const float expected = k == 0 ? 0.0f : push;
        expectNear(r.state().positions[k], start[k] - Vec3f{expected, 0, 0}, 1e-6f);
        expectNear(r.state().positions[3 + k], start[3 + k] + Vec3f{expected, 0, 0}, 1e-6f);
        expectNear(r.state().velocities[3 + k], Vec3f{expected / r.step.dt, 0, 0}, 1e-3f);
    }
}

TEST(repel, NeverPushesFurtherThanHalfTheRadius) {
    // Three points crowd the first guide's tip from the same side. Their pushes add up to roughly
    // 0.23, well over half the radius, so the sum has to be cut to 0.1.
    Repelled r({{{0, 0, 0}, {0, 0.5f, 0}},
                {{0.01f, 1, 0}, {0.01f, 0.5f, 0}, {0.01f, 0.49f, 0}, {0.01f, 0.51f, 0}}},
               1.0f);
    const Vec3f before = r.state().positions[1];
    r.run();
    EXPECT_NEAR(length(r.state().positions[1] - before), radius * 0.5f, 1e-6f);
}

struct StillCase {
    const char* name;
    std::vector<std::vector<Vec3f>> guides;
    float factor;
};

TEST(repel, LeavesPointsThatMayNotRepel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The curled guide has points 0.05 apart, well inside the radius, but they share a guide.
    // Coincident points give no direction to push in. In the last two cases the tips at x = 0 and
    // x = 0.05 would repel, so their rest shows that one bad coordinate stops the whole phase.
    const StillCase cases[] = {
        {"a curled guide does not repel itself",
         {{{0, 0, 0}, {0, 0.1f, 0}, {0.05f, 0.1f, 0}, {0.05f, 0.05f, 0}}},
         1.0f},
        {"coincident points do not repel", {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}}, 1.0f},
        {"repulsion 0 skips the phase", {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0.05f, 1, 0}}}, 0.0f},
        {"a NaN coordinate skips the phase",
         {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0.05f, 1, 0}, {nan, 2, 0}}},
         1.0f},
        {"a cell beyond 2^62 skips the phase",
         {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0.05f, 1, 0}, {1e30f, 2, 0}}},
         1.0f},
    };
    for (const StillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Repelled r(c.guides, c.factor);
        const std::vector<Vec3f> before = r.state().positions;
        r.run();
        // A NaN never equals itself, so the positions are compared as bits.
        EXPECT_TRUE(simtest::sameBits(before.data(), r.state().positions.data(),
                                      before.size() * sizeof(Vec3f)));
        // Velocities start at zero, and a phase that moves nothing must not leave a trace in them
        // either.
        for (const Vec3f& v : r.state().velocities)
            EXPECT_EQ(v, Vec3f{});
    }
}

TEST(repel, PinnedPointsStayButStillRepel) {
    Repelled r({{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0.1f, 1, 0}}}, 1.0f);
    GuideSolver::Impl& s = r.state();
    s.usePointParams = true;
    // The entries follow the flat point order, so the 0 pins the tip of the first guide.
    s.pointParams.activeInverseMass = {1.0f, 0.0f, 1.0f, 1.0f};
    r.run();
    EXPECT_EQ(s.positions[1], (Vec3f{0, 1, 0}));
    // The free tip still gets just its own half of the overlap, (0.2 - 0.1) / 2 = 0.05. The half
    // that the pinned point cannot take is not passed on to it.
    EXPECT_NEAR(s.positions[3].x, 0.1f + 0.05f, 1e-6f);
}

TEST(ConcurrentRepel, IsTheSameAtAnyThreadCount) {
    const auto guides = simtest::manyGuides();
    std::vector<Vec3f> results[2];
    std::vector<Vec3f> start;
    for (const std::size_t threads : {1u, 0u}) {
        optest::ThreadCountScope scope(threads);
        SimSettings settings;
        settings.repulsionRadius = 0.05f;
        GuideSolver solver;
        solver.start(settings, 24.0, 1, simtest::inputsOf(guides));
        start = solver.impl().positions;
        StepConstants step = makeStepConstants(settings, 24.0, 1.0f, false, nullptr);
        step.repulsionFactor = 0.5f;
        // The grid and buffer are new for each run, so nothing carries over from one thread count
        // to the next.
        RepulsionGrid grid;
        std::vector<Vec3f> displacements;
        repel(solver.impl(), step, grid, displacements);
        results[threads == 1 ? 0 : 1] = solver.impl().positions;
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    // Equal results prove little if no point moved, so a change from the start is required too.
    EXPECT_NE(results[0], start);
    EXPECT_TRUE(
        simtest::sameBits(results[0].data(), results[1].data(), results[0].size() * sizeof(Vec3f)));
}

} // namespace
} // namespace velloran
