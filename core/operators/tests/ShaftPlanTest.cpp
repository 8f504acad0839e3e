/*
 * These tests plan the barbs of single shafts, mostly one straight shaft of length 2, and check
 * count, order, position, length, grouping and point totals. A plan is made from settings, shaft
 * id and points. It can then be thinned, which clears kept flags and updates the totals, or
 * measured, which fills in how far the barbs extend. Float results the plan computes by a known
 * formula are compared exactly, so reordering that arithmetic can fail a test.
 */
#include "operators/propagate/ShaftPlan.h"

#include "strands/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace velloran {
namespace {

// The golden angle in radians, pi * (3 - sqrt(5)), about 137.5 degrees.
constexpr float goldenTurn = 2.3999631f;

// A straight shaft along +x of length 2.
const std::vector<Vec3f> shaft{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};

// The node's defaults in the units the plan reads.
PropagateSettings defaults() {
    PropagateSettings s;
    s.lengthProfile.keys = {{0.0f, 0.45f}, {0.45f, 1.0f}, {1.0f, 0.15f}};
    // Angles are in radians: this curl is 20 degrees, the droop 10, the random angle 3, the down
    // curl 140 and the down frizz 25.
    s.curl = 0.34906584f;
    s.droop = 0.17453292f;
    s.angleRandom = 0.05235988f;
    s.downCurl = 2.443461f;
    s.downFrizz = 0.43633232f;
    return s;
}

// A plan with the room its barbs are written in.
struct Planned : ShaftPlan {
    // The plan's barbs refer to this storage, so it has to live as long as they are read. Moving a
    // Planned keeps the vector's buffer and the barbs valid; the barbs of a copy would still refer
    // to the source's room.
    std::vector<BarbPlan> room;
};

Planned planOf(const PropagateSettings& settings, uint64_t id, const std::vector<Vec3f>& points,
               float length, float angle) {
    Planned planned;
    // The room must have its full size before planning, because planShaft writes into it and
    // growing it later would move the barbs.
    planned.room.resize(barbRoom(settings));
    // The cast assigns the plan part alone and leaves room, which the barbs now refer to,
    // untouched.
    static_cast<ShaftPlan&>(planned) =
        planShaft(settings, id, points.data(), points.size(), length, angle, planned.room);
    return planned;
}

Planned plan(const PropagateSettings& settings, uint64_t id = 11) {
    return planOf(settings, id, shaft, 0.3f, 0.8726646f);
}

TEST(ShaftPlan, DefaultsSpreadFortyVaneBarbsPerSideFromStartToEnd) {
    const Planned p = plan(defaults());
    ASSERT_EQ(p.barbs.size(), 80u);
    // Each entry holds the position one past that side's last barb: side entry 0 owns 0 to 39,
    // entry 1 owns 40 to 79.
    EXPECT_EQ(p.entryEnd[0], 40u);
    EXPECT_EQ(p.entryEnd[1], 80u);
    EXPECT_EQ(p.shaftLength, 2.0f);
    EXPECT_EQ(p.keptCount, 80u);
    EXPECT_EQ(p.keptPoints, 80u * 7u);
    std::set<uint64_t> keys;
    for (std::size_t b = 0; b < p.barbs.size(); ++b) {
        const BarbPlan& barb = p.barbs[b];
        const auto j = static_cast<int32_t>(b % 40);
        // Barbs sit at the middle of 40 equal cells between 0.15 and 1, so none lands on either
        // end: j = 0 gives 0.160625 and j = 39 gives 0.989375.
        EXPECT_EQ(barb.t, 0.15f + 0.85f * (static_cast<float>(j) + 0.5f) / 40.0f) << b;
        EXPECT_EQ(barb.index, j);
        EXPECT_EQ(barb.side, b < 40 ? -1 : 1);
        EXPECT_EQ(barb.sideEntry, b < 40 ? 0 : 1);
        EXPECT_EQ(barb.points, 7u);
        EXPECT_FALSE(barb.isDown);
        EXPECT_TRUE(barb.kept);
        EXPECT_EQ(barb.phase, 0.0f);
        EXPECT_EQ(barb.group, 0);
        // Within 10 % (lengthRandom) of the outline, and within 3 degrees of the angle.
        const float outline = defaults().lengthProfile.evaluate(barb.t) * 0.3f;
        EXPECT_NEAR(barb.length, outline, 0.1f * outline + 1e-7f);
        EXPECT_NEAR(barb.angle, 0.8726646f, 0.05235988f + 1e-6f);
        keys.insert(barb.key);
    }
    // Barbs with the same index on opposite sides still need different keys, since thinning is
    // checked by key.
    EXPECT_EQ(keys.size(), 80u);
    EXPECT_EQ(p.groups[0], 1);
    EXPECT_EQ(p.groups[1], 1);
}

// With one side there are 6 down barbs and then 40 vane barbs. The index runs on across both
// kinds, so the first vane barb has index 6, but the group numbers go the other way: the vane has
// 0 and the down barbs 1.
TEST(ShaftPlan, DownBarbsComeFirstInTheirOwnGroupAndZone) {
    PropagateSettings s = defaults();
    s.downCount = 6;
    s.downEnd = 0.4f;
    s.vaneStart = 0.4f;
    s.sides = {1, 0};
    s.sideCount = 1;
    const Planned p = plan(s);
    ASSERT_EQ(p.barbs.size(), 46u);
    for (std::size_t b = 0; b < 46; ++b) {
        const BarbPlan& barb = p.barbs[b];
        EXPECT_EQ(barb.isDown, b < 6) << b;
        EXPECT_EQ(barb.index, static_cast<int32_t>(b)) << b;
        EXPECT_EQ(barb.points, b < 6 ? 13u : 7u);
        // Vane barbs are one group; the down barbs one more after it.
        EXPECT_EQ(barb.group, b < 6 ? 1 : 0);
        if (b < 6)
            EXPECT_EQ(barb.t, 0.15f + 0.25f * (static_cast<float>(b) + 0.5f) / 6.0f);
        else
            EXPECT_GT(barb.t, 0.4f);
    }
    EXPECT_EQ(p.groups[0], 2);
}

TEST(ShaftPlan, AroundTheShaftBarbsSpiralByTheGoldenAngle) {
    PropagateSettings s = defaults();
    s.sides = {0, 0};
    s.sideCount = 1;
    s.around = true;
    s.vaneCount = 20;
    s.asymmetry = 0.7f;
    const Planned p = plan(s);
    ASSERT_EQ(p.barbs.size(), 20u);
    PropagateSettings even = s;
    even.asymmetry = 0.0f;
    const Planned symmetric = plan(even);
    for (std::size_t j = 0; j < 20; ++j) {
        EXPECT_EQ(p.barbs[j].side, 0);
        // The phase is not wrapped to one turn: barb 19 lies about 45.6 radians after barb 0.
        // Wrapping it in the plan would break this comparison.
        EXPECT_NEAR(p.barbs[j].phase - p.barbs[0].phase, static_cast<float>(j) * goldenTurn, 1e-4f)
            << j;
        EXPECT_EQ(p.barbs[j].length, symmetric.barbs[j].length) << "asymmetry acts around";
    }
    // The start of the spiral is drawn per shaft.
    EXPECT_NE(plan(s, 12).barbs[0].phase, p.barbs[0].phase);
}

TEST(ShaftPlan, AsymmetryShortensTheLeftVaneAndLengthensTheRight) {
    PropagateSettings s = defaults();
    // Without random length the outline can be compared directly. Asymmetry scales a side by 1 +
    // side * asymmetry, so 0.25 gives 0.75 on side -1 and 1.25 on side 1.
    s.lengthRandom = 0.0f;
    s.asymmetry = 0.25f;
    const Planned p = plan(s);
    for (std::size_t j = 0; j < 40; ++j) {
        const float outline = s.lengthProfile.evaluate(p.barbs[j].t) * 0.3f;
        EXPECT_FLOAT_EQ(p.barbs[j].length, outline * 0.75f) << j;
        EXPECT_FLOAT_EQ(p.barbs[40 + j].length, outline * 1.25f) << j;
    }
}

TEST(ShaftPlan, BarbsTooShortToSeeAreNotPlannedAndLeaveGapsInTheIndices) {
    PropagateSettings s = defaults();
    s.lengthRandom = 0.0f;
    // The outline is zero up to t = 0.5 and rises from there, so barbs on the first part have no
    // length and are dropped.
    s.lengthProfile.keys = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.6f, 1.0f}};
    s.lengthProfile.linear = true;
    s.sides = {1, 0};
    s.sideCount = 1;
    const Planned p = plan(s);
    ASSERT_FALSE(p.barbs.empty());
    ASSERT_LT(p.barbs.size(), 40u);
    EXPECT_EQ(p.keptCount, p.barbs.size());
    for (const BarbPlan& barb : p.barbs) {
        EXPECT_GT(barb.length, 2.0f * 0.000001f);
        EXPECT_GT(barb.t, 0.5f);
        // Dropped barbs keep their numbers instead of closing the gap. Cell 16 is the first with t
        // above 0.5 (0.500625), so 24 barbs remain and the first of them has index 40 - 24 + 0 =
        // 16.
        EXPECT_EQ(barb.index, 40 - static_cast<int32_t>(p.barbs.size()) +
                                  static_cast<int32_t>(&barb - p.barbs.data()));
    }
}

TEST(ShaftPlan, SplitsGatherNeighboursIntoAboutThatManyGroups) {
    PropagateSettings s = defaults();
    s.sides = {1, 0};
    s.sideCount = 1;
    struct Case {
        float splits;
        int32_t fewest, most;
    };
    // Below two splits there is one group, and there can't be more groups than the 40 barbs. In
    // between, the count is random, so 6 splits get a wide range.
    const Case cases[] = {
        {0.0f, 1, 1}, {1.0f, 1, 1}, {40.0f, 40, 40}, {100.0f, 40, 40}, {6.0f, 2, 14}};
    for (const Case& c : cases) {
        s.splits = c.splits;
        const Planned p = plan(s);
        EXPECT_GE(p.groups[0], c.fewest) << c.splits;
        EXPECT_LE(p.groups[0], c.most) << c.splits;
        // Groups are runs of neighbours numbered from 0.
        int32_t last = 0;
        for (const BarbPlan& barb : p.barbs) {
            EXPECT_TRUE(barb.group == last || barb.group == last + 1) << c.splits;
            last = barb.group;
        }
        EXPECT_EQ(last + 1, p.groups[0]);
    }
}

// One point, coincident points, a NaN and an infinite coordinate give no usable length, so the
// plan is empty with length 0. A valid shaft with no barbs requested differs: it keeps its length
// of 2.
TEST(ShaftPlan, ShaftsThatCannotGrowPlanNothing) {
    const std::vector<Vec3f> one{{0, 0, 0}};
    const std::vector<Vec3f> still{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    const std::vector<Vec3f> broken{{0, 0, 0}, {std::nanf(""), 0, 0}};
    const std::vector<Vec3f> endless{{0, 0, 0}, {INFINITY, 0, 0}};
    for (const auto* points : {&one, &still, &broken, &endless}) {
        const Planned p = planOf(defaults(), 1, *points, 0.3f, 1.0f);
        EXPECT_TRUE(p.barbs.empty());
        EXPECT_EQ(p.shaftLength, 0.0f);
        EXPECT_EQ(p.groupCount(), 0);
    }
    PropagateSettings none = defaults();
    none.vaneCount = 0;
    const Planned p = plan(none);
    EXPECT_TRUE(p.barbs.empty());
    EXPECT_EQ(p.shaftLength, 2.0f);
}

TEST(ShaftPlan, ThinningKeepsASubsetThatShrinksWithTheRatioWhateverTheSeed) {
    PropagateSettings s = defaults();
    s.downCount = 10;
    s.downEnd = 0.3f;
    s.vaneStart = 0.3f;
    const auto keptKeys = [&](uint64_t seed, float ratio) {
        // The lambda changes the shared settings, so each call sets the seed anew before planning.
        s.seed = seed;
        Planned p = plan(s);
        thinShaftPlan(p, ratio);
        std::set<uint64_t> kept;
        uint64_t points = 0;
        for (const BarbPlan& barb : p.barbs)
            if (barb.kept) {
                kept.insert(barb.key);
                points += barb.points;
            }
        // Thinning leaves dropped barbs in the list with kept cleared, so both totals must be
        // recounted from the flags.
        EXPECT_EQ(p.keptCount, kept.size());
        EXPECT_EQ(p.keptPoints, points);
        return kept;
    };
    const std::set<uint64_t> half = keptKeys(0, 0.5f);
    const std::set<uint64_t> fifth = keptKeys(0, 0.2f);
    EXPECT_NEAR(static_cast<double>(half.size()), 50.0, 15.0);
    EXPECT_LT(fifth.size(), half.size());
    for (const uint64_t key : fifth)
        EXPECT_EQ(half.count(key), 1u);
    // Equal sets of keys mean that neither the keys nor the choice of barbs to keep depends on the
    // seed.
    EXPECT_EQ(keptKeys(5, 0.5f), half);
    EXPECT_EQ(keptKeys(0, 1.0f).size(), 100u);
}

TEST(ShaftPlan, TheVaneReachesAtLeastTheShaftAndIsAsWideAsItsWidestBarb) {
    PropagateSettings s = defaults();
    Planned p = plan(s);
    measureVane(p, s);
    float widest = 0.0f;
    float reach = 2.0f;
    for (const BarbPlan& barb : p.barbs) {
        EXPECT_GT(barb.along, 0.0f);
        EXPECT_GT(barb.sideExtent, 0.0f);
        widest = std::max(widest, barb.sideExtent);
        // A barb starts 2 * t along the shaft and extends by along from there; the maximum starts
        // at 2, so short barbs can't pull the reach below the shaft length.
        reach = std::max(reach, 2.0f * barb.t + barb.along);
    }
    EXPECT_EQ(p.halfWidth, widest);
    EXPECT_EQ(p.reach, reach);
    EXPECT_GT(p.reach, 2.0f) << "tip barbs lean past the shaft's tip";
    Planned none = plan(s);
    // With no barbs left, the reach falls back to the shaft length and the width to 0.
    none.barbs = {};
    measureVane(none, s);
    EXPECT_EQ(none.reach, 2.0f);
    EXPECT_EQ(none.halfWidth, 0.0f);
}

} // namespace
} // namespace velloran
