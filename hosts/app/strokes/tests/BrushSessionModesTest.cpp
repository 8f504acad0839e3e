/*
 * Checks how a brush session's mode names map to and from its brush settings, with no document or
 * view set. The tests write settings, call setMode and read back both mode() and the settings,
 * since the mode name follows from the settings and changes when they are edited directly. The
 * freeze mode borrows the paint fields, so much of the checking is about setting them aside and
 * giving them back. Names that are refused must leave the session as it was.
 */
#include "app/strokes/BrushSession.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran::app {
namespace {

const std::string goneBrushes =
    "the Width and Density brushes are gone: paint the param's map with the Paint brush instead "
    "(Maps > New map > For: Setting: Width or Setting: Density > Create makes, links and picks "
    "it; Ctrl paints toward 0, which removes hair on a density map)";

// Turns the refusal into text that can be compared whole. Only std::invalid_argument is caught, so
// another exception type would fail the test instead of passing for a refusal.
std::string refusal(BrushSession& session, const std::string& name) {
    try {
        session.setMode(name);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "no refusal";
}

TEST(BrushSessionModes, FreezeSetsThePaintFieldsAsideUntilAnotherMode) {
    BrushSession session;
    BrushToolSettings& settings = session.tool.settings;
    // The five paint fields get values that differ from those freeze mode writes, so both the
    // overwriting and the later restoring show.
    settings.setTool("paint");
    settings.brush.attribute = "length";
    settings.brush.value = 0.3f;
    settings.paintKind = "vertices";
    settings.texturePath = "maps/length.png";
    session.setMode("freeze");
    EXPECT_EQ(session.mode(), "freeze");
    EXPECT_EQ(settings.brush.mode, BrushMode::paint);
    EXPECT_EQ(settings.brush.attribute, "freeze");
    EXPECT_EQ(settings.brush.freezeAttribute, "freeze");
    EXPECT_EQ(settings.brush.value, 1.0f);
    EXPECT_EQ(settings.paintKind, "guides");
    EXPECT_EQ(settings.texturePath, "");

    settings.brush.value = 0.0f; // Ctrl-style unfreezing while in the mode
    session.setMode("freeze");
    // Entering freeze again must not save the fields a second time: they now hold freeze's own
    // attribute and the value 0, and "length" with 0.3 would be lost.
    EXPECT_EQ(session.savedPaint.attribute, "length") << "a second freeze keeps the first";
    EXPECT_EQ(session.savedPaint.value, 0.3f);

    session.setMode("comb");
    EXPECT_EQ(session.mode(), "comb");
    EXPECT_EQ(settings.brush.attribute, "length");
    EXPECT_EQ(settings.brush.value, 0.3f);
    EXPECT_EQ(settings.paintKind, "vertices");
    EXPECT_EQ(settings.texturePath, "maps/length.png");

    // Leaving for comb has already put the fields back, so the later switch to paint finds
    // "length" in place and restores nothing itself.
    session.setMode("paint");
    EXPECT_EQ(settings.brush.attribute, "length") << "restored only when leaving the freeze mode";
}

TEST(BrushSessionModes, RefusedNamesChangeNothing) {
    BrushSession session;
    // Starting from freeze makes a partial change visible: had a refused name already left the
    // mode, the attribute would no longer be "freeze". "Comb" is refused as unknown because names
    // are case-sensitive.
    session.setMode("freeze");
    for (const auto& [name, message] : {std::pair<std::string, std::string>{"width", goneBrushes},
                                        {"density", goneBrushes},
                                        {"Comb", "unknown brush mode 'Comb'"}}) {
        EXPECT_EQ(refusal(session, name), message);
        EXPECT_EQ(session.mode(), "freeze") << name;
        EXPECT_EQ(session.tool.settings.brush.attribute, "freeze");
    }
}

TEST(BrushSessionModes, FreezeIsOnlyThePaintBrushOnTheGuidesFreezeAttribute) {
    // One edit made straight to the settings after entering freeze, and the mode name that must
    // then be read from them.
    struct Case {
        const char* name;
        std::function<void(BrushToolSettings&)> change;
        const char* mode;
    };
    // Freeze needs the paint mode, the guides kind, the freeze attribute and the matching tool all
    // at once; each case after the first breaks one of them. With the attribute changed to "clump"
    // the paint brush reads as the mode "clump", not as "paint".
    for (const Case& c : std::vector<Case>{
             {"as set", [](BrushToolSettings&) {}, "freeze"},
             {"on vertices", [](BrushToolSettings& s) { s.paintKind = "vertices"; }, "paint"},
             {"another attribute", [](BrushToolSettings& s) { s.brush.attribute = "clump"; },
              "clump"},
             {"the place tool", [](BrushToolSettings& s) { s.tool = BrushToolKind::place; },
              "place"},
             {"smoothing", [](BrushToolSettings& s) { s.brush.mode = BrushMode::smooth; },
              "smooth"}}) {
        // A new session for each case keeps one edit from carrying over into the next.
        BrushSession session;
        session.setMode("freeze");
        c.change(session.tool.settings);
        EXPECT_EQ(session.mode(), c.mode) << c.name;
    }
}

TEST(BrushSessionModes, TheOtherSettingsSurviveEveryMode) {
    BrushSession session;
    BrushToolSettings& settings = session.tool.settings;
    settings.radius = 17.0f;
    settings.brush.strength = 0.4f;
    settings.brush.symmetryAxis = 2;
    settings.brush.symmetryCenter = 0.1f;
    settings.brush.topologySymmetry = true;
    settings.brush.level = 2;
    settings.brush.group = "children";
    // Freeze comes twice, entered from comb and from noise and left for place and comb, so its
    // saving and restoring are also shown to leave these settings alone. The session is shared, so
    // a value lost in one mode would stay lost and fail from that name on.
    for (const char* name :
         {"comb",      "freeze", "place",      "draw",  "part",  "flow",      "smooth",
          "lift",      "length", "cut",        "shape", "paint", "attribute", "clump",
          "twist",     "curl",   "straighten", "slide", "move",  "attract",   "erase",
          "direction", "noise",  "freeze",     "comb"}) {
        session.setMode(name);
        EXPECT_EQ(settings.radius, 17.0f) << name;
        EXPECT_EQ(settings.brush.strength, 0.4f) << name;
        EXPECT_EQ(settings.brush.symmetryAxis, 2) << name;
        EXPECT_EQ(settings.brush.symmetryCenter, 0.1f) << name;
        EXPECT_TRUE(settings.brush.topologySymmetry) << name;
        EXPECT_EQ(settings.brush.level, 2) << name;
        EXPECT_EQ(settings.brush.group, "children") << name;
    }
}

} // namespace
} // namespace velloran::app
