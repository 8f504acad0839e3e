/*
 * Checks how solveFeather turns one feather off the feather beneath it. The fixture holds two
 * feathers, of which the lower is represented by its height grid alone, and solves the upper one
 * against it. A sample within the lower grid asks for a turn; the turn grows over the passes up to
 * a limit, is stored per station along the shaft and applied to the output points. The solved
 * feather's own height grid is built as well.
 */
#include "operators/plume/solveFeather.h"

#include "mesh/MeshCollider.h"
#include "plumeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// A lower feather 0 (its grid given) and the feather 1 under test lying on it, solved alone.
struct OneFeatherSolve {
    std::shared_ptr<StrandSet> input = std::make_shared<StrandSet>();
    StrandSet output;
    std::vector<PlumeFeather> feathers;
    // Indexed by feather: feather 0 lies on nothing, feather 1 on feather 0.
    std::vector<std::vector<uint32_t>> under{{}, {0}};
    std::vector<FeatherHeightGrid> grids;
    std::vector<MeshCollider> colliders;
    PlumeSettings settings;

    OneFeatherSolve(const std::vector<Vec3f>& points, FeatherHeightGrid lower) {
        // Strand 0 belongs to the lower feather and sits far off at x 50, so any write to it would
        // show.
        input->addStrand(1, {{50.0f, 0.0f, 0.0f}}, {}, StrandRoot{});
        input->addStrand(2, points, {}, StrandRoot{});
        feathers = {plumetest::recordAlongX(1.0f), plumetest::recordAlongX(1.0f)};
        feathers[1].strands = {1};
        feathers[1].shaft = 1;
        grids = {std::move(lower), FeatherHeightGrid{}};
        settings.maxAngle = 1.0f;
        settings.iterations = 4;
        settings.offset = 0.0f;
        settings.depth = 0.0f;
    }

    const PlumeFeather& solve() {
        output = StrandSet(*input);
        // Taken after the output has been replaced by a fresh copy, because the solver writes
        // through this raw pointer and an earlier one would refer to the old array.
        Vec3f* points = output.points.mutate(output.arrayMutex).data();
        solveFeather(
            PlumeSolve{feathers, *input, under, grids, colliders, settings, points, output}, 1);
        return feathers[1];
    }
};

// Gives count + 1 points, evenly spaced from x 0 to 1; count must be at least 1, as it is the
// divisor.
std::vector<Vec3f> shaftPoints(int count) {
    std::vector<Vec3f> points;
    for (int k = 0; k <= count; ++k)
        points.push_back({static_cast<float>(k) / count, 0.0f, 0.0f});
    return points;
}

void expectAllStations(const PlumeFeather& f, float angle) {
    for (std::size_t k = 0; k < f.turn.size(); ++k)
        EXPECT_FLOAT_EQ(f.turn[k], angle) << "station " << k;
}

TEST(solveFeather, StiffFeatherTurnsRigidlyByAtMostAStepPerPass) {
    struct Case {
        int64_t iterations;
        float maxAngle;
        float stiffness;
        float strength;
        float expected;
    };
    // One pass adds at most 0.35, so two reach 0.7 and four stop at maxAngle 1 instead of 1.4.
    // Strength scales the limit: 0.5 * 0.5 = 0.25. A strength or maxAngle of 0 allows no turn.
    const Case cases[] = {
        {1, 1.0f, 1.0f, 1.0f, 0.35f}, {2, 1.0f, 1.0f, 1.0f, 0.7f},  {4, 1.0f, 1.0f, 1.0f, 1.0f},
        {1, 1.0f, 0.3f, 1.0f, 0.35f}, {3, 0.5f, 1.0f, 0.5f, 0.25f}, {4, 1.0f, 1.0f, 0.0f, 0.0f},
        {4, 0.0f, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "iterations " << c.iterations << ", maxAngle "
                                        << c.maxAngle << ", stiffness " << c.stiffness);
        // The slab reaches from -100 to 100, so the need stays far larger than any allowed turn
        // and only the step and the limit decide.
        OneFeatherSolve s(shaftPoints(16), plumetest::slabGrid(100.0f, -100.0f));
        s.settings.iterations = c.iterations;
        s.settings.maxAngle = c.maxAngle;
        s.settings.stiffness = c.stiffness;
        s.feathers[1].strength = c.strength;
        const PlumeFeather& f = s.solve();
        if (c.stiffness == 1.0f) {
            expectAllStations(f, c.expected);
        } else {
            // Below stiffness 1 the stations may differ, so only the largest turn is compared.
            EXPECT_FLOAT_EQ(*std::max_element(f.turn.begin(), f.turn.end()), c.expected);
        }
        EXPECT_EQ(f.moved, c.expected != 0.0f);
        EXPECT_EQ(s.grids[1].columns, 32);
    }
}

TEST(solveFeather, RigidTurnWritesTheTurnedPoints) {
    OneFeatherSolve s(shaftPoints(4), plumetest::slabGrid(100.0f, -100.0f));
    s.settings.iterations = 1;
    s.solve();
    // The tip starts at (1, 0, 0) and the single pass turns it by the full step of 0.35 about the
    // root, toward +y.
    const Vec3f tip = s.output.strandPoints(1)[4];
    EXPECT_NEAR(tip.x, std::cos(0.35), 1e-6);
    EXPECT_NEAR(tip.y, std::sin(0.35), 1e-6);
    EXPECT_EQ(s.output.strandPoints(0)[0].x, 50.0f); // another feather's strand is not touched
}

TEST(solveFeather, BendingFeatherTurnsFromTheContactOutward) {
    // Only the sample at u 0.5 lies in the lower grid's box; it needs 0.1 / 0.5 = 0.2.
    OneFeatherSolve s(shaftPoints(4),
                      plumetest::slabGrid(0.1f, -0.1f, {0.49f, -1.0f, -1.0f}, {0.51f, 1.0f, 1.0f}));
    s.settings.stiffness = 0.0f;
    s.settings.iterations = 1;
    const PlumeFeather& f = s.solve();
    EXPECT_FLOAT_EQ(f.turn[0], 0.0f);
    // Station 8 is the contact at u 0.5. Inward of it the turn falls off linearly to 0 at the
    // root, so station 4 gets 0.2 * 0.25 / 0.5 = 0.1; outward it stays at 0.2.
    EXPECT_FLOAT_EQ(f.turn[4], 0.1f);
    for (std::size_t k = 8; k <= 16; ++k)
        EXPECT_FLOAT_EQ(f.turn[k], 0.2f) << "station " << k;
}

TEST(solveFeather, ContactAtTheRootAsksEveryStation) {
    // A point straight beside the root sits at u 0: its need (0.01 / 0.05) reaches every station.
    OneFeatherSolve s({{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.0f}},
                      plumetest::slabGrid(0.01f, -0.1f, {-0.1f, -1.0f, 0.4f}, {0.1f, 1.0f, 0.6f}));
    s.settings.stiffness = 0.0f;
    s.settings.iterations = 1;
    // At u 0 the height cannot be divided by the distance from the root, so 0.05 serves as the
    // smallest divisor: 0.01 / 0.05 = 0.2.
    expectAllStations(s.solve(), 0.2f);
}

TEST(solveFeather, NoNeedLeavesTheFeatherButBuildsItsGrid) {
    OneFeatherSolve s(shaftPoints(4), FeatherHeightGrid{});
    const PlumeFeather& f = s.solve();
    EXPECT_FALSE(f.moved);
    expectAllStations(f, 0.0f);
    // The grid is needed even without a turn, since a grid is what a feather lying on this one is
    // solved against.
    EXPECT_EQ(s.grids[1].columns, 32);
    EXPECT_EQ(s.grids[1].rows, 2);
}

TEST(solveFeather, ExactlyAtTheLimitsOfALowerFeatherNeedsNothing) {
    struct Case {
        float top;
        float bottom;
        float depth;
        bool moved;
    };
    // The samples lie at N 0; offset 0.01.
    const Case cases[] = {
        {-0.01f, -1.0f, 0.0f, false}, // N = top + offset
        {-0.005f, -1.0f, 0.0f, true},
        {1.0f, 0.3f, 0.3f, false}, // N = bottom - depth
        {1.0f, 0.3f, 0.31f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.top << ", bottom " << c.bottom);
        FeatherHeightGrid lower = plumetest::slabGrid(c.top, c.bottom);
        // The depth that counts is the lower feather's own, stored with its grid; the one in the
        // settings stays 0.
        lower.depth = c.depth;
        OneFeatherSolve s(shaftPoints(4), lower);
        s.settings.offset = 0.01f;
        s.settings.iterations = 1;
        EXPECT_EQ(s.solve().moved, c.moved);
    }
}

} // namespace
} // namespace velloran
