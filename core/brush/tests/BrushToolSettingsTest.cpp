/*
 * Checks how the text and number setters of the brush settings turn words into stored state, and
 * how the name getters turn that state back into words. No host, session or view is needed; each
 * test works on its own settings object. The shared rule is that a refused input throws with a
 * fixed message and leaves the earlier state as it was, while numbers out of range are clamped
 * without an error.
 */
#include "brush/BrushToolSettings.h"

#include "brushFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

TEST(BrushToolSettings, ToolNamesPickToolsModesAndTheClumpAttribute) {
    BrushToolSettings settings;
    // Clump isn't a mode of its own: it is paint with the attribute set to clump. The name is
    // worked out from both, so choosing paint afterwards still reads back as clump until the
    // attribute changes.
    settings.setTool("clump");
    EXPECT_EQ(settings.tool, BrushToolKind::brush);
    EXPECT_EQ(settings.brush.mode, BrushMode::paint);
    EXPECT_EQ(settings.brush.attribute, "clump");
    EXPECT_EQ(settings.toolName(), "clump");
    settings.setTool("paint");
    EXPECT_EQ(settings.brush.attribute, "clump") << "paint keeps the attribute it had";
    EXPECT_EQ(settings.toolName(), "clump");

    settings.brush.attribute = "freeze";
    // The word attribute is a second name for paint, as move is for slide; reading back gives the
    // main name.
    settings.setTool("attribute");
    EXPECT_EQ(settings.toolName(), "paint");

    settings.setTool("move");
    EXPECT_EQ(settings.brush.mode, BrushMode::slide);
    EXPECT_EQ(settings.toolName(), "slide");
    settings.setTool("draw");
    EXPECT_EQ(settings.tool, BrushToolKind::draw);
    EXPECT_EQ(settings.brush.mode, BrushMode::slide) << "a creation tool keeps the mode";
    EXPECT_EQ(settings.toolName(), "draw");
}

TEST(BrushToolSettings, RefusedToolNamesChangeNothing) {
    BrushToolSettings settings;
    // Twist is picked first so that the checks at the end would notice a refused name that falls
    // back to another mode.
    settings.setTool("twist");
    const std::string gone =
        "the Width and Density brushes are gone: paint the param's map with the Paint brush "
        "instead (Maps > New map > For: Setting: Width or Setting: Density > Create makes, links "
        "and picks it; Ctrl paints toward 0, which removes hair on a density map)";
    EXPECT_EQ(brushtest::thrownMessage([&] { settings.setTool("density"); }), gone);
    EXPECT_EQ(brushtest::thrownMessage([&] { settings.setTool("width"); }), gone);
    // Mode names are case sensitive, so the capital C makes this one unknown.
    EXPECT_EQ(brushtest::thrownMessage([&] { settings.setTool("Comb"); }),
              "unknown brush mode 'Comb'");
    EXPECT_EQ(settings.tool, BrushToolKind::brush);
    EXPECT_EQ(settings.brush.mode, BrushMode::twist);
}

TEST(BrushToolSettings, SymmetryTakesAxisWordsAndTopology) {
    struct Case {
        const char* text;
        int axis;
        bool topology;
        const char* name;
    };
    for (const Case& c : {Case{"off", -1, false, "none"}, Case{"none", -1, false, "none"},
                          Case{"", -1, false, "none"}, Case{"y", 1, false, "y"},
                          Case{"topology", -1, true, "topology"}}) {
        BrushToolSettings settings;
        // Both fields start away from the expected result, so each word has to write the axis and
        // the topology flag, not just one of them.
        settings.brush.symmetryAxis = 2;
        settings.brush.topologySymmetry = !c.topology;
        settings.setSymmetry(c.text);
        EXPECT_EQ(settings.brush.symmetryAxis, c.axis) << c.text;
        EXPECT_EQ(settings.brush.topologySymmetry, c.topology) << c.text;
        EXPECT_EQ(settings.symmetryName(), c.name) << c.text;
    }
    BrushToolSettings settings;
    settings.setSymmetry("topology");
    // The current state is topology when the capital X is refused, which shows the throw comes
    // before either field is touched.
    EXPECT_EQ(brushtest::thrownMessage([&] { settings.setSymmetry("X"); }),
              "-symmetry takes x, y, z, topology or none");
    EXPECT_TRUE(settings.brush.topologySymmetry) << "a refused axis changes nothing";
    // A number that is no axis reads as none and doesn't throw.
    EXPECT_EQ(symmetryAxisName(7), std::string("none"));
}

TEST(BrushToolSettings, TargetsAreCommaSeparatedWords) {
    BrushToolSettings settings;
    EXPECT_EQ(settings.targetsName(), "guides");
    // Spaces around words and the empty word after the last comma are ignored. The list replaces
    // the old targets; it doesn't add to them.
    settings.setTargets(" guides , flow ,");
    EXPECT_TRUE(settings.targetGuides);
    EXPECT_FALSE(settings.targetParts);
    EXPECT_TRUE(settings.targetFlow);
    EXPECT_EQ(settings.targetsName(), "guides,flow");
    settings.setTargets("p a r t s");
    EXPECT_EQ(settings.targetsName(), "parts") << "white space inside a word is dropped";

    // The first word is valid, yet guides isn't switched on: the whole list has to be read before
    // any of it is stored.
    EXPECT_EQ(brushtest::thrownMessage([&] { settings.setTargets("guides,hair"); }),
              "-targets takes guides, parts, flow (comma separated) or none");
    EXPECT_EQ(settings.targetsName(), "parts") << "a refused list changes nothing";
    settings.setTargets("none");
    EXPECT_EQ(settings.targetsName(), "none");
    // Flow is set first so that the empty text has a target to clear.
    settings.setTargets("flow");
    settings.setTargets("");
    EXPECT_EQ(settings.targetsName(), "none");
}

TEST(BrushToolSettings, NumericSettersClamp) {
    BrushToolSettings settings;
    settings.setRadius(0.5f);
    EXPECT_EQ(settings.radius, 1.0f);
    // NaN compares false with everything, so it could slip through a careless clamp; the radius
    // has to end at 1.
    settings.setRadius(std::nanf(""));
    EXPECT_EQ(settings.radius, 1.0f);
    settings.setRadius(30.0f);
    EXPECT_EQ(settings.radius, 30.0f);
    settings.setHardness(1.5f);
    EXPECT_EQ(settings.brush.falloff.hardness, 1.0f);
    settings.setHardness(-2.0f);
    EXPECT_EQ(settings.brush.falloff.hardness, 0.0f);
    // The first pair fixes the element type for the bare braces after it. Values below 1 become 1,
    // and 40 shows no cap at that size.
    for (const auto& [given, stored] : {std::pair{0, 1}, {1, 1}, {2, 2}, {-5, 1}, {40, 40}}) {
        settings.setSegments(given);
        EXPECT_EQ(settings.newGuides.segments, stored) << given;
    }
    // Sizes are held between 4 and 16384, so 3 rises to 4 and 20000 falls to 16384.
    for (const auto& [given, stored] : {std::pair{3, 4}, {20000, 16384}, {512, 512}}) {
        settings.setTextureSize(given);
        EXPECT_EQ(settings.textureSize, stored) << given;
    }
    settings.setSmoothStrength(-1.0f);
    EXPECT_EQ(settings.smoothStrength, 0.0f);
    settings.setSmoothStrength(std::nanf(""));
    EXPECT_EQ(settings.smoothStrength, 0.0f);
    settings.setPaintColor({-1.0f, 0.25f, 2.0f, 1.0f});
    EXPECT_EQ(settings.paintColor, (std::array<float, 4>{0.0f, 0.25f, 1.0f, 1.0f}));
    // Inverting takes each clamped channel from 1, alpha included: 0.25 becomes 0.75 and an alpha
    // of 1 becomes 0.
    EXPECT_EQ(paintColor(settings, true), (std::array<float, 4>{1.0f, 0.75f, 0.0f, 0.0f}));
}

TEST(BrushToolSettings, ProfilesParseStoreAndWriteBack) {
    BrushToolSettings settings;
    settings.setStrengthProfile("[[0, 1], [1, 1]]");
    EXPECT_EQ(settings.brush.strengthProfile, nullptr) << "an all-ones profile scales nothing";
    EXPECT_EQ(settings.strengthProfileText(), "");
    // The same all-ones text is kept as a falloff, whereas the strength profile above drops it to
    // null. The two setters don't share that rule.
    settings.setFalloffProfile("[[0, 1], [1, 1]]");
    ASSERT_NE(settings.brush.falloff.ramp, nullptr);
    EXPECT_EQ(settings.falloffProfileText(), "[[0.0,1.0],[1.0,1.0]]");
    // Text of blanks alone counts as empty and clears the ramp.
    settings.setFalloffProfile("   ");
    EXPECT_EQ(settings.brush.falloff.ramp, nullptr);

    settings.setFalloffProfile("[[0, 1], [0.5, 0.56], [1, 0]]");
    ASSERT_NE(settings.brush.falloff.ramp, nullptr);
    EXPECT_EQ(settings.brush.falloff.ramp->keys.size(), 3u);
    EXPECT_FALSE(settings.brush.falloff.ramp->linear);
    settings.setStrengthProfile("[[0, 0.25], [1, 1]]");
    ASSERT_NE(settings.brush.strengthProfile, nullptr);
    EXPECT_EQ(settings.brush.strengthProfile->keys.size(), 2u);
    EXPECT_EQ(settings.strengthProfileText(), "[[0.0,0.25],[1.0,1.0]]");

    // The shared pointer is compared, not the keys, so even an equal copy put in place by the
    // failed call would be noticed.
    const auto kept = settings.brush.strengthProfile;
    EXPECT_EQ(brushtest::thrownMessage([&] { settings.setStrengthProfile("{not json"); }),
              "strengthProfile: ramp: malformed JSON");
    EXPECT_EQ(settings.brush.strengthProfile, kept) << "a failed parse keeps the old profile";
    EXPECT_EQ(brushtest::thrownMessage([&] { settings.setFalloffProfile("[[0"); }),
              "falloffProfile: ramp: malformed JSON");

    Ramp linear = linearRamp(1.0f, 0.0f);
    // The text is a bare list of keys for an ordinary ramp and an object with keys and linear once
    // this flag is set.
    linear.linear = true;
    EXPECT_EQ(rampText(std::make_shared<const Ramp>(linear)),
              R"({"keys":[[0.0,1.0],[1.0,0.0]],"linear":true})");
    EXPECT_EQ(rampText(nullptr), "");
}

TEST(BrushToolSettings, SelectionTakesHiddenGroupsAndSoftWeights) {
    const GuideHierarchy hierarchy = brushtest::familyHierarchy();
    BrushToolSettings settings;
    // Guide 1 is passed in, but selectedOnly is still off, so no selection reaches the brush.
    settings.setSelection(hierarchy, {"children"}, {1}, 1.0f);
    EXPECT_EQ(settings.brush.hiddenGroups, (std::set<std::string>{"children"}));
    EXPECT_EQ(settings.brush.selection, nullptr) << "not confined without selectedOnly";

    settings.selectedOnly = true;
    settings.setSelection(hierarchy, {}, {1}, 1.0f);
    ASSERT_NE(settings.brush.selection, nullptr);
    // The brush holds a plain pointer into the weights kept by selectionWeights, so the two have
    // to change together.
    EXPECT_EQ(settings.brush.selection, settings.selectionWeights.get());
    EXPECT_EQ(settings.brush.selection->at(1), 1.0f);
    EXPECT_TRUE(settings.brush.hiddenGroups.empty());
}

TEST(BrushToolSettings, StepAndTints) {
    EXPECT_EQ(step01(0.0f), 1.0f);
    EXPECT_EQ(step01(-2.0f), 1.0f);
    // NaN lands on 1 along with zero and the negatives: only a value known to be above 0 gives 0.
    EXPECT_EQ(step01(std::nanf("")), 1.0f);
    EXPECT_EQ(step01(0.3f), 0.0f);

    BrushToolSettings settings;
    using Tint = std::array<float, 3>;
    // The same settings have two tints, one by tool kind and one by brush mode, and they differ
    // even for the defaults.
    EXPECT_EQ(brushTintForKind(settings), (Tint{1.0f, 0.8f, 0.2f}));
    EXPECT_EQ(brushTintForMode(settings), (Tint{1.0f, 1.0f, 1.0f}));
    settings.setTool("erase");
    EXPECT_EQ(brushTintForKind(settings), (Tint{1.0f, 0.3f, 0.3f}));
    EXPECT_EQ(brushTintForMode(settings), (Tint{1.0f, 0.35f, 0.3f}));
    settings.setTool("flow");
    EXPECT_EQ(brushTintForKind(settings), (Tint{1.0f, 0.55f, 0.1f}));
    settings.setTool("place");
    EXPECT_EQ(brushTintForKind(settings), (Tint{0.3f, 1.0f, 0.4f}));
    EXPECT_EQ(defaultBrushTint(), (Tint{1.0f, 0.3f, 0.3f}));
}

} // namespace
} // namespace velloran
