/*
 * Checks how a dab's settings become a stamp plan and how that plan is applied to vertex maps and
 * textures. The plan fixes the number of passes, the amount, the colour and the symmetry; stamping
 * then returns how many values changed, summed over passes, mirrored stamps and the stamps of a
 * stroke. Most expectations are such counts, which makes a stamp that is skipped or applied twice
 * visible. Targets that have nothing to paint give 0, while a map of the wrong size throws.
 */
#include "brush/mapStamps.h"

#include "brush/BrushToolSettings.h"
#include "images/TexturePaint.h"
#include "images/vertexMapBrushes.h"
#include "mesh/ScalpMesh.h"

#include "brushFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

// Leaves the rest of the plan at its defaults, so a test sets just the fields it is about.
MapStampPlan paintPlan(float strength) {
    MapStampPlan plan;
    plan.strength = strength;
    return plan;
}

TEST(strokeStampPlan, SmoothingSplitsIntoPassesOfAtMostOne) {
    struct Case {
        float smoothStrength;
        float scale;
        int32_t passes;
        float amount;
    };
    // The total is smoothStrength * scale, split into equal passes: 2.5 needs 3 passes of 0.833,
    // and 3 * 0.5 = 1.5 needs 2 of 0.75. A total of 1.00005 stays in one pass, so a rounding error
    // does not cost a second one, and zero still gives one pass, of amount 0.
    const Case cases[] = {
        {1, 1, 1, 1},
        {3, 1, 3, 1},
        {0, 1, 1, 0},
        {2.5f, 1, 3, 0.8333333f},
        {1.00005f, 1, 1, 1.00005f},
        {3, 0.5f, 2, 0.75f},
        {1, 0.25f, 1, 0.25f},
    };
    BrushParams dab;
    dab.mode = BrushMode::smooth;
    dab.strength = 0.4f;
    for (const Case& c : cases) {
        BrushToolSettings settings;
        settings.smoothStrength = c.smoothStrength;
        const MapStampPlan plan = strokeStampPlan(settings, dab, 1, false, c.scale);
        EXPECT_TRUE(plan.smooth);
        EXPECT_EQ(plan.passes, c.passes) << c.smoothStrength << " x " << c.scale;
        EXPECT_FLOAT_EQ(plan.amount, c.amount) << c.smoothStrength << " x " << c.scale;
        // The dab's own strength is passed through and not mixed into the smoothing amount.
        EXPECT_EQ(plan.strength, 0.4f);
    }
}

TEST(strokeStampPlan, PaintingTakesTheColourTheMaskAndTheDabsSymmetry) {
    BrushToolSettings settings;
    settings.paintColor = {1, 0.5f, 0, 1};
    settings.paintChannels = 5;
    settings.smoothStrength = 3;
    BrushParams dab;
    dab.mode = BrushMode::paint;
    dab.strength = 0.3f;
    dab.value = 0.25f;
    dab.falloff.hardness = 0.6f;
    dab.symmetryAxis = 1;
    dab.symmetryCenter = 0.5f;
    dab.topologySymmetry = true;
    // With four channels, inverting takes 1 - c for each one, alpha included: (1, 0.5, 0, 1)
    // becomes (0, 0.5, 1, 0). The smoothStrength of 3 must not matter here: painting is one pass
    // with the dab's strength as its amount.
    const MapStampPlan inverted = strokeStampPlan(settings, dab, 4, true, 1);
    EXPECT_FALSE(inverted.smooth);
    EXPECT_EQ(inverted.passes, 1);
    EXPECT_EQ(inverted.amount, 0.3f);
    EXPECT_EQ(inverted.color, (std::array<float, 4>{0, 0.5f, 1, 0}));
    EXPECT_EQ(strokeStampPlan(settings, dab, 4, false, 1).color,
              (std::array<float, 4>{1, 0.5f, 0, 1}));
    // With one channel the colour is the dab's value repeated four times, and the invert flag
    // changes nothing: 0.25 stays 0.25 rather than becoming 0.75.
    const MapStampPlan gray = strokeStampPlan(settings, dab, 1, true, 1);
    EXPECT_EQ(gray.color, (std::array<float, 4>{0.25f, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(gray.channelMask, 5);
    EXPECT_EQ(gray.falloff.hardness, 0.6f);
    EXPECT_EQ(gray.symmetryAxis, 1);
    EXPECT_EQ(gray.symmetryCenter, 0.5f);
    EXPECT_TRUE(gray.topologySymmetry);
}

TEST(stampBrush, PlaneSymmetryStampsTheMirrorUnlessTheCentreIsOnThePlane) {
    const ScalpMesh& scalp = brushtest::twoTriangleScalp();
    MapStampPlan plan = paintPlan(0.5f);
    plan.symmetryAxis = 0;
    struct Case {
        float x;
        float radius;
        int32_t axis;
        int64_t changed;
    };
    // From (x, 0.9) a radius of 1 reaches the corner (1, 1) alone, its mirror (-1, 1); from
    // (0, 0.9) a radius of 1.2 reaches both.
    const Case cases[] = {
        {0.2f, 1.0f, 0, 2},
        {0.2f, 1.0f, -1, 1},
        {0.2f, 1.0f, 7, 1},
        {0.0f, 1.2f, 0, 2},
    };
    for (const Case& c : cases) {
        plan.symmetryAxis = c.axis;
        // A fresh map for each case keeps the count from depending on what an earlier stamp left
        // behind.
        std::vector<float> values(4, 0.0f);
        const MapPaintTarget target{&values, nullptr, nullptr, 1};
        EXPECT_EQ(stampBrush(target, scalp, plan, {c.x, 0.9f, 0}, c.radius, {}, false), c.changed)
            << c.x << " on axis " << c.axis;
    }
}

TEST(stampBrush, TopologySymmetryOnAnEmptyScalpAndTargetsWithoutAMap) {
    MapStampPlan plan = paintPlan(1);
    plan.topologySymmetry = true;
    std::vector<float> values;
    const ScalpMesh empty;
    // An empty mesh offers no mirrored point to look up, so the call must return 0 instead of
    // failing.
    EXPECT_EQ(stampBrush({&values, nullptr, nullptr, 1}, empty, plan, {0.3f, 0, 0}, 1, {}, false),
              0);
    // A default target holds neither vertex values nor a texture; both the single stamp and the
    // stroke treat that as nothing to do.
    EXPECT_EQ(stampBrush({}, brushtest::twoTriangleScalp(), paintPlan(1), {1, 1, 0}, 1, {}, false),
              0);
    EXPECT_EQ(
        stampStroke({}, brushtest::twoTriangleScalp(), paintPlan(1), {{0, 0, 0}, {1, 0, 0}}, 1), 0);
}

TEST(stampMap, PaintsSmoothsAndRefusesAWrongSizeMap) {
    const ScalpMesh& scalp = brushtest::twoTriangleScalp();
    std::vector<float> values{1, 0, 0, 0};
    const VertexNeighbors neighbors = vertexNeighbors(scalp);
    MapStampPlan smooth;
    smooth.smooth = true;
    smooth.passes = 3;
    smooth.amount = 0.5f;
    // Every pass moves all four corners toward their neighbours' mean.
    EXPECT_EQ(stampMap({&values, &neighbors, nullptr, 1}, scalp, smooth, {0, 0, 0}, 3, {}, false),
              12);
    // Smoothing needs the neighbour table, and without it nothing changes.
    EXPECT_EQ(stampMap({&values, nullptr, nullptr, 1}, scalp, smooth, {0, 0, 0}, 3, {}, false), 0);

    std::vector<float> painted(4, 0.0f);
    // A radius of 0.5 around (1, 1) reaches corner 2 alone. The corner is at the very centre of
    // the stamp, so full strength takes it from 0 to 1 in one go.
    EXPECT_EQ(stampMap(
                  {&painted, nullptr, nullptr, 1}, scalp, paintPlan(1), {1, 1, 0}, 0.5f,
                  [](const Vec3f&) { return 1.0f; }, false),
              1);
    EXPECT_EQ(painted, (std::vector<float>{0, 0, 1, 0}));

    // The scalp has four vertices, so three values for one channel do not fit.
    std::vector<float> wrong(3, 0.0f);
    try {
        stampMap({&wrong, nullptr, nullptr, 1}, scalp, paintPlan(1), {1, 1, 0}, 0.5f, {}, false);
        // Reached only if nothing was thrown; without it the test would pass when the size check
        // is lost.
        ADD_FAILURE() << "a map of another size was painted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "stampVertexMap: one value per scalp vertex and channel");
    }
}

TEST(stampMap, TexturesGatherTheirTexelsOnceForEveryPass) {
    const ScalpMesh& scalp = brushtest::twoTriangleScalp();
    TexturePaint paint(scalp, 8, 8, 0.0f);
    const MapPaintTarget target{nullptr, nullptr, &paint, 1};
    // The strength is kept at 0.01 so that texels stay well short of their final value and a
    // second pass still changes each of them.
    const int64_t once = stampMap(target, scalp, paintPlan(0.01f), {0, 0, 0}, 0.6f, {}, true);
    EXPECT_GT(once, 0);
    MapStampPlan twice = paintPlan(0.01f);
    twice.passes = 2;
    // Both passes work on the same set of texels, so two passes must count exactly double.
    EXPECT_EQ(stampMap(target, scalp, twice, {0, 0, 0}, 0.6f, {}, true), 2 * once);
}

TEST(stampStroke, ResamplesAtAQuarterOfTheRadius) {
    // A triangle whose corners (0, 0.1) and (1, 0.1) lie within 0.8 of four stamps each of the
    // six at x = 0, 0.2 ... 1, and (0.5, 0.5) within 0.8 of all six.
    const ScalpMesh strip({{0, 0.1f, 0}, {1, 0.1f, 0}, {0.5f, 0.5f, 0}}, {{0, 1, 2}});
    const MapStampPlan plan = paintPlan(0.01f);
    std::vector<float> values(3, 0.0f);
    const MapPaintTarget target{&values, nullptr, nullptr, 1};
    // The stamp spacing is 0.8 / 4 = 0.2, which puts six stamps on the unit stroke. The low
    // strength keeps the overlapping stamps changing the same vertices, so each hit is counted: 14
    // in all.
    EXPECT_EQ(stampStroke(target, strip, plan, {{0, 0, 0}, {1, 0, 0}}, 0.8f), 4 + 4 + 6);
    // A stroke of one point is a single stamp; the farthest corners are about 0.51 away, so it
    // changes the three vertices once.
    EXPECT_EQ(stampStroke(target, strip, plan, {{0.5f, 0, 0}}, 0.8f), 3);
    EXPECT_EQ(stampStroke(target, strip, plan, {}, 0.8f), 0);
    // A zero radius would also make the stamp spacing zero, so it has to end the call before any
    // resampling.
    EXPECT_EQ(stampStroke(target, strip, plan, {{0, 0, 0}, {1, 0, 0}}, 0.0f), 0);
}

} // namespace
} // namespace velloran
