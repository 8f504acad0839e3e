/*
 * Checks the presets, the text settings and the angle and groom conversions of the look settings
 * against values built by hand. Many tests start from a default object or a base preset, change
 * the fields that should differ and compare whole structs, so a stray change to another field
 * fails as well. Larger groups of inputs are tables of cases run in a loop, with SCOPED_TRACE
 * naming the case that failed.
 */
#include "app/lookdev/LookSettings.h"

#include "strands/tests/vec3Expect.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace velloran::app {
namespace {

TEST(LookSettingsPresets, HairPresetsStartFromTheGroomDefaults) {
    HairMaterial groom;
    groom.name = "groom";
    EXPECT_EQ(hairMaterialPreset("groom"), groom);
    // Names must match exactly, so a capital letter or a trailing space makes a name unlisted.
    // Such a name gives the default material with pigmentSource 2, and the result keeps the
    // default name instead of the one asked for.
    for (const std::string name : {"Groom", "", "groom "}) {
        SCOPED_TRACE(name);
        HairMaterial custom;
        custom.pigmentSource = 2;
        EXPECT_EQ(hairMaterialPreset(name), custom);
    }
    HairMaterial dyed;
    dyed.name = "dyed";
    dyed.pigmentSource = 2;
    dyed.melanin = 0.02f;
    dyed.melaninRedness = 0.0f;
    dyed.dyeColor = {0.08f, 0.25f, 0.9f};
    EXPECT_EQ(hairMaterialPreset("dyed"), dyed);
    const HairMaterial brown = hairMaterialPreset("brown");
    EXPECT_EQ(brown.pigmentSource, 2);
    EXPECT_EQ(brown.melaninRandomize, 0.1f);
}

TEST(LookSettingsPresets, EveryListedNameNamesItsPreset) {
    EXPECT_EQ(
        hairMaterialPresetNames(),
        (std::vector<std::string>{"groom", "black", "brown", "blonde", "red", "white", "dyed"}));
    for (const std::string& name : hairMaterialPresetNames())
        EXPECT_EQ(hairMaterialPreset(name).name, name);
    EXPECT_EQ(lightingPresetNames(), (std::vector<std::string>{"studio", "daylight", "overcast",
                                                               "sunset", "rim", "key", "env"}));
    // A listed name without a preset of its own would fall back to the studio setup, whose name is
    // "studio", and so would fail here.
    for (const std::string& name : lightingPresetNames())
        EXPECT_EQ(lightingPreset(name).name, name);
    EXPECT_EQ(surfaceMaterialPresetNames().size(), 10u);
    for (const std::string& name : surfaceMaterialPresetNames())
        EXPECT_EQ(surfaceMaterialPreset(name).name, name);
}

TEST(LookSettingsPresets, LightingPresetsSetTheirEnvironmentBackgroundAndLights) {
    // Presets that leave the background colour alone are compared with a default LightingSetup, so
    // a new default needs no change in this table.
    const struct {
        const char* name;
        int environment;
        int background;
        Vec3f backgroundColor;
        std::vector<std::string> lights;
    } cases[] = {
        {"studio", 1, 0, LightingSetup{}.backgroundColor, {"key", "fill", "rim"}},
        {"daylight", 2, 2, LightingSetup{}.backgroundColor, {"sun"}},
        {"overcast", 3, 2, LightingSetup{}.backgroundColor, {"sky"}},
        {"sunset", 4, 2, LightingSetup{}.backgroundColor, {"sun", "sky fill"}},
        {"rim", 0, 0, {0.02f, 0.02f, 0.025f}, {"key", "rim left", "rim right"}},
        {"key", 0, 0, {0, 0, 0}, {"key"}},
        {"env", 1, 0, {0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LightingSetup setup = lightingPreset(c.name);
        EXPECT_EQ(setup.environment, c.environment);
        EXPECT_EQ(setup.background, c.background);
        EXPECT_EQ(setup.backgroundColor, c.backgroundColor);
        // The names are gathered in order, so the comparison below fixes the order and number of
        // the lights too. For "env" the list must stay empty: that setup has an environment and no
        // lights.
        std::vector<std::string> names;
        for (const Light& light : setup.lights) {
            names.push_back(light.name);
            EXPECT_TRUE(light.enabled);
            EXPECT_TRUE(light.shadows);
        }
        EXPECT_EQ(names, c.lights);
        EXPECT_EQ(setup.exposure, 0.0f);
        EXPECT_EQ(setup.refineSamples, 256);
    }
    const LightingSetup sunset = lightingPreset("sunset");
    EXPECT_EQ(sunset.lights[0].color, (Vec3f{1.0f, 0.55f, 0.25f}));
    EXPECT_EQ(sunset.lights[0].intensity, 6.0f);
    // Exact equality works because both sides come from the same function with the same angles,
    // 130 and 8 degrees.
    EXPECT_EQ(sunset.lights[0].direction, directionFromAngles(130.0f, 8.0f));
    EXPECT_EQ(lightingPreset("overcast").environmentIntensity, 1.6f);
}

TEST(LookSettingsPresets, AnUnlistedLightingNameGivesTheStudio) {
    for (const std::string name : {"", "Studio", "nowhere"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(lightingPreset(name), lightingPreset("studio"));
    }
}

TEST(LookSettingsPresets, SurfacePresetsChangeTheirFields) {
    SurfaceMaterial clay = surfaceMaterialPreset("clay");
    EXPECT_EQ(clay.baseColor, (Vec3f{0.6f, 0.55f, 0.5f}));
    EXPECT_EQ(clay.roughness, 0.7f);
    // An unlisted surface name gives the clay values with an empty name, so the name is cleared
    // before the two are compared.
    clay.name.clear();
    EXPECT_EQ(surfaceMaterialPreset("Clay!"), clay);

    const SurfaceMaterial metal = surfaceMaterialPreset("metal");
    EXPECT_EQ(metal.metallic, 1.0f);
    const SurfaceMaterial dark = surfaceMaterialPreset("skin dark");
    EXPECT_EQ(dark.kind, 1);
    EXPECT_EQ(dark.baseColor, (Vec3f{0.32f, 0.2f, 0.14f}));
    EXPECT_EQ(dark.detailScale, 40.0f);
    // Dark skin changes the base colour but keeps the default scattering distance; likewise the
    // blue eye below changes the iris and keeps the default base colour.
    EXPECT_EQ(dark.sssMeanFreePath, SurfaceMaterial{}.sssMeanFreePath);
    const SurfaceMaterial blue = surfaceMaterialPreset("eye blue");
    EXPECT_EQ(blue.kind, 2);
    EXPECT_EQ(blue.roughness, 0.05f);
    EXPECT_EQ(blue.irisColor, (Vec3f{0.22f, 0.38f, 0.55f}));
    EXPECT_EQ(blue.baseColor, SurfaceMaterial{}.baseColor);
}

TEST(LookSettingsSurfaceSetting, SetsKnownSettingsAndRefusesTheRest) {
    SurfaceMaterial start = surfaceMaterialPreset("skin");
    // With a map already set, clearing albedoMap is a visible change, and a refused setting has a
    // value that it could wrongly lose.
    start.albedoMap = "skin.png";
    // Colour components are chosen by one of the letters r, g and b. A number may follow white
    // space and a single plus sign, but must use up the rest of the text, be decimal and be finite
    // as a float: 1e39 is refused because the largest float is about 3.4e38. Kinds and modes are
    // lower-case words, not numbers. Map paths are kept as given, so " a b.png" keeps its leading
    // space and an empty value clears the map.
    const struct {
        const char* setting;
        const char* value;
        bool accepted;
        // Null for refused settings, so it may be called only when accepted is true.
        void (*expect)(SurfaceMaterial&); // the start material changed as the setting should
    } cases[] = {
        {"baseColor.g", "0.5", true, [](SurfaceMaterial& m) { m.baseColor.y = 0.5f; }},
        {"sssMeanFreePath.b", "-2e-1", true,
         [](SurfaceMaterial& m) { m.sssMeanFreePath.z = -0.2f; }},
        {"baseColor.x", "0.5", false, nullptr},
        {"baseColor.rg", "0.5", false, nullptr},
        {"baseColor", "0.5", false, nullptr},
        {"baseColour.r", "0.5", false, nullptr},
        {"roughness", "0.5x", false, nullptr},
        {"roughness", "", false, nullptr},
        {"roughness", "+", false, nullptr},
        {"roughness", "+-1", false, nullptr},
        {"roughness", "0.5 ", false, nullptr},
        {"roughness", "0x1p-2", false, nullptr},
        {"roughness", " +0.25", true, [](SurfaceMaterial& m) { m.roughness = 0.25f; }},
        {"corneaIor", "\t1.4", true, [](SurfaceMaterial& m) { m.corneaIor = 1.4f; }},
        {"roughness", "nan", false, nullptr},
        {"roughness", "inf", false, nullptr},
        {"roughness", "-inf", false, nullptr},
        {"roughness", "1e39", false, nullptr},
        {"baseColor.g", "nan", false, nullptr},
        {"kind", "eye", true, [](SurfaceMaterial& m) { m.kind = 2; }},
        {"kind", "Skin", false, nullptr},
        {"kind", "1", false, nullptr},
        {"sssMode", "screen", true, [](SurfaceMaterial& m) { m.sssMode = 1; }},
        {"sssMode", "preintegrated", true, [](SurfaceMaterial& m) { m.sssMode = 0; }},
        {"albedoMap", "", true, [](SurfaceMaterial& m) { m.albedoMap.clear(); }},
        {"specularMap", " a b.png", true, [](SurfaceMaterial& m) { m.specularMap = " a b.png"; }},
        {"name", "x", false, nullptr},
        {"Roughness", "0.5", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " = '" + c.value + "'");
        SurfaceMaterial material = start;
        EXPECT_EQ(setSurfaceSetting(material, c.setting, c.value), c.accepted);
        SurfaceMaterial expected = start;
        // An accepted setting also clears the name, since the material no longer equals its
        // preset. A refused one must leave the whole material as it was, name included.
        if (c.accepted) {
            c.expect(expected);
            expected.name.clear();
        }
        EXPECT_EQ(material, expected);
    }
}

// The decimal comma of de_DE must not change how settings read.
TEST(LookSettingsSurfaceSetting, ReadsNumbersWhateverTheLocale) {
    // The string that setlocale returns can be overwritten by a later call, so it is copied before
    // the locale changes.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A null result means that the locale was not changed, so skipping here leaves nothing to
    // restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    SurfaceMaterial material;
    const bool dot = setSurfaceSetting(material, "roughness", "0.5");
    const float roughness = material.roughness;
    // Under de_DE a parser that follows the locale would stop at the point in "0.5" and would take
    // "0,5" as a half, so both spellings are tried.
    const bool comma = setSurfaceSetting(material, "metallic", "0,5");
    // The results are stored first, so the old locale is back before anything is checked or
    // reported.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_TRUE(dot);
    EXPECT_EQ(roughness, 0.5f);
    EXPECT_FALSE(comma);
}

TEST(LookSettingsConversions, DirectionFromAngles) {
    // Azimuth 0 looks along +z and turns towards +x, with +y up. Zero angles give exact sines and
    // cosines, so this case needs no tolerance.
    EXPECT_EQ(directionFromAngles(0.0f, 0.0f), (Vec3f{0.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(vec3Near(directionFromAngles(90.0f, 0.0f), {1.0f, 0.0f, 0.0f}, 1e-6f));
    EXPECT_TRUE(vec3Near(directionFromAngles(-90.0f, 0.0f), {-1.0f, 0.0f, 0.0f}, 1e-6f));
    // At an elevation of 90 degrees the horizontal part shrinks to about zero, so the azimuth no
    // longer matters.
    for (const float azimuth : {0.0f, 37.0f, -160.0f})
        EXPECT_TRUE(vec3Near(directionFromAngles(azimuth, 90.0f), {0.0f, 1.0f, 0.0f}, 1e-6f));
    const Vec3f d = directionFromAngles(-35.0f, 35.0f);
    EXPECT_NEAR(length(d), 1.0f, 1e-6f);
    // The height is the sine of the elevation, about 0.574 for 35 degrees, whatever the azimuth;
    // the negative azimuth shows as a negative x.
    EXPECT_NEAR(d.y, std::sin(35.0f * 3.14159265f / 180.0f), 1e-6f);
    EXPECT_LT(d.x, 0.0f);

    // The last argument sets shadows and not enabled: the light starts enabled although false is
    // passed.
    const Light light = makeLight("key", 90.0f, 0.0f, {1, 0.5f, 0}, 2.0f, false);
    EXPECT_EQ(light.name, "key");
    EXPECT_EQ(light.direction, directionFromAngles(90.0f, 0.0f));
    EXPECT_EQ(light.color, (Vec3f{1, 0.5f, 0}));
    EXPECT_EQ(light.intensity, 2.0f);
    EXPECT_TRUE(light.enabled);
    EXPECT_FALSE(light.shadows);
}

TEST(LookSettingsConversions, GroomLookChangesTintRoughnessAndShiftOnly) {
    // The numbers fit a tint of specular / 0.3 capped at 1, and a roughness of 0.1 + 0.4 times the
    // input. Thus 0.15 gives a tint of 0.5 and 0.6 is capped at 1, while an input roughness of 0.5
    // gives 0.3. The tilt becomes the shift unchanged.
    const struct {
        float specular, roughness, tilt;
        float tint, expectedRoughness;
    } cases[] = {
        {0.6f, 0.5f, 7.0f, 1.0f, 0.3f},
        {0.15f, 0.0f, -2.0f, 0.5f, 0.1f},
        {0.3f, 1.0f, 0.0f, 1.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.specular);
        HairMaterial material = hairMaterialPreset("red");
        applyGroomLook(material, c.specular, c.roughness, c.tilt);
        HairMaterial expected = hairMaterialPreset("red");
        expected.rTint = {c.tint, c.tint, c.tint};
        expected.shift = c.tilt;
        // Roughness is copied from the result so that rounding cannot fail the exact comparison of
        // the whole material; its value is checked with a tolerance on the next line.
        expected.roughness = material.roughness;
        EXPECT_NEAR(material.roughness, c.expectedRoughness, 1e-6f);
        EXPECT_EQ(material, expected);
    }
}

} // namespace
} // namespace velloran::app
