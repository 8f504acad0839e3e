/*
 * Checks the colliders that buildStepColliders derives from a started solver, the current inputs
 * and the step constants. Each test starts a solver on one short upright guide, usually changes
 * the collider inputs afterwards, and then builds. What the solver was started with therefore acts
 * as the earlier pose that the new inputs are compared with. The tests cover friction per
 * collider, the two scalp colliders and the detection of moving meshes.
 */
#include "simulation/StepColliders.h"

#include "mesh/ScalpMesh.h"
#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/tests/solverFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using simtest::flatScalp;

// Returns a new mesh object even for dy = 0, which gives a case with equal points but a different
// pointer.
std::shared_ptr<const ScalpMesh> lifted(const ScalpMesh& mesh, float dy) {
    std::vector<Vec3f> points = mesh.points();
    for (Vec3f& p : points)
        p.y += dy;
    return std::make_shared<const ScalpMesh>(mesh.withPoints(std::move(points)));
}

// A solver started at frame 1 and 24 frames per second, with its matching step constants. The
// solver must start first, because the constants need the longest guide length that it has by
// then.
struct Started {
    GuideSolver solver;
    StepConstants step;

    explicit Started(const SimSettings& settings, const SimInputs& inputs) {
        solver.start(settings, 24.0, 1, inputs);
        step = makeStepConstants(settings, 24.0, solver.impl().maxGuideLength, false, nullptr);
    }
};

TEST(StepColliders, FrictionOfEachColliderIsCappedOrTheSimulatesOwn) {
    SimSettings settings;
    settings.friction = 0.3f;
    SimInputs inputs =
        simtest::inputsOf(simtest::guidesThrough({simtest::straightUp({0.5f, 0, 0.5f}, 4, 0.3f)}));
    Started s(settings, inputs);
    inputs.colliders = {flatScalp(), flatScalp(), flatScalp(), flatScalp(), nullptr, flatScalp()};
    // Friction pairs with colliders by input index, before null meshes are dropped: 0.7 belongs to
    // the null entry and vanishes with it. 2.0 is capped at 1, and -1.0 falls back to the
    // simulation's own friction, as does the sixth collider.
    inputs.colliderFriction = {2.0f, 1.0f, 0.5f, -1.0f, 0.7f};
    const StepColliders colliders = buildStepColliders(s.solver.impl(), inputs, s.step);
    // The null mesh takes no slot; the last collider has no friction of its own.
    ASSERT_EQ(colliders.colliders.size(), 5u);
    const float own = s.step.frictionFactor;
    EXPECT_EQ(
        colliders.frictionFactors,
        (std::vector<float>{1.0f, 1.0f, stepFactor(0.5f, s.step.dt, 1.0f / 96.0f), own, own}));
    // The solver was started without colliders, so these have no earlier pose to move from.
    EXPECT_TRUE(colliders.moving.empty());
}

TEST(StepColliders, ScalpCollidersFollowCollideScalpAndTheRestScalp) {
    // The scalp stands 0.2 above its own rest points, so its posed and rest shapes differ.
    auto posed = std::make_shared<ScalpMesh>(*lifted(*flatScalp(), 0.2f));
    posed->setRestPoints(flatScalp()->points());
    const std::shared_ptr<const ScalpMesh> scalp = posed;
    const SimInputs inputs = simtest::inputsOf(
        simtest::guidesThrough({simtest::straightUp({0.5f, 0, 0.5f}, 4, 0.3f)}), scalp);
    for (const bool collide : {true, false}) {
        SimSettings settings;
        settings.collideScalp = collide;
        Started s(settings, inputs);
        const StepColliders colliders = buildStepColliders(s.solver.impl(), inputs, s.step);
        EXPECT_EQ(colliders.scalp.mesh, collide ? scalp : nullptr);
        EXPECT_EQ(colliders.restScalp.mesh != nullptr, collide);
        if (collide) {
            // The rest collider uses the solver's own rest scalp object, not a rebuilt one.
            EXPECT_EQ(colliders.restScalp.mesh, s.solver.impl().restScalp);
        }
    }
}

TEST(StepColliders, OnlyTheSameMeshMovedCountsAsMoving) {
    const SimInputs start =
        simtest::inputsOf(simtest::guidesThrough({simtest::straightUp({0.5f, 0, 0.5f}, 4, 0.3f)}));
    const std::shared_ptr<const ScalpMesh> before = flatScalp();
    const std::shared_ptr<const ScalpMesh> other =
        std::make_shared<const ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
                                          std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    struct Case {
        const char* name;
        std::shared_ptr<const ScalpMesh> now;
        bool moving;
    };
    const std::vector<Case> cases{{"moved", lifted(*before, 0.1f), true},
                                  {"same object", before, false},
                                  {"same points", lifted(*before, 0.0f), false},
                                  {"another topology", other, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimInputs inputs = start;
        inputs.colliders = {before};
        // Start with the earlier mesh, then swap in the case's mesh, as if the inputs had changed
        // between frames.
        Started s(SimSettings{}, inputs);
        inputs.colliders = {c.now};
        const StepColliders colliders = buildStepColliders(s.solver.impl(), inputs, s.step);
        ASSERT_EQ(colliders.colliders.size(), 1u);
        ASSERT_EQ(colliders.moving.size(), c.moving ? 1u : 0u);
        if (!c.moving) {
            // A collider that does not move keeps the caller's mesh object, even when its topology
            // has changed.
            EXPECT_EQ(colliders.colliders[0].mesh, c.now);
            continue;
        }
        // A moving mesh collides as deformed from its own current pose.
        const MovingCollider& moving = colliders.moving[0];
        EXPECT_EQ(moving.previous, before);
        EXPECT_EQ(moving.current->restPoints(), c.now->points());
        // The slot in the collider list and the moving entry must share one mesh object.
        EXPECT_EQ(moving.currentCollider.mesh, colliders.colliders[0].mesh);
        EXPECT_EQ(moving.current, colliders.colliders[0].mesh);
    }
}

} // namespace
} // namespace velloran
