/*
 * Runs whole strokes from a list of points through scriptedStroke and judges them by what lands in
 * the session, the mask texture and the host's undo list. The parameterised test takes one row per
 * tool or target, snapshots the groom as text and the mask as pixels, and compares them again
 * after the stroke's undo and redo. Two further tests check where flow sinks land and that a
 * refused stroke throws its message and leaves the undo list empty.
 */
#include "brush/scriptedStroke.h"

#include "brushToolFixtures.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchyJson.h"
#include "guides/GuideSet.h"
#include "guides/PartSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace velloran {
namespace {

using brushtest::groomText;
using brushtest::ToolFixture;

// The three points lie within about one percent of distance 1 from the origin.
const std::vector<Vec3f> acrossTheFront{
    {0.1f, 0.3f, 0.95f}, {0.3f, 0.3f, 0.9f}, {0.5f, 0.3f, 0.8f}};

// One stroke and its expected effect. setUp gets the fixture as well as the settings, so a row can
// also change the session or the host before the stroke.
struct ScriptedRow {
    const char* name;
    std::function<void(ToolFixture&, BrushToolSettings&)> setUp;
    std::vector<Vec3f> points;
    // If scalpMaps is among them it has to come first, since the test looks only at the front
    // entry to decide whether the returned count must be above 0.
    std::vector<StrokeSection> sections; // the sections the committed edit changes
    bool texture = false;                // the edit carries texels
};

struct ScriptedStroke : ToolFixture, ::testing::WithParamInterface<ScriptedRow> {};

BrushToolSettings scriptedSettings() {
    BrushToolSettings settings;
    settings.brush.worldRadius = 0.3f;
    settings.newGuides.matchNeighbors = false;
    return settings;
}

TEST_P(ScriptedStroke, CommitsItsSectionsAndUndoesByteForByte) {
    const ScriptedRow& row = GetParam();
    // The row's setUp runs before the snapshots, so what it does to the session belongs to the
    // state that undo must return to. It must leave the undo list empty, because the test expects
    // exactly one entry after the stroke.
    BrushToolSettings settings = scriptedSettings();
    row.setUp(*this, settings);
    // The stroke must hand the caller's settings back as they were: tool, targets and level are
    // noted here and compared after it.
    const std::string settingsBefore = settings.toolName() + settings.targetsName();
    const int32_t level = settings.brush.level;
    const std::string before = groomText(session) + sectionTexts();
    const std::vector<float> texels = mask->pixels();

    const uint64_t count = scriptedStroke(host, settings, row.points);
    EXPECT_EQ(settings.toolName() + settings.targetsName(), settingsBefore);
    EXPECT_EQ(settings.brush.level, level);
    // This has to stop the test on failure, as back() on an empty list is undefined. A row that
    // changes no section still expects its one entry.
    ASSERT_EQ(host.undoList.size(), 1u);
    const StrokeEdit& edit = host.undoList.back();
    EXPECT_EQ(edit.label, settings.toolName());
    // Walks through all the sections rather than the row's list, so a section that changed without
    // being listed fails just as a listed one that did not.
    for (std::size_t i = 0; i < strokeSectionCount; ++i) {
        const bool expected = std::count(row.sections.begin(), row.sections.end(),
                                         static_cast<StrokeSection>(i)) != 0;
        EXPECT_EQ(edit.sections[i].changed, expected) << sectionName(StrokeSection(i));
    }
    EXPECT_EQ(!edit.texturePaint.tiles.empty(), row.texture);
    // The count is above 0 only for strokes that paint a map, on vertices or in a texture; strokes
    // on guides, parts, flow or sculpt data return 0.
    if (row.texture || (!row.sections.empty() && row.sections.front() == StrokeSection::scalpMaps))
        EXPECT_GT(count, 0u);
    else
        EXPECT_EQ(count, 0u);

    // Taken before the undo, as the state redo must bring back. The texels are kept apart because
    // they are compared as pixels, not as text.
    const std::string after = groomText(session) + sectionTexts();
    const std::vector<float> paintedTexels = mask->pixels();
    ASSERT_TRUE(host.undo());
    EXPECT_EQ(groomText(session) + sectionTexts(), before);
    EXPECT_EQ(mask->pixels(), texels);
    ASSERT_TRUE(host.redo());
    EXPECT_EQ(groomText(session) + sectionTexts(), after);
    EXPECT_EQ(mask->pixels(), paintedTexels);
}

// The last argument turns each row's name into the test's name, so names must be unique and made
// of letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    Tools, ScriptedStroke,
    ::testing::Values(
        ScriptedRow{"Comb",
                    [](ToolFixture&, BrushToolSettings&) {},
                    acrossTheFront,
                    {StrokeSection::guideData}},
        ScriptedRow{"CombWithoutPoints",
                    [](ToolFixture&, BrushToolSettings&) {},
                    {},
                    {StrokeSection::guideData}},
        ScriptedRow{"EraseWithGuidesOnly",
                    [](ToolFixture&, BrushToolSettings& s) { s.brush.mode = BrushMode::erase; },
                    acrossTheFront,
                    {StrokeSection::guideData}},
        ScriptedRow{"Place",
                    [](ToolFixture&, BrushToolSettings& s) {
                        s.tool = BrushToolKind::place;
                        s.newGuides.soloNewGuides = true;
                    },
                    {{0.0f, 0.0f, 1.0f}},
                    {StrokeSection::guideData}},
        ScriptedRow{"Draw",
                    [](ToolFixture&, BrushToolSettings& s) { s.tool = BrushToolKind::draw; },
                    {{0.0f, 0.0f, 1.0f}, {0.0f, 0.2f, 1.2f}, {0.0f, 0.4f, 1.3f}},
                    {StrokeSection::guideData}},
        ScriptedRow{"Part",
                    [](ToolFixture&, BrushToolSettings& s) { s.tool = BrushToolKind::part; },
                    acrossTheFront,
                    {StrokeSection::partData}},
        ScriptedRow{"FlowArrows",
                    [](ToolFixture&, BrushToolSettings& s) { s.tool = BrushToolKind::flow; },
                    acrossTheFront,
                    {StrokeSection::flowData}},
        ScriptedRow{"FlowSinks",
                    [](ToolFixture&, BrushToolSettings& s) {
                        s.tool = BrushToolKind::flow;
                        // A sink name turns the flow stroke from arrows to sinks. Both write
                        // flowData, so this row cannot tell them apart;
                        // ScriptedFlowSinksLandOnTheSnappedPoints counts the sinks.
                        s.flowSink = "whorl";
                    },
                    acrossTheFront,
                    {StrokeSection::flowData}},
        ScriptedRow{"AllTargetsOff",
                    [](ToolFixture& f, BrushToolSettings& s) {
                        // With the three targets off the missing scalp is no error, while the "no
                        // scalp" row of the refusals, which leaves the targets alone, throws.
                        f.session.setScalp(nullptr);
                        s.targetGuides = s.targetParts = s.targetFlow = false;
                    },
                    acrossTheFront,
                    {}},
        ScriptedRow{"SculptComb",
                    [](ToolFixture& f, BrushToolSettings& s) {
                        // The sculpting must exist before the stroke; with level 1 the comb then
                        // changes sculptData and leaves guideData as it was.
                        brushtest::sculptOnPrimary(f.host);
                        s.brush.level = 1;
                    },
                    acrossTheFront,
                    {StrokeSection::sculptData}},
        ScriptedRow{"PaintVertices",
                    [](ToolFixture&, BrushToolSettings& s) {
                        s.brush.mode = BrushMode::paint;
                        // The kind decides where paint goes: "vertices" changes the scalpMaps
                        // section, whereas "texture" below changes no section and carries its
                        // texels in the edit's tiles.
                        s.paintKind = "vertices";
                        s.brush.attribute = "density";
                    },
                    acrossTheFront,
                    {StrokeSection::scalpMaps}},
        ScriptedRow{"PaintTexture",
                    [](ToolFixture&, BrushToolSettings& s) {
                        s.brush.mode = BrushMode::paint;
                        s.paintKind = "texture";
                        s.brush.attribute = "mask";
                    },
                    acrossTheFront,
                    {},
                    true}),
    [](const ::testing::TestParamInfo<ScriptedRow>& info) { return std::string(info.param.name); });

TEST_F(ToolFixture, ScriptedFlowSinksLandOnTheSnappedPoints) {
    BrushToolSettings settings = scriptedSettings();
    settings.tool = BrushToolKind::flow;
    settings.flowSink = "whorl";
    // These points are 1.5 or more from the origin, so a sink stored where the stroke was given,
    // without snapping, would miss the tolerance.
    const std::vector<Vec3f> lifted{{0.0f, 0.0f, 1.5f}, {0.5f, 0.0f, 1.5f}, {0.0f, 0.5f, 1.5f}};
    scriptedStroke(host, settings, lifted);
    const FlowSet& flow = session.flow();
    ASSERT_EQ(flow.sinks.size(), 3u);
    const auto scalp = host.scalp();
    for (std::size_t i = 0; i < 3; ++i) {
        // The infinite search radius finds the nearest surface point however far off the stroke
        // is. Sink i must belong to point i, so the order counts too.
        const SurfacePoint snapped = scalp->closestPoint(lifted[i], INFINITY);
        EXPECT_LT(length(scalp->positionAt(flow.sinks[i].location) - snapped.position), 1e-4f);
    }
}

TEST_F(ToolFixture, ScriptedRefusalsThrowAndCommitNothing) {
    // points defaults to the ordinary stroke, so only a row whose refusal lies in the points
    // themselves has to give them.
    struct Row {
        const char* name;
        std::function<void(BrushToolSettings&)> setUp;
        std::string message;
        std::vector<Vec3f> points = acrossTheFront;
    };
    const std::vector<Row> rows{
        {"place into a Sculpt node before the scalp",
         [this](BrushToolSettings& s) {
             // Two reasons to refuse apply here, no scalp and a tool that cannot shape a Sculpt
             // node; the expected message shows that the tool is checked first.
             session.setScalp(nullptr);
             host.sculptName = "s";
             s.tool = BrushToolKind::place;
         },
         "Velloran sculpt: only shaping brushes (comb, smooth, lift, length, twist, curl, "
         "straighten, attract, cut, direction, noise) shape a Sculpt node's guides (pick no "
         "Sculpt node to place, draw, erase, paint or part)"},
        {"no scalp", [this](BrushToolSettings&) { session.setScalp(nullptr); },
         "the groom has no scalp mesh"},
        {"no map to paint",
         [](BrushToolSettings& s) {
             s.brush.mode = BrushMode::paint;
             s.paintKind = "vertices";
             s.brush.attribute.clear();
         },
         "-attribute names the map to paint"},
        {"a part too short",
         [](BrushToolSettings& s) { s.tool = BrushToolKind::part; },
         "a part needs a longer stroke",
         {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.000001f}}},
        {"unreadable flow data",
         [this](BrushToolSettings& s) {
             // Setting the bad text does not fail here; the stroke does, when it commits. Only the
             // start of the message is given, so the parser's own words may follow.
             session.setFlowData("{not flow");
             s.tool = BrushToolKind::flow;
         },
         "the stroke was not committed: flowData: "},
    };
    for (const Row& row : rows) {
        // Sets the fixture up again for each row, since earlier rows take the scalp away. The
        // Sculpt node's name is cleared as well, or the first row's "s" would still be picked in
        // the later ones.
        SetUp();
        host.sculptName.clear();
        host.undoList.clear();
        BrushToolSettings settings = scriptedSettings();
        row.setUp(settings);
        try {
            scriptedStroke(host, settings, row.points);
            ADD_FAILURE() << row.name << " did not throw";
        } catch (const std::exception& error) {
            // Compares only as many characters as the row gives, so a message may go on after the
            // expected start.
            EXPECT_EQ(std::string(error.what()).substr(0, row.message.size()), row.message)
                << row.name << ": " << error.what();
        }
        EXPECT_TRUE(host.undoList.empty()) << row.name;
    }
}

} // namespace
} // namespace velloran
