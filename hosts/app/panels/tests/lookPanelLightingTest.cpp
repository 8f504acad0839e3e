/*
 * Checks how the look panel shows a lighting record and writes edits back into it. setLighting
 * loads a record silently; a change in a control then updates the record and comes out as
 * lightingChanged, which each test counts with takeSignals. The main rule is that an edit touches
 * only its own field, plus the preset name where the edit makes the setup differ from the preset.
 * The tests run on LookPanelTest under an alias, each with a new panel.
 */
#include "lookPanelFixtures.h"

#include "app/ui/ValueSlider.h"

#include <QCheckBox>
#include <QComboBox>

#include <cmath>

namespace velloran::app::looktest {
namespace {

using LookPanelLighting = LookPanelTest;

// Three lights at angles the sliders' rounding and limits would change: an intensity above the
// row's 50 and directions that are not a whole number of degrees.
LightingSetup threeOddLights() {
    LightingSetup setup = lightingPreset("studio");
    setup.lights[0].intensity = 60.0f;
    setup.lights[0].direction = normalized(Vec3f{0.3f, 0.5f, 0.81f});
    setup.lights[1].direction = normalized(Vec3f{-0.61f, 0.2f, 0.77f});
    setup.lights[2].direction = normalized(Vec3f{0.1f, 0.95f, -0.3f});
    setup.name.clear();
    return setup;
}

TEST_F(LookPanelLighting, ShowsTheLightsARecordHasAndDisablesTheRest) {
    LightingSetup two = lightingPreset("studio");
    // The record has fewer lights than the panel has rows. The panel must return it with two
    // lights, not filled up to three.
    two.lights.resize(2);
    two.lights[0].direction = {1, 0, 0};
    two.lights[1].direction = {0, 1, 0};
    two.lights[1].enabled = false;
    panel.setLighting(two);
    EXPECT_EQ(panel.lighting(), two);

    EXPECT_TRUE(find<QWidget>("light0")->isEnabled());
    EXPECT_TRUE(find<QWidget>("light1")->isEnabled());
    EXPECT_FALSE(find<QWidget>("light2")->isEnabled());
    EXPECT_FALSE(find<QCheckBox>("light2Enabled")->isChecked());
    EXPECT_EQ(find<QCheckBox>("light0Enabled")->toolTip(), QStringLiteral("key"));
    EXPECT_EQ(find<QCheckBox>("light1Enabled")->toolTip(), QStringLiteral("fill"));
    EXPECT_TRUE(find<QCheckBox>("light0Enabled")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("light1Enabled")->isChecked());

    // Azimuth is measured from +z towards +x and elevation from the horizontal plane up to +y, so
    // (1, 0, 0) reads as 90° and 0°.
    EXPECT_EQ(slider("light0Azimuth")->valueText(), QStringLiteral("90°"));
    EXPECT_EQ(slider("light0Elevation")->valueText(), QStringLiteral("0°"));
    // Straight up has no azimuth of its own, as each angle would give the same direction; the row
    // shows 0°.
    EXPECT_EQ(slider("light1Azimuth")->valueText(), QStringLiteral("0°"));
    EXPECT_EQ(slider("light1Elevation")->valueText(), QStringLiteral("90°"));
    // The record still carries the name studio although its lights were changed, and the combo
    // goes by that name.
    EXPECT_EQ(combo("lightingPreset")->currentText(), QStringLiteral("studio"));
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

TEST_F(LookPanelLighting, MovingAnAngleSetsThatLightsDirection) {
    // Read before the drag, because the new direction must combine the new azimuth with the
    // elevation the light already had.
    const double elevation = slider("light0Elevation")->value();
    // Two moves, to 5 and then to 45 degrees.
    const int changes = drag(slider("light0Azimuth"), -35, 45, 2);
    ASSERT_EQ(slider("light0Azimuth")->value(), 45.0);
    const double pi = std::acos(-1.0);
    const double e = elevation * pi / 180;
    // The unit vector for azimuth 45 (pi / 4) and elevation e: x = cos e * sin a, y = sin e, z =
    // cos e * cos a. At 45 degrees x and z are equal.
    const Vec3f expected{float(std::cos(e) * std::sin(pi / 4)), float(std::sin(e)),
                         float(std::cos(e) * std::cos(pi / 4))};
    const Vec3f direction = panel.lighting().lights[0].direction;
    EXPECT_NEAR(direction.x, expected.x, 1e-5);
    EXPECT_NEAR(direction.y, expected.y, 1e-5);
    EXPECT_NEAR(direction.z, expected.z, 1e-5);
    // The direction belongs to the preset, so changing it empties the stored name.
    EXPECT_EQ(panel.lighting().name, "");
    EXPECT_EQ(combo("lightingPreset")->currentText(), QStringLiteral("studio"));
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingChanged", changes}}));
}

TEST_F(LookPanelLighting, EditsOfOneLightLeaveTheOtherLightsExactlyAsTheyWere) {
    const LightingSetup setup = threeOddLights();
    panel.setLighting(setup);
    click(find<QCheckBox>("light2Shadows"));
    EXPECT_FALSE(panel.lighting().lights[2].shadows);
    EXPECT_EQ(panel.lighting().lights[0], setup.lights[0]);
    // A record rebuilt from the controls would come back with 50 here, the limit of the row.
    EXPECT_EQ(panel.lighting().lights[0].intensity, 60.0f);
    EXPECT_EQ(panel.lighting().lights[1], setup.lights[1]);
    Light shadowless = setup.lights[2];
    shadowless.shadows = false;
    EXPECT_EQ(panel.lighting().lights[2], shadowless);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingChanged", 1}}));

    // The intensity alone: the light's own direction keeps its bits as well.
    typeValue(slider("light1Intensity"), 10);
    EXPECT_EQ(panel.lighting().lights[1].intensity, 10.0f);
    EXPECT_EQ(panel.lighting().lights[1].direction, setup.lights[1].direction);
    EXPECT_EQ(panel.lighting().lights[0], setup.lights[0]);
    // Light 2 is compared with its state after the first edit, so this also shows that the edits
    // add up.
    EXPECT_EQ(panel.lighting().lights[2], shadowless);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingChanged", 1}}));

    click(find<QCheckBox>("light0Enabled"));
    EXPECT_FALSE(panel.lighting().lights[0].enabled);
    // Switching a light off keeps its values, so switching it on again can bring back the same
    // light.
    EXPECT_EQ(panel.lighting().lights[0].intensity, 60.0f);
    EXPECT_EQ(panel.lighting().lights[0].direction, setup.lights[0].direction);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingChanged", 1}}));
}

TEST_F(LookPanelLighting, RenderSettingsKeepThePresetNamedAndLightingEditsClearIt) {
    struct Case {
        const char* combo;
        const char* item;
        // A pointer to the int field that the combo sets, so one loop can check different fields.
        int LightingSetup::*field;
        int value;
    };
    // The stored value is the index of the item in its combo. The rows build on each other without
    // a reset: ACES is picked while AgX is current, and each pick must report exactly one change.
    const Case renderCases[] = {{"toneMap", "AgX", &LightingSetup::toneMap, 2},
                                {"toneMap", "ACES", &LightingSetup::toneMap, 1},
                                {"background", "Gradient", &LightingSetup::background, 1},
                                {"quality", "Interactive", &LightingSetup::quality, 0}};
    for (const Case& c : renderCases) {
        chooseItem(combo(c.combo), QString::fromUtf8(c.item));
        EXPECT_EQ(panel.lighting().*c.field, c.value) << c.item;
        EXPECT_EQ(panel.lighting().name, "studio") << c.item;
        EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingChanged", 1}})) << c.item;
    }
    click(find<QCheckBox>("occlusion"));
    EXPECT_FALSE(panel.lighting().ambientOcclusion);
    EXPECT_EQ(panel.lighting().name, "studio");
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingChanged", 1}}));

    // Unlike the settings above, the environment is part of the lighting itself, so the stored
    // name goes.
    chooseItem(combo("environment"), QStringLiteral("Sky"));
    EXPECT_EQ(panel.lighting().environment, 2);
    EXPECT_EQ(panel.lighting().name, "");
    EXPECT_EQ(combo("lightingPreset")->currentText(), QStringLiteral("studio"));
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingChanged", 1}}));

    // Brings back the name that the environment edit cleared; otherwise the empty name expected
    // after the drag would prove nothing. The signals of this step are dropped so that the count
    // covers the drag alone.
    panel.applyLightingPreset(QStringLiteral("studio"));
    takeSignals();
    const int changes = drag(slider("exposure"), 0, 2, 2);
    EXPECT_NEAR(panel.lighting().exposure, 2, 1e-6);
    EXPECT_EQ(panel.lighting().name, "");
    EXPECT_EQ(combo("lightingPreset")->currentIndex(), -1);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingChanged", changes}}));
}

TEST_F(LookPanelLighting, APresetReplacesTheWholeSetupRenderSettingsIncluded) {
    // Moves render settings and a light away from the setup first, so the comparison below would
    // reveal anything the preset leaves standing.
    chooseItem(combo("quality"), QStringLiteral("Interactive"));
    chooseItem(combo("toneMap"), QStringLiteral("None"));
    click(find<QCheckBox>("light1Shadows"));
    takeSignals();
    chooseItem(combo("lightingPreset"), QStringLiteral("sunset"));
    const LightingSetup sunset = lightingPreset("sunset");
    EXPECT_EQ(panel.lighting(), sunset);
    EXPECT_EQ(combo("quality")->currentIndex(), sunset.quality);
    EXPECT_EQ(combo("toneMap")->currentIndex(), sunset.toneMap);
    EXPECT_EQ(combo("environment")->currentIndex(), sunset.environment);
    EXPECT_NEAR(slider("environmentIntensity")->value(), sunset.environmentIntensity, 1e-6);
    // Several controls change at once, but listeners get one signal for the whole setup.
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingChanged", 1}}));

    // A name outside the list gives the studio setup under that name's fallback.
    panel.applyLightingPreset(QStringLiteral("nope"));
    // Both sides look up the same unknown name, so the panel must store exactly what
    // lightingPreset falls back to.
    EXPECT_EQ(panel.lighting(), lightingPreset("nope"));
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingChanged", 1}}));
}

} // namespace
} // namespace velloran::app::looktest
