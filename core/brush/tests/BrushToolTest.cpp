/*
 * Takes the brush tool through whole strokes, from press over moves to release, for each kind of
 * tool and for the cases in which it refuses to work. A press either starts a stroke at once or,
 * with the modifier flag, waits until the pointer has moved far enough to tell a drag from a
 * click. Release reports which of these it was and commits at most one edit to host.undoList. Two
 * tables of rows run the same stroke with different settings: one checks what is committed and
 * undone, the other what is reported.
 */
#include "brush/BrushTool.h"

#include "brushToolFixtures.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchyJson.h"
#include "guides/PartSet.h"

#include <gtest/gtest.h>

#include <functional>

namespace velloran {
namespace {

using brushtest::groomText;
using brushtest::ToolFixture;

struct BrushToolLifecycle : ToolFixture {
    // Returns -1 for a guide that lacks the attribute, which keeps it apart from one that stores
    // 0. The freeze checks depend on this, since unfreezing removes the attribute.
    float attribute(uint64_t id, const std::string& name) {
        const auto& attributes = guide(id).attributes;
        const auto found = attributes.find(name);
        return found == attributes.end() ? -1.0f : found->second;
    }
};

TEST_F(BrushToolLifecycle, ADeferredPressBecomesASmoothStrokeOnlyBeyondFourPixels) {
    // The two modes smooth in different ways: comb is switched to smooth mode, while shape stays
    // in its mode and gets the smoothTubes flag.
    for (const BrushMode mode : {BrushMode::comb, BrushMode::shape}) {
        tool.settings.brush.mode = mode;
        const auto [x, y] = tipPixel(4);
        EXPECT_FALSE(tool.press(host, view, x, y, 1.0f, strokeModifierFlag));
        // The distance has to be greater than 4, so a move of 4.0 still waits and 4.01 starts the
        // stroke.
        tool.move(host, view, x + 4.0f, y, 1.0f);
        EXPECT_FALSE(tool.active) << "exactly 4 pixels is no drag";
        EXPECT_TRUE(tool.pendingPress);
        tool.move(host, view, x + 4.01f, y, 1.0f);
        ASSERT_TRUE(tool.active);
        EXPECT_FALSE(tool.pendingPress);
        // The anchor is the pixel of the press. Taking it from the move that crossed the limit
        // would start the stroke 4 pixels late.
        const auto [ax, ay] = pixelOf(tool.anchorPoint);
        EXPECT_NEAR(ax, x, 0.01f) << "the stroke starts where the button went down";
        EXPECT_NEAR(ay, y, 0.01f);
        if (mode == BrushMode::shape) {
            EXPECT_EQ(tool.settings.brush.mode, BrushMode::shape);
            EXPECT_TRUE(tool.settings.brush.smoothTubes);
        } else {
            EXPECT_EQ(tool.settings.brush.mode, BrushMode::smooth);
        }
        // The label keeps the name of the mode that was chosen, although the stroke runs as
        // smoothing.
        EXPECT_EQ(tool.strokeLabel(), brushModeName(mode));
        EXPECT_EQ(tool.release(host, view), StrokeRelease::stroke);
        // Release has to undo the switch made for the modifier, or the next stroke would go on
        // smoothing.
        EXPECT_EQ(tool.settings.brush.mode, mode);
        EXPECT_FALSE(tool.settings.brush.smoothTubes);
        EXPECT_FALSE(tool.modifierActive);
    }
}

TEST_F(BrushToolLifecycle, AClickSolosTheGuideWithItsMirrorAndTakesItsGroup) {
    tool.settings.radius = 8.0f;
    tool.settings.brush.symmetryAxis = 0;
    // Level 1 and this group would both leave out guide 2, which is in primary at level 0. The
    // click finds it anyway and then points the filter at it.
    tool.settings.brush.level = 1;
    tool.settings.brush.group = "elsewhere";
    const auto [x, y] = tipPixel(2);
    tool.press(host, view, x, y, 1.0f, strokeModifierFlag);
    EXPECT_EQ(tool.release(host, view), StrokeRelease::click);
    ASSERT_EQ(host.undoList.size(), 1u);
    EXPECT_EQ(host.undoList.back().label, "solo");
    // 0 is free and 1 is frozen. Guide 2 was clicked; 1, 5 and 6 stay free along with it, and the
    // other four are frozen.
    for (const auto& [id, value] : std::vector<std::pair<uint64_t, float>>{
             {1, 0}, {2, 0}, {5, 0}, {6, 0}, {3, 1}, {4, 1}, {7, 1}, {8, 1}})
        EXPECT_EQ(attribute(id, "freeze"), value) << id;
    EXPECT_EQ(tool.settings.brush.level, 0);
    EXPECT_EQ(tool.settings.brush.group, "primary");
    EXPECT_FALSE(tool.active);

    // Empty space unfreezes everything; a second time there is nothing to drop.
    for (const std::size_t commits : {2u, 2u}) {
        tool.press(host, view, 1.0f, 1.0f, 1.0f, strokeModifierFlag);
        EXPECT_EQ(tool.release(host, view), StrokeRelease::click);
        EXPECT_EQ(host.undoList.size(), commits);
        EXPECT_EQ(attribute(1, "freeze"), -1.0f);
    }
}

TEST_F(BrushToolLifecycle, TheCreationToolsNeverTurnAPressIntoAStrokeOrAClick) {
    tool.settings.tool = BrushToolKind::place;
    const std::string before = groomText(session);
    const auto [x, y] = tipPixel(1);
    tool.press(host, view, x, y, 1.0f, strokeModifierFlag);
    // 10 pixels would be enough to turn a brush press into a stroke, but with the place tool the
    // press goes on waiting and ends as a click that edits nothing.
    tool.move(host, view, x + 10.0f, y, 1.0f);
    EXPECT_FALSE(tool.active);
    EXPECT_EQ(tool.release(host, view), StrokeRelease::click);
    EXPECT_TRUE(host.undoList.empty());
    EXPECT_EQ(groomText(session), before);
    // The first release used up the waiting press, so a second one has nothing to end.
    EXPECT_EQ(tool.release(host, view), StrokeRelease::none);
}

TEST_F(BrushToolLifecycle, PickTakesTheLevelOfTheGuideUnderTheCursor) {
    tool.settings.radius = 8.0f;
    tool.settings.brush.level = 3;
    // -2 means that no guide is there. It has to differ from -1, which as a level setting lets all
    // levels through.
    EXPECT_EQ(tool.pick(host, view, 1.0f, 1.0f), -2);
    EXPECT_EQ(tool.settings.brush.level, 3);
    const auto [x, y] = pixelOf(guide(7).points.back());
    // The level setting is still 3 here, where no guide of the fixture lives, so picking doesn't
    // go by the current filter.
    EXPECT_EQ(tool.pick(host, view, x + 0.3f, y), 1);
    EXPECT_EQ(tool.settings.brush.group, "primary_children");
}

TEST_F(BrushToolLifecycle, AStrokeThatChangesNothingCommitsNothingButClearsThePreviews) {
    const auto [x, y] = tipPixel(1);
    // A press without a move already puts the stroke's working guides into the session as a
    // preview.
    ASSERT_TRUE(tool.press(host, view, x, y, 1.0f, 0));
    EXPECT_NE(session.editedHierarchy(), nullptr) << "the stroke shows its guides";
    // It still counts as a stroke and not as a click. With nothing changed there is no edit, but
    // the session's preview and the tool's own guides have to be let go.
    EXPECT_EQ(tool.release(host, view), StrokeRelease::stroke);
    EXPECT_TRUE(host.undoList.empty());
    EXPECT_EQ(session.editedHierarchy(), nullptr);
    EXPECT_EQ(tool.editedGuides, nullptr);
}

TEST_F(BrushToolLifecycle, ACombStrokeIsUndoneAndRedoneByteForByte) {
    // The groom is compared as text, so a value restored only nearly right, or written in another
    // form, would fail.
    const std::string before = groomText(session);
    const auto [x, y] = tipPixel(4);
    EXPECT_EQ(drag({{x, y}, {x + 3, y}, {x + 6, y}, {x + 9, y}}), StrokeRelease::stroke);
    ASSERT_EQ(host.undoList.size(), 1u);
    EXPECT_EQ(host.undoList.back().label, "comb");
    const std::string after = groomText(session);
    EXPECT_NE(after, before);
    ASSERT_TRUE(host.undo());
    EXPECT_EQ(groomText(session), before);
    ASSERT_TRUE(host.redo());
    EXPECT_EQ(groomText(session), after);
}

TEST_F(BrushToolLifecycle, StrokeChangedTellsWhetherADabTookEffect) {
    struct Case {
        const char* name;
        BrushMode mode;
        bool overTip; // else through the empty corner, beside the sphere
        bool changed;
    };
    for (const Case& c : {Case{"comb over a guide", BrushMode::comb, true, true},
                          Case{"comb beside the scalp", BrushMode::comb, false, false},
                          Case{"paint over a guide", BrushMode::paint, true, true}}) {
        tool.settings.brush.mode = c.mode;
        // A radius of 6 keeps the drag along the corner, from (1, 1) to (10, 1), away from every
        // guide.
        tool.settings.radius = 6.0f;
        const auto [x, y] = c.overTip ? tipPixel(4) : std::array<float, 2>{1.0f, 1.0f};
        ASSERT_TRUE(tool.press(host, view, x, y, 1.0f, 0)) << c.name;
        for (const float dx : {3.0f, 6.0f, 9.0f})
            tool.move(host, view, x + dx, y, 1.0f);
        // Asked while the stroke is still running, since release ends it.
        EXPECT_EQ(tool.strokeChanged(), c.changed) << c.name;
        tool.release(host, view);
    }
}

// One tool of the undo table. setUp runs on the finished fixture just before the stroke and may
// change the session, the host and the tool.
struct ToolRow {
    const char* name;
    std::function<void(ToolFixture&)> setUp;
    StrokeSection section; // the section the stroke commits
    // When this is true the section above is ignored, and the test expects changed texels and no
    // changed section at all.
    bool texels = false;   // a texture stroke: texels, no section
};

struct BrushToolUndo : ToolFixture, ::testing::WithParamInterface<ToolRow> {};

TEST_P(BrushToolUndo, EveryToolCommitsOneEditThatUndoesByteForByte) {
    const ToolRow& row = GetParam();
    tool.settings.frontFacingOnly = false;
    tool.settings.newGuides.matchNeighbors = false;
    row.setUp(*this);
    // Taken after the row's own setUp, because some rows change the host or the session and undo
    // has to return to that state, not to the plain fixture.
    const std::string before = groomText(session) + sectionTexts();
    const std::vector<float> texels = mask->pixels();
    const auto [x, y] = tipPixel(4);
    EXPECT_EQ(drag({{x, y}, {x + 3, y}, {x + 6, y - 1}, {x + 9, y - 2}, {x + 12, y - 2}}),
              StrokeRelease::stroke);
    // gtest evaluates the streamed part only when the check fails, so front() isn't called on an
    // empty list.
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    ASSERT_EQ(host.undoList.size(), 1u);
    const StrokeEdit& edit = host.undoList.back();
    EXPECT_EQ(edit.label, tool.settings.toolName());
    // Walks through all the sections, so a tool that also touches one it shouldn't is caught and
    // named.
    for (std::size_t i = 0; i < strokeSectionCount; ++i)
        EXPECT_EQ(edit.sections[i].changed, !row.texels && i == std::size_t(row.section))
            << sectionName(StrokeSection(i));
    EXPECT_EQ(edit.textureMap.empty(), !row.texels);
    const std::string after = groomText(session) + sectionTexts();
    const std::vector<float> painted = mask->pixels();
    // A texture stroke is judged by its texels, any other by the before and after text of its
    // section. This rules out an edit marked as changed that holds the same text twice.
    EXPECT_TRUE(row.texels ? painted != texels
                           : edit.section(row.section).before != edit.section(row.section).after);
    ASSERT_TRUE(host.undo());
    EXPECT_EQ(groomText(session) + sectionTexts(), before);
    EXPECT_EQ(mask->pixels(), texels);
    ASSERT_TRUE(host.redo());
    EXPECT_EQ(groomText(session) + sectionTexts(), after);
    EXPECT_EQ(mask->pixels(), painted);
    EXPECT_EQ(session.editedHierarchy(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, BrushToolUndo,
    ::testing::Values(
        ToolRow{"Comb", [](ToolFixture&) {}, StrokeSection::guideData},
        ToolRow{"Erase",
                [](ToolFixture& f) {
                    f.tool.settings.brush.mode = BrushMode::erase;
                    f.tool.settings.radius = 6.0f;
                },
                StrokeSection::guideData},
        ToolRow{"PaintOnGuides",
                [](ToolFixture& f) { f.tool.settings.brush.mode = BrushMode::paint; },
                StrokeSection::guideData},
        ToolRow{"PaintVertices",
                [](ToolFixture& f) {
                    f.tool.settings.brush.mode = BrushMode::paint;
                    f.tool.settings.paintKind = "vertices";
                    f.tool.settings.brush.attribute = "density";
                },
                StrokeSection::scalpMaps},
        ToolRow{"PaintTexture",
                [](ToolFixture& f) {
                    f.tool.settings.brush.mode = BrushMode::paint;
                    f.tool.settings.paintKind = "texture";
                    f.tool.settings.brush.attribute = "mask";
                },
                StrokeSection::guideData, true},
        ToolRow{"Place", [](ToolFixture& f) { f.tool.settings.tool = BrushToolKind::place; },
                StrokeSection::guideData},
        ToolRow{"Draw", [](ToolFixture& f) { f.tool.settings.tool = BrushToolKind::draw; },
                StrokeSection::guideData},
        ToolRow{"Part", [](ToolFixture& f) { f.tool.settings.tool = BrushToolKind::part; },
                StrokeSection::partData},
        ToolRow{"FlowArrows", [](ToolFixture& f) { f.tool.settings.tool = BrushToolKind::flow; },
                StrokeSection::flowData},
        ToolRow{"FlowSink",
                [](ToolFixture& f) {
                    // The same flow tool as in the row before; the named sink alone makes it place
                    // a whorl, and both end in flowData.
                    f.tool.settings.tool = BrushToolKind::flow;
                    f.tool.settings.flowSink = "whorl";
                },
                StrokeSection::flowData},
        ToolRow{"Sculpt", [](ToolFixture& f) { brushtest::sculptOnPrimary(f.host); },
                StrokeSection::sculptData},
        ToolRow{"Shot", [](ToolFixture& f) { f.host.setShot(true, 0.5, 12, "shot12"); },
                StrokeSection::correctiveData}),
    [](const ::testing::TestParamInfo<ToolRow>& info) { return std::string(info.param.name); });

TEST_F(BrushToolLifecycle, StrokeAlongRunsAWholeStrokeAndUndoesItsModifier) {
    tool.settings.tool = BrushToolKind::place;
    tool.settings.newGuides.matchNeighbors = false;
    int steps = 0;
    // The callback runs after each point except the first, so one point gives 0 calls and the
    // three points below give 2.
    EXPECT_TRUE(tool.strokeAlong(host, view, {{32, 32}}, 1.0f, 0, [&] { ++steps; }));
    EXPECT_EQ(steps, 0) << "one point is the first step only";
    EXPECT_EQ(host.undoList.size(), 1u) << "and still commits";

    tool.settings.tool = BrushToolKind::brush;
    tool.settings.brush.mode = BrushMode::twist;
    const auto [x, y] = tipPixel(4);
    // With the modifier flag the stroke smooths from its first point, without the wait of a
    // pressed button. Unlike after a deferred press, the label is smooth, not the chosen mode.
    EXPECT_TRUE(tool.strokeAlong(host, view, {{x, y}, {x + 4, y}, {x + 8, y}}, 1.0f,
                                 strokeModifierFlag, [&] { ++steps; }));
    EXPECT_EQ(steps, 2);
    ASSERT_EQ(host.undoList.size(), 2u);
    EXPECT_EQ(host.undoList.back().label, "smooth");
    EXPECT_EQ(tool.settings.brush.mode, BrushMode::twist);

    // Without a scalp the stroke can't begin, but the modifier has been applied by then. The early
    // way out has to put twist back as well.
    session.setScalp(nullptr);
    EXPECT_FALSE(tool.strokeAlong(host, view, {{x, y}, {x + 4, y}}, 1.0f, strokeModifierFlag, {}));
    EXPECT_EQ(tool.settings.brush.mode, BrushMode::twist) << "also when it never started";
}

TEST_F(BrushToolLifecycle, APlaceStrokeSolosExactlyTheGuidesItAdded) {
    tool.settings.tool = BrushToolKind::place;
    tool.settings.newGuides.soloNewGuides = true;
    tool.settings.newGuides.matchNeighbors = false;
    drag({{32, 32}});
    ASSERT_EQ(host.undoList.size(), 1u);
    const auto guides = host.guides();
    ASSERT_EQ(guides->guides.size(), 9u);
    // The fixture has guides 1 to 8, so the placed one is the only id above 8. It stays free at 0,
    // and all the older ones are frozen at 1.
    for (const HierarchyGuide& placed : guides->guides)
        EXPECT_EQ(attribute(placed.id, "freeze"), placed.id > 8 ? 0.0f : 1.0f) << placed.id;
}

struct ReportCase {
    const char* name;
    std::function<void(ToolFixture&)> setUp;
    // Only the start is compared, because the end can hold details from a parser or an exception.
    std::string message; // the start of the one report line; empty for none
    std::size_t commits;
};

struct BrushToolReports : ToolFixture, ::testing::WithParamInterface<ReportCase> {};

TEST_P(BrushToolReports, EachRefusalIsOneReportLine) {
    const ReportCase& row = GetParam();
    // The pixel is worked out while the fixture is still whole, since a row may take away the
    // scalp or spoil the guide data.
    const auto [x, y] = tipPixel(4);
    row.setUp(*this);
    const std::string before = sectionTexts();
    drag({{x, y}, {x + 4, y}, {x + 8, y}, {x + 12, y + 2}});
    if (row.message.empty()) {
        EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    } else {
        // The drag has four points, so exactly one message also means that the refusal isn't
        // repeated for each move.
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].substr(0, row.message.size()), row.message) << host.messages[0];
    }
    EXPECT_EQ(host.undoList.size(), row.commits);
    // Rows that commit do change their section, so the texts are compared only where nothing may
    // be stored.
    if (row.commits == 0) {
        EXPECT_EQ(sectionTexts(), before);
    }
    // Refused or not, the stroke has to be over and its preview gone, or the next press would
    // start from leftovers.
    EXPECT_FALSE(tool.active);
    EXPECT_EQ(session.editedHierarchy(), nullptr);
}

// Shared by the two rows that slide on a sculpt node, one of them in shot mode.
const char* const sculptRefusalText =
    "Velloran sculpt: only shaping brushes (comb, smooth, lift, length, twist, curl, straighten, "
    "attract, cut, direction, noise) shape a Sculpt node's guides (pick no Sculpt node to place, "
    "draw, erase, paint or part)";

INSTANTIATE_TEST_SUITE_P(
    Rows, BrushToolReports,
    ::testing::Values(
        ReportCase{"NoScalp", [](ToolFixture& f) { f.session.setScalp(nullptr); },
                   "Velloran brush: the groom has no scalp mesh", 0},
        ReportCase{"SlideOnASculptNode",
                   [](ToolFixture& f) {
                       // Slide is a brush mode but not one of the shaping brushes in the list, so
                       // it's refused like the creation tools.
                       f.host.sculptName = "s";
                       f.tool.settings.brush.mode = BrushMode::slide;
                   },
                   sculptRefusalText, 0},
        ReportCase{"SculptStrengthZero",
                   [](ToolFixture& f) {
                       f.host.sculptName = "s";
                       f.host.sculpt.emplace();
                       f.host.sculpt->node = "s";
                       // 0.0005 isn't exactly 0, yet it is treated and reported as 0, so very
                       // small strengths are refused too.
                       f.host.sculpt->strength = 0.0005;
                   },
                   "Velloran sculpt: s: its strength is 0: raise it to sculpt", 0},
        ReportCase{"SculptTargetThrows", [](ToolFixture& f) { f.host.sculptName = "s"; },
                   "Velloran sculpt: s: ", 0},
        ReportCase{"EraseInShotMode",
                   [](ToolFixture& f) {
                       f.host.setShot(true, 0.5, 12, "");
                       f.tool.settings.brush.mode = BrushMode::erase;
                   },
                   "Velloran corrective: only shaping brushes record into a corrective (pick the "
                   "Base groom in Sculpt > Correctives to place, draw, erase, paint or part)",
                   0},
        ReportCase{"ShotModeWithASculptNode",
                   [](ToolFixture& f) {
                       // Both a shot and a sculpt node are active here. The sculpt text comes out,
                       // so the node is looked at ahead of the corrective.
                       f.host.setShot(true, 0.5, 12, "");
                       f.host.sculptName = "s";
                       f.tool.settings.brush.mode = BrushMode::slide;
                   },
                   sculptRefusalText, 0},
        ReportCase{"PaintWithoutAMap",
                   [](ToolFixture& f) {
                       f.tool.settings.brush.mode = BrushMode::paint;
                       f.tool.settings.paintKind = "vertices";
                       // The map name is emptied while paintKind asks for vertices. There is no
                       // map to fall back on, so the stroke is refused with a hint.
                       f.tool.settings.brush.attribute.clear();
                   },
                   "Velloran paint: pick a map to paint (Maps > Paint)", 0},
        ReportCase{"UnreadableFlowDataRefusesAFlowStroke",
                   [](ToolFixture& f) {
                       // A flow stroke has to add to the stored flow data, so text it can't read
                       // refuses the commit; writing anyway would lose what is there. A later row
                       // shows that a comb stroke still commits with the same bad text.
                       f.session.setFlowData("{not flow");
                       f.tool.settings.tool = BrushToolKind::flow;
                   },
                   "Velloran brush: the stroke was not committed: flowData: ", 0},
        ReportCase{"UnreadableGuideDataRefusesAPlaceStroke",
                   [](ToolFixture& f) {
                       f.session.setGuideData("{not guides");
                       f.tool.settings.tool = BrushToolKind::place;
                   },
                   "Velloran brush: the stroke was not committed: guideData: ", 0},
        ReportCase{"UnreadableMapsRefuseAVertexPaintStroke",
                   [](ToolFixture& f) {
                       // The maps are stored as one text, so the density map can't be written back
                       // while that text is unreadable.
                       f.session.setScalpMapsText("{not maps");
                       f.tool.settings.brush.mode = BrushMode::paint;
                       f.tool.settings.paintKind = "vertices";
                       f.tool.settings.brush.attribute = "density";
                   },
                   "Velloran brush: the stroke was not committed: scalpMaps: ", 0},
        ReportCase{"UnreadableFlowDataLeavesACombWithoutFlow",
                   [](ToolFixture& f) { f.session.setFlowData("{not flow"); }, "", 1},
        ReportCase{"UnreadablePartDataWhileCombingParts",
                   [](ToolFixture& f) {
                       // A warning and not a refusal: the unreadable parts are reported, while the
                       // guides combed in the same stroke are still committed as one edit.
                       f.session.setPartData("{not parts");
                       f.tool.settings.targetParts = true;
                   },
                   "Velloran brush: ", 1},
        ReportCase{"UnknownSinkKind",
                   [](ToolFixture& f) {
                       f.tool.settings.tool = BrushToolKind::flow;
                       // An unknown sink word is refused by name and not replaced by some default
                       // kind.
                       f.tool.settings.flowSink = "spiral";
                   },
                   "Velloran flow: flow sink: unknown kind 'spiral'", 0},
        ReportCase{"APartStrokeCommits",
                   [](ToolFixture& f) { f.tool.settings.tool = BrushToolKind::part; }, "", 1}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

TEST_F(BrushToolLifecycle, AOnePointPartCommitsAndReportsNothing) {
    tool.settings.tool = BrushToolKind::part;
    const auto [x, y] = tipPixel(4);
    // Both points are the same pixel, so the part has no length. It ends as a stroke, but there is
    // neither a message nor an entry to undo.
    EXPECT_EQ(drag({{x, y}, {x, y}}), StrokeRelease::stroke);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.undoList.empty());
}

} // namespace
} // namespace velloran
