/*
 * Tests how a script's name=value text becomes a brush setting. Reading and applying are separate
 * steps: readScriptedBrushSetting returns either a parsed setting or a refusal message, and
 * applyScriptedBrushSetting writes the setting into its field, returning false for names it leaves
 * to the caller. Numbers and switches are refused while reading, but a bad profile or symmetry
 * passes that step and throws when applied, with the old value kept.
 */
#include "brush/ScriptedBrushSetting.h"

#include "brush/BrushToolSettings.h"
#include "brush/brushSettingCatalog.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace velloran {
namespace {

ScriptedBrushSetting readSetting(const std::string& text) {
    auto read = readScriptedBrushSetting(text);
    // A refusal is reported without ending the test, and the caller goes on with a default
    // setting, so later checks in the same test may fail as well.
    if (const std::string* refusal = std::get_if<std::string>(&read))
        ADD_FAILURE() << text << ": " << *refusal;
    return std::get_if<ScriptedBrushSetting>(&read) ? std::get<ScriptedBrushSetting>(read)
                                                    : ScriptedBrushSetting{};
}

// Each name scripts use, in any case, keyed by the catalogue where the brush panel shows the
// setting, and set into its field of the settings; the brush session's two are left to it.
TEST(ScriptedBrushSetting, EachNameSetsItsFieldKeyedByTheCatalogue) {
    // The key is the setting's own spelling whatever case the script used, and may be another
    // word: maskbyscalp leads to frontFacingOnly. A setting that is not in the catalogue still has
    // a key and a field. Profiles are compared as rewritten text, so [0, 0.25] comes back as
    // [0.0,0.25].
    const struct {
        const char* text;
        const char* key;
        bool catalogued;
        std::function<bool(const BrushToolSettings&)> set;
    } cases[] = {
        {"Radius=40", "radius", true, [](const auto& s) { return s.radius == 40.0f; }},
        {"strength=-0.5", "strength", true,
         [](const auto& s) { return s.brush.strength == -0.5f; }},
        {"hardness=5", "hardness", false,
         [](const auto& s) { return s.brush.falloff.hardness == 5.0f; }},
        {"strengthProfile=[[0, 0.25], [1, 1]]", "strengthProfile", true,
         [](const auto& s) { return s.strengthProfileText() == "[[0.0,0.25],[1.0,1.0]]"; }},
        {"FALLOFFPROFILE=[[0, 1], [1, 0]]", "falloffProfile", true,
         [](const auto& s) { return s.falloffProfileText() == "[[0.0,1.0],[1.0,0.0]]"; }},
        {"symmetry=topology", "symmetry", true,
         [](const auto& s) { return s.brush.topologySymmetry; }},
        {"symmetrycenter=0.25", "symmetryCenter", false,
         [](const auto& s) { return s.brush.symmetryCenter == 0.25f; }},
        {"level=-1", "level", false, [](const auto& s) { return s.brush.level == -1; }},
        {"group= side ", "group", false, [](const auto& s) { return s.brush.group == "side"; }},
        {"pressure=Off", "pressure", true, [](const auto& s) { return !s.pressure; }},
        {"maskbyscalp=0", "frontFacingOnly", true,
         [](const auto& s) { return !s.frontFacingOnly; }},
        {"selectedonly=TRUE", "selectedOnly", true, [](const auto& s) { return s.selectedOnly; }},
        {"collide=false", "collide", true, [](const auto& s) { return !s.brush.collide; }},
        {"stretch=on", "stretch", true, [](const auto& s) { return s.brush.stretch; }},
        {"length=0.75", "length", false, [](const auto& s) { return s.newGuides.length == 0.75f; }},
        {"spacing=.25", "spacing", true,
         [](const auto& s) { return s.newGuides.spacing == 0.25f; }},
        {"solonewguides=1", "soloNewGuides", true,
         [](const auto& s) { return s.newGuides.soloNewGuides; }},
        {"attribute=frizz", "attribute", false,
         [](const auto& s) { return s.brush.attribute == "frizz"; }},
        {"value=0.3", "value", false, [](const auto& s) { return s.brush.value == 0.3f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ScriptedBrushSetting setting = readSetting(c.text);
        EXPECT_EQ(setting.key, c.key);
        EXPECT_EQ(brushSetting(setting.key) != nullptr, c.catalogued);
        BrushToolSettings settings;
        // Each case starts from fresh settings and must differ from the default first; otherwise a
        // value that was never written would pass.
        EXPECT_FALSE(c.set(settings)) << "the default differs";
        EXPECT_TRUE(applyScriptedBrushSetting(settings, setting));
        EXPECT_TRUE(c.set(settings));
    }
    for (const char* text : {"mode=comb", "sculptdensity=0.5"}) {
        const ScriptedBrushSetting setting = readSetting(text);
        BrushToolSettings settings;
        // False means that the setting was read correctly but has no field here, which is not an
        // error; the tool must stay as it was.
        EXPECT_FALSE(applyScriptedBrushSetting(settings, setting)) << text;
        EXPECT_EQ(settings.toolName(), BrushToolSettings().toolName()) << text;
    }
    // Only the name is matched without regard to case; the value keeps the script's spelling.
    EXPECT_EQ(readSetting("mode=Comb").value, "Comb") << "the session reads the mode's text";
    EXPECT_EQ(std::get<float>(readSetting("sculptDensity=0.5").read), 0.5f);
    EXPECT_EQ(readSetting("sculptDensity=0.5").key, "sculptDensity");
}

TEST(ScriptedBrushSetting, NameAndValueAreTrimmedAndTheValueMayHoldAnEquals) {
    // Whitespace of more than one byte is trimmed at both ends like plain spaces and tabs. The hex
    // escape before the name ends there only because R is not a hex digit; a name starting with a
    // letter from A to F would be swallowed by it.
    const ScriptedBrushSetting radius = readSetting(" \xc2\xa0RaDiUs\t= 40\xe2\x80\x83");
    EXPECT_EQ(radius.name, "radius");
    EXPECT_EQ(radius.value, "40");
    EXPECT_EQ(std::get<float>(radius.read), 40.0f);
    // The text is split at the first equals sign, so later ones belong to the value. An empty
    // value is accepted for a group, while a number such as radius refuses it.
    EXPECT_EQ(readSetting("group=a=b").value, "a=b");
    EXPECT_EQ(readSetting("group=").value, "");
}

TEST(ScriptedBrushSetting, TextsNoSettingTakesAreRefusedWithTheirMessage) {
    // Messages show the name trimmed and in lower case. "=3" has nothing before the equals sign
    // and counts as malformed, whereas " =1" does have a name, which trims to nothing and leaves
    // two spaces in its message. 1e39 is a valid number but exceeds the largest float, about
    // 3.4e38, and a level must be whole.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"=3", "Expected name=value for the brush, got =3"},
        {"radius", "Expected name=value for the brush, got radius"},
        {"", "Expected name=value for the brush, got "},
        {"radius=", "Cannot set the brush's radius to "},
        {"radius=nan", "Cannot set the brush's radius to nan"},
        {"Strength = inf", "Cannot set the brush's strength to inf"},
        {"radius=1e39", "Cannot set the brush's radius to 1e39"},
        {"radius=5 px", "Cannot set the brush's radius to 5 px"},
        {"level=abc", "Cannot set the brush's level to abc"},
        {"level=2.5", "Cannot set the brush's level to 2.5"},
        {"pressure=yes", "Cannot set the brush's pressure to yes"},
        {"colour=red", "Cannot set the brush's colour to red"},
        {"frontFacingOnly=off", "Cannot set the brush's frontfacingonly to off"},
        {" =1", "Cannot set the brush's  to 1"},
    };
    for (const auto& c : cases) {
        const auto read = readScriptedBrushSetting(c.text);
        const std::string* message = std::get_if<std::string>(&read);
        ASSERT_NE(message, nullptr) << c.text;
        EXPECT_EQ(*message, c.message);
    }
}

TEST(ScriptedBrushSetting, ARefusedProfileOrSymmetryThrowsAndKeepsTheOldOne) {
    BrushToolSettings settings;
    // Sets a known symmetry first, so that the check after the throw can tell that it survived.
    ASSERT_TRUE(applyScriptedBrushSetting(settings, readSetting("symmetry=x")));
    EXPECT_THROW(applyScriptedBrushSetting(settings, readSetting("symmetry=w")),
                 std::invalid_argument);
    EXPECT_EQ(settings.symmetryName(), "x");
    const std::string profile = settings.strengthProfileText();
    // The unfinished text gets through readSetting without a failure and is parsed only on
    // applying. The profile must be replaced only after parsing succeeds, or the throw would leave
    // it half changed.
    EXPECT_THROW(applyScriptedBrushSetting(settings, readSetting("strengthprofile=[[")),
                 std::invalid_argument);
    EXPECT_EQ(settings.strengthProfileText(), profile);
}

} // namespace
} // namespace velloran
