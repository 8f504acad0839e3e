/*
 * Checks what the display builder makes of guide curves: coloured lines in layer 7, tubes in layer
 * 8, and dots in the frame, which also carry the clump centres. A scene pairs a small guide
 * hierarchy with a builder, and its build step raises the guides' version so that edits made in
 * place are picked up. Helpers split the line layer into polylines and read their colours and
 * lengths. The frame returned by a build is a reference into the builder, so a test can hold it
 * and read new values after the next build.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "guideFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velloran {
namespace {

// The colours the default palette is expected to give to levels 0, 1 and 2, and the one for frozen
// guides, whatever their level.
constexpr Vec3f level0{0.02f, 0.2f, 0.92f};
constexpr Vec3f level1{0.03f, 0.6f, 0.27f};
constexpr Vec3f level2{1.0f, 0.56f, 0.05f};
constexpr Vec3f frozen{0.45f, 0.6f, 0.85f};

// The fixture's hierarchy through a builder.
struct GuideScene {
    std::shared_ptr<GuideHierarchy> hierarchy = test::threeLevelHierarchy();
    DisplayInputs inputs;
    DisplaySettings settings;
    DisplayBuilder builder;

    // Tests edit the hierarchy in place, so the pointer alone would not show a change; the raised
    // version does. A test that wants to see a group kept calls the builder directly instead.
    const DisplayFrame& build() {
        inputs.hierarchy = hierarchy;
        ++inputs.guidesVersion;
        return builder.build(inputs, settings);
    }
    // A later build may put other geometry in the layer, so fetch this again after each one.
    const DisplayGeometry& layer(uint32_t i) const { return *builder.layer(i).geometry; }
};

// The colour of each drawn curve, in drawing order.
std::vector<Vec3f> curveColors(const DisplayGeometry& lines) {
    std::vector<Vec3f> colors;
    for (const test::PolylineSpan& s : test::polylineSpans(lines)) {
        colors.push_back(test::colorOf(lines, s.first));
        for (uint64_t v = s.first; v < s.first + s.count; ++v) {
            EXPECT_EQ(test::colorOf(lines, v).x, colors.back().x);
            EXPECT_EQ(lines.colors[4 * v + 3], 1.0f);
        }
    }
    return colors;
}

std::vector<uint64_t> curveLengths(const DisplayGeometry& lines) {
    std::vector<uint64_t> counts;
    for (const test::PolylineSpan& s : test::polylineSpans(lines))
        counts.push_back(s.count);
    return counts;
}

// The size check guards the indexing of want. Being fatal, it leaves this helper but not the test
// that called it.
void expectColors(const std::vector<Vec3f>& got, const std::vector<Vec3f>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, want[i].x, 2e-5f);
        EXPECT_NEAR(got[i].y, want[i].y, 2e-5f);
        EXPECT_NEAR(got[i].z, want[i].z, 2e-5f);
    }
}

Vec3f grey(float g) { return {g, g, g}; }

// Groups 4 to 9 below Fine, levels 3 to 8; guide 70 at level 7, 50 at level 8, 60 of a group
// that does not exist.
void addDeepGuides(GuideHierarchy& h) {
    // Each new group hangs below the one numbered before it, which makes the level g - 1: group 8
    // is at level 7 and group 9 at level 8.
    for (uint32_t g = 4; g <= 9; ++g)
        test::appendGroup(h, g, ("Deep" + std::to_string(g)).c_str(), g - 1);
    test::appendGuide(h, 70, 8, 0, {{0.6f, 0, 0.1f}, {0.6f, 0.2f, 0.1f}});
    test::appendGuide(h, 50, 9, 0, {{0.7f, 0, 0.1f}, {0.7f, 0.2f, 0.1f}});
    test::appendGuide(h, 60, 999, 0, {{0.8f, 0, 0.1f}, {0.8f, 0.2f, 0.1f}});
}

TEST(DisplayBuilderGuides, CurveColoursFollowTheRulesInOrder) {
    using Setup = std::function<void(GuideScene&)>;
    struct Case {
        std::string name;
        Setup setup;
        std::vector<Vec3f> colors; // guides 10, 20, 30, 40 (those drawn)
    };
    // In both colours the lowest channel, 0.2375, is a quarter of the highest, 0.95, so the groups
    // differ in hue alone.
    const Vec3f random1{0.730405f, 0.95f, 0.2375f};
    const Vec3f random3{0.2375f, 0.95f, 0.753786f};
    // Frozen wins over groupColors, which win over the group's own colour, which wins over the
    // random one. The active level dims afterwards: with level 1 active, a frozen guide at level 2
    // keeps its hue at a quarter, blue 0.85 becoming 0.2125, while the one at level 1 stays full.
    // Guide 70 at level 7 takes the colour of level 2.
    const Case cases[] = {
        {"by level, frozen on the guide or inherited",
         [](GuideScene&) {},
         {level0, frozen, level2, frozen}},
        {"random per group",
         [](GuideScene& s) { s.settings.guideColorMode = 2; },
         {random1, frozen, random3, frozen}},
        {"the group's own colour over random",
         [](GuideScene& s) {
             s.settings.guideColorMode = 2;
             s.hierarchy->setGroupColor(1, {0.1f, 0.2f, 0.3f});
         },
         {{0.1f, 0.2f, 0.3f}, frozen, random3, frozen}},
        {"groupColors over the group's own, frozen over both",
         [](GuideScene& s) {
             s.hierarchy->setGroupColor(1, {0.1f, 0.2f, 0.3f});
             s.hierarchy->setGroupColor(2, {0.1f, 0.2f, 0.3f});
             // The names need not follow the order of the groups. Child's green shows on no curve,
             // since its guide is frozen.
             s.settings.groupColors = "Main:#ff0000 Fine:#0000ff Child:#00ff00";
         },
         {{1, 0, 0}, frozen, {0, 0, 1}, frozen}},
        {"attribute grey, inherited and clamped; frozen stays frozen",
         [](GuideScene& s) {
             // The grey runs from 0.08 for the value 0 up to 1 where values are clamped; 0.54 is
             // the middle of that range.
             s.settings.guideColorMode = 1;
             s.settings.guideAttribute = "len";
         },
         {grey(0.54f), frozen, grey(1.0f), frozen}},
        {"an attribute no guide has reads 0",
         [](GuideScene& s) {
             s.settings.guideColorMode = 1;
             s.settings.guideAttribute = "none";
         },
         {grey(0.08f), frozen, grey(0.08f), frozen}},
        {"no attributes at all in mode 1",
         [](GuideScene& s) {
             s.hierarchy->removeAttribute("len");
             s.hierarchy->removeAttribute("freeze");
             s.settings.guideColorMode = 1;
             // Set to show that the group's own colour does not count in the attribute mode: the
             // curves stay grey.
             s.hierarchy->setGroupColor(1, {0.1f, 0.2f, 0.3f});
         },
         {grey(0.08f), grey(0.08f), grey(0.08f), grey(0.08f)}},
        {"no attributes: nothing frozen",
         [](GuideScene& s) { s.hierarchy->removeAttribute("freeze"); },
         {level0, level1, level2, level2}},
        {"a quarter off the active level",
         [](GuideScene& s) { s.settings.activeGuideLevel = 1; },
         {level0 * 0.25f, frozen, level2 * 0.25f, frozen * 0.25f}},
        {"levels derived from guideColor",
         [](GuideScene& s) { s.settings.useGuidePalette = false; },
         {{0.0097f, 0.184f, 0.888f}, frozen, {1.0f, 0.224564f, 0.719642f}, frozen}},
        {"levels 0 to 7 only; a missing group draws nothing",
         [](GuideScene& s) { addDeepGuides(*s.hierarchy); },
         {level0, frozen, level2, frozen, level2}},
        {"hidden groups",
         [](GuideScene& s) { s.settings.hiddenGroups = ",Fine"; },
         {level0, frozen}},
        {"hidden names match exactly",
         [](GuideScene& s) { s.settings.hiddenGroups = "fine"; },
         {level0, frozen, level2, frozen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene per case, because the setups change the hierarchy itself.
        GuideScene s;
        c.setup(s);
        s.build();
        const DisplayGeometry& lines = s.layer(7);
        EXPECT_TRUE(lines.overlay);
        EXPECT_FALSE(lines.triangles);
        expectColors(curveColors(lines), c.colors);
        // Every dot takes its curve's colour.
        std::vector<Vec3f> dotColors;
        const GuidePoints& dots = s.builder.frame().guidePoints;
        // By default a guide has seven dots, so a step of 7 reads the first dot of each curve.
        for (std::size_t d = 0; d < dots.colors.size(); d += 7)
            dotColors.push_back(dots.colors[d]);
        expectColors(dotColors, c.colors);
    }
}

TEST(DisplayBuilderGuides, CurvesAreSmoothedWithTheClampedSegments) {
    struct Case {
        int smoothing;
        std::vector<uint64_t> lengths;
    };
    // A guide of 3 points has two spans, so k segments per span give 2k + 1 vertices: 9 for 4 and
    // 33 for 16. 20 is clamped to 16, and 0 acts like 1. Guides of 2 points are straight and keep
    // their two vertices.
    const Case cases[] = {{0, {3, 3, 2, 2}},
                          {1, {3, 3, 2, 2}},
                          {4, {9, 9, 2, 2}},
                          {16, {33, 33, 2, 2}},
                          {20, {33, 33, 2, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smoothing);
        GuideScene s;
        s.settings.guideSmoothing = c.smoothing;
        s.build();
        EXPECT_EQ(curveLengths(s.layer(7)), c.lengths);
        // Through every stored point of guide 10.
        const int k = c.lengths[0] == 3 ? 1 : static_cast<int>((c.lengths[0] - 1) / 2);
        // Stored point j sits at vertex j * k; with 9 vertices k is 4, and the points are vertices
        // 0, 4 and 8.
        for (int j = 0; j < 3; ++j) {
            const Vec3f p = test::positionOf(s.layer(7), static_cast<uint64_t>(j * k));
            EXPECT_NEAR(p.z, s.hierarchy->guides[0].points[static_cast<std::size_t>(j)].z, 1e-6f);
        }
    }
}

TEST(DisplayBuilderGuides, DotsByModeCountAndStride) {
    GuideScene s;
    s.build();
    const GuidePoints& dots = s.builder.frame().guidePoints;
    // Four guides with seven dots each.
    EXPECT_EQ(dots.positions.size(), 28u);
    EXPECT_EQ(dots.colors.size(), 28u);
    // Resampled over the drawn curve: its ends are the guide's ends.
    EXPECT_NEAR(dots.positions[0].z, 0.1f, 1e-6f);
    // Index 6 is the last of the first guide's seven dots.
    EXPECT_NEAR(dots.positions[6].z, 0.25f, 1e-6f);

    s.settings.guidePoints = 1;
    s.build();
    // Two dots per guide, so indices 2 and 3 belong to the second guide.
    ASSERT_EQ(dots.positions.size(), 8u);
    EXPECT_EQ(dots.positions[2].x, 0.2f);
    EXPECT_EQ(dots.positions[3].y, 0.2f);

    s.settings.guidePoints = 2;
    s.settings.guidePointCount = 0;
    s.build();
    // With a count of 0 the dots are the stored points, 3 + 3 + 2 + 2 = 10, and index 1 is the
    // middle point of guide 10.
    ASSERT_EQ(dots.positions.size(), 10u);
    EXPECT_EQ(dots.positions[1].y, 0.1f);

    s.settings.guidePoints = 0;
    s.build();
    EXPECT_TRUE(dots.positions.empty());
}

TEST(DisplayBuilderGuides, ThousandGuidesKeepEveryThirdDot) {
    GuideScene s;
    s.hierarchy = std::make_shared<GuideHierarchy>();
    test::appendGroup(*s.hierarchy, 1, "Main", 0);
    test::appendGroup(*s.hierarchy, 2, "Hidden", 0);
    // The guides are 6 long, so the seven dots of each lie at y 0 to 6 in steps of 1, and a dot's
    // y tells which one was kept.
    for (uint64_t i = 0; i < 1000; ++i)
        test::appendGuide(*s.hierarchy, i + 1, i < 500 ? 1 : 2, 0,
                          {{static_cast<float>(i), 0, 0}, {static_cast<float>(i), 6, 0}});
    // Hidden guides still count towards the stride: 7000 candidates, stride 3.
    s.settings.hiddenGroups = "Hidden";
    s.build();
    const GuidePoints& dots = s.builder.frame().guidePoints;
    // The stride starts anew at each guide and keeps its dots 0, 3 and 6, so 500 drawn guides give
    // 1500. A stride running through all 7000 candidates would keep other dots from guide to
    // guide.
    ASSERT_EQ(dots.positions.size(), 1500u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(dots.positions[static_cast<std::size_t>(k)].y, 3.0f * static_cast<float>(k),
                    1e-5f);
    s.settings.hiddenGroups.clear();
    s.build();
    EXPECT_EQ(dots.positions.size(), 3000u);
}

TEST(DisplayBuilderGuides, ClumpCentresAndTheDotSize) {
    GuideScene s;
    const auto centres =
        std::make_shared<const std::vector<Vec3f>>(std::vector<Vec3f>{{1, 2, 3}, {4, 5, 6}});
    s.inputs.clumpCenters = centres;
    s.settings.showGuides = false;
    // Called directly, so the scene's hierarchy has not reached the inputs yet and the frame holds
    // the two centres alone.
    const DisplayFrame& frame = s.builder.build(s.inputs, s.settings);
    ASSERT_EQ(frame.guidePoints.positions.size(), 2u);
    EXPECT_EQ(frame.guidePoints.positions[1].y, 5.0f);
    EXPECT_EQ(frame.guidePoints.colors[0].y, 0.3f);
    EXPECT_FLOAT_EQ(frame.guidePointSize, 10.0f);
    // Same content in a new array: the same key. guideWidth is in no key.
    s.inputs.clumpCenters = std::make_shared<const std::vector<Vec3f>>(*centres);
    s.settings.guideWidth = 8.0f;
    s.builder.build(s.inputs, s.settings);
    // The dot size follows guideWidth in this same build although the dots are kept, so it must be
    // set outside the rebuild of group 2.
    EXPECT_FALSE(frame.groupRebuilt[2]);
    EXPECT_FLOAT_EQ(frame.guidePointSize, 14.0f);
    s.settings.clumpCenterColor = {0, 1, 0};
    s.builder.build(s.inputs, s.settings);
    EXPECT_TRUE(frame.groupRebuilt[2]);
    EXPECT_EQ(frame.guidePoints.colors[1].y, 1.0f);
    // After the guides' dots, also with guides shown.
    s.settings.showGuides = true;
    // The first build that passes the hierarchy on: its 28 dots take indices 0 to 27 and the
    // centres follow at 28 and 29.
    s.build();
    ASSERT_EQ(frame.guidePoints.positions.size(), 30u);
    EXPECT_EQ(frame.guidePoints.positions[28].x, 1.0f);
}

TEST(DisplayBuilderGuides, TubesOnePerDrawnGuide) {
    GuideScene s;
    addDeepGuides(*s.hierarchy);
    s.settings.showTubes = true;
    s.settings.tubeColor = {0.1f, 0.2f, 0.3f, 0.5f};
    s.build();
    const DisplayGeometry& mesh = s.layer(8);
    EXPECT_TRUE(mesh.triangles);
    EXPECT_TRUE(mesh.surface);
    EXPECT_FALSE(mesh.overlay);
    // Guides 10 to 40 and 70; not those at level 8 or of a missing group.
    EXPECT_EQ(mesh.vertexCount(), 5u * 401u);
    EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
    EXPECT_EQ(s.builder.layer(8).color, (DisplayRgba{0.1f, 0.2f, 0.3f, 0.5f}));
    // Tubes without guides: no curves and no dots.
    s.settings.showGuides = false;
    s.settings.hiddenGroups = "Fine";
    s.build();
    // Guides 10, 20 and 70 remain. The group of guide 70 lies below Fine and is still drawn, so
    // hiding a group does not hide its descendants.
    EXPECT_EQ(s.layer(8).vertexCount(), 3u * 401u);
    EXPECT_TRUE(s.layer(7).isEmpty());
    EXPECT_TRUE(s.builder.frame().guidePoints.positions.empty());
}

TEST(DisplayBuilderGuides, WithoutAHierarchyTheLayersAreStoredEmpty) {
    DisplayBuilder builder;
    const DisplayFrame& frame = builder.build(DisplayInputs{}, DisplaySettings{});
    // A first build counts as a rebuild even with nothing to draw. The layers then hold empty
    // geometry rather than a null pointer, so a reader can dereference it without asking first.
    EXPECT_TRUE(frame.groupRebuilt[2]);
    EXPECT_TRUE(frame.layers[7].geometryChanged);
    EXPECT_TRUE(frame.layers[7].geometry->isEmpty());
    EXPECT_TRUE(frame.layers[8].geometry->isEmpty());
    EXPECT_TRUE(frame.guidePoints.positions.empty());
}

} // namespace
} // namespace velloran
