/*
 * Checks the look panel's start values and then its hair material, comparing the widgets with the
 * record the panel hands out. Input comes two ways: widget changes and applyHairPreset emit
 * materialChanged, while setMaterial shows a record silently. takeSignals returns the count per
 * signal since the last call and starts over, so a test can judge one step at a time.
 */
#include "lookPanelFixtures.h"

#include "app/ui/ValueSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace velloran::app::looktest {
namespace {

using LookPanelFrame = LookPanelTest;
using LookPanelHair = LookPanelTest;

TEST_F(LookPanelFrame, StartsOnTheGroomMaterialAndTheStudioLighting) {
    const char* titles[][2] = {{"hairGroup", "Hair material (aiStandardHair)"},
                               {"surfacesGroup", "Surfaces (scalp, props, eyes)"},
                               {"lightingGroup", "Lighting"}};
    for (const auto& [name, title] : titles)
        EXPECT_EQ(find<QGroupBox>(name)->title(), QString::fromUtf8(title));

    // Records are compared whole, name included, so this also checks that the panel starts out
    // under the preset's name.
    EXPECT_EQ(panel.material(), hairMaterialPreset("groom"));
    EXPECT_EQ(combo("hairPreset")->currentText(), QStringLiteral("groom"));
    EXPECT_EQ(combo("pigment")->currentText(), QStringLiteral("Groom melanin channels"));
    // Slider object names with the value each must show for the groom preset. The small tolerance
    // below allows for rounding between float and double.
    const std::pair<const char*, double> hairRows[] = {{"melanin", 0.35},
                                                       {"melaninRedness", 0.2},
                                                       {"melaninRandomize", 0},
                                                       {"dyeColorR", 1},
                                                       {"dyeColorG", 1},
                                                       {"dyeColorB", 1},
                                                       {"roughness", 0.2},
                                                       {"azimuthalRoughness", 0.2},
                                                       {"ior", 1.55},
                                                       {"shift", 3},
                                                       {"rWeight", 1},
                                                       {"trtWeight", 1},
                                                       {"ttWeight", 1},
                                                       {"diffuse", 0},
                                                       {"multipleScattering", 1},
                                                       {"widthScale", 1},
                                                       {"shadowDensity", 1}};
    for (const auto& [name, value] : hairRows)
        EXPECT_NEAR(slider(name)->value(), value, 1e-6) << name;

    EXPECT_EQ(panel.lighting(), lightingPreset("studio"));
    const std::pair<const char*, const char*> lightingCombos[] = {{"lightingPreset", "studio"},
                                                                  {"quality", "Refine when idle"},
                                                                  {"environment", "Studio"},
                                                                  {"toneMap", "ACES"},
                                                                  {"background", "Solid color"}};
    for (const auto& [name, text] : lightingCombos)
        EXPECT_EQ(combo(name)->currentText(), QString::fromUtf8(text)) << name;
    // Light index, azimuth, elevation and intensity, in that order.
    const std::tuple<int, double, double, double> lights[] = {
        {0, -35, 35, 2}, {1, 55, 10, 0.5}, {2, 160, 30, 1.5}};
    for (const auto& [i, azimuth, elevation, intensity] : lights) {
        // Builds the common start of the object names: for light 1, "light1" leads to
        // "light1Enabled", "light1Azimuth" and so on.
        const QByteArray row = "light" + QByteArray::number(i);
        EXPECT_TRUE(find<QCheckBox>(row + "Enabled")->isChecked()) << i;
        EXPECT_TRUE(find<QCheckBox>(row + "Shadows")->isChecked()) << i;
        EXPECT_NEAR(slider(row + "Azimuth")->value(), azimuth, 1e-3) << i;
        EXPECT_NEAR(slider(row + "Elevation")->value(), elevation, 1e-3) << i;
        EXPECT_NEAR(slider(row + "Intensity")->value(), intensity, 1e-6) << i;
    }
    const std::pair<const char*, double> lightingRows[] = {{"environmentIntensity", 0.4},
                                                           {"environmentRotation", 0},
                                                           {"exposure", 0},
                                                           {"backgroundIntensity", 1},
                                                           {"shadowSoftness", 1}};
    for (const auto& [name, value] : lightingRows)
        EXPECT_NEAR(slider(name)->value(), value, 1e-6) << name;
    EXPECT_TRUE(find<QCheckBox>("occlusion")->isChecked());

    // No surface is listed at the start, so the preset and kind combos have nothing to act on and
    // are disabled.
    EXPECT_EQ(combo("surface")->count(), 0);
    EXPECT_FALSE(combo("surfacePreset")->isEnabled());
    EXPECT_FALSE(combo("kind")->isEnabled());
    // Filling the widgets with their start values must not pass for an edit by the user, so no
    // signal may have been counted.
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

TEST_F(LookPanelHair, DraggingASliderEditsItsFieldAndNamesNoPreset) {
    // drag returns how many value changes it caused, and that is the number of signals expected
    // further down. More than one shows that the panel reports while the drag is going on, not
    // just at its end.
    const int changes = drag(slider("melanin"), 0.35, 0.8);
    EXPECT_GT(changes, 1);
    EXPECT_NEAR(panel.material().melanin, 0.8, 1e-6);
    // An edited record no longer matches its preset, so its name is emptied and the combo falls to
    // index -1, which is no item.
    EXPECT_EQ(panel.material().name, "");
    EXPECT_EQ(combo("hairPreset")->currentIndex(), -1);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"materialChanged", changes}}));
    // The rest is still the groom preset: no preset was applied on the way.
    HairMaterial expected = hairMaterialPreset("groom");
    // Taking the panel's own melanin allows an exact comparison of all the other fields; a literal
    // 0.8 could differ from the dragged value in its last digits.
    expected.melanin = panel.material().melanin;
    expected.name.clear();
    EXPECT_EQ(panel.material(), expected);

    // A component of the base colour writes that component alone.
    const int colorChanges = drag(slider("dyeColorG"), 1, 0.5, 2);
    // The vector's x, y and z hold R, G and B, so the G slider must reach y and leave the other
    // two at 1.
    EXPECT_NEAR(panel.material().dyeColor.y, 0.5, 1e-6);
    EXPECT_EQ(panel.material().dyeColor.x, 1.0f);
    EXPECT_EQ(panel.material().dyeColor.z, 1.0f);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"materialChanged", colorChanges}}));
}

TEST_F(LookPanelHair, APresetReplacesTheWholeMaterialAndShowsIt) {
    // Moves widthScale first, so that the preset has an edited field to overwrite and not just
    // start values. The signals of this drag are dropped.
    drag(slider("widthScale"), 1, 5, 2);
    takeSignals();
    chooseItem(combo("hairPreset"), QStringLiteral("brown"));
    const HairMaterial brown = hairMaterialPreset("brown");
    EXPECT_EQ(panel.material(), brown);
    EXPECT_EQ(panel.material().name, "brown");
    // The combo's index is the pigmentSource value itself, so its items must stay in the order of
    // those values.
    EXPECT_EQ(combo("pigment")->currentIndex(), brown.pigmentSource);
    EXPECT_NEAR(slider("melanin")->value(), brown.melanin, 1e-6);
    EXPECT_NEAR(slider("melaninRedness")->value(), brown.melaninRedness, 1e-6);
    EXPECT_NEAR(slider("widthScale")->value(), brown.widthScale, 1e-6);
    // One signal stands for the whole record, however many widgets change with it. If each slider
    // reported its own new value, the count would rise above 1.
    EXPECT_EQ(takeSignals(), (SignalCounts{{"materialChanged", 1}}));

    // Scripted runs pass any name; one outside the list gives the unnamed defaults.
    panel.applyHairPreset(QStringLiteral("nope"));
    EXPECT_EQ(panel.material(), hairMaterialPreset("nope"));
    EXPECT_EQ(panel.material().pigmentSource, 2);
    // The unknown name is not carried into the record. Its name is empty, and so the combo shows
    // no item.
    EXPECT_EQ(panel.material().name, "");
    EXPECT_EQ(combo("hairPreset")->currentIndex(), -1);
    EXPECT_EQ(combo("pigment")->currentIndex(), 2);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"materialChanged", 1}}));
}

TEST_F(LookPanelHair, SetMaterialShowsTheRecordWithoutASignal) {
    HairMaterial custom = hairMaterialPreset("red");
    custom.name.clear();
    custom.ior = 1.8f;
    custom.pigmentSource = 1;
    // The caller already has this record, so setMaterial stays silent, whereas applyHairPreset
    // emits once.
    panel.setMaterial(custom);
    EXPECT_EQ(panel.material(), custom);
    EXPECT_EQ(combo("hairPreset")->currentIndex(), -1);
    EXPECT_EQ(combo("pigment")->currentIndex(), 1);
    // 1.8f read back as a double is about 1.79999995: well inside the tolerance, but not equal to
    // 1.8.
    EXPECT_NEAR(slider("ior")->value(), 1.8, 1e-6);
    EXPECT_EQ(takeSignals(), SignalCounts{});

    panel.setMaterial(hairMaterialPreset("blonde"));
    EXPECT_EQ(combo("hairPreset")->currentText(), QStringLiteral("blonde"));
    EXPECT_EQ(panel.material(), hairMaterialPreset("blonde"));
    // A name the list lacks (a record named elsewhere) leaves no stale preset shown.
    HairMaterial named = hairMaterialPreset("blonde");
    named.name = "from a script";
    panel.setMaterial(named);
    EXPECT_EQ(combo("hairPreset")->currentIndex(), -1);
    // The record keeps the name it was given even though the combo cannot show it.
    EXPECT_EQ(panel.material().name, "from a script");
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

TEST_F(LookPanelHair, ThePigmentComboClearsTheNameAndLeavesThePresetShown) {
    chooseItem(combo("pigment"), QStringLiteral("Groom RGB channels"));
    EXPECT_EQ(panel.material().pigmentSource, 1);
    EXPECT_EQ(panel.material().name, "");
    // A slider drag empties the preset combo, but this change leaves groom showing while the
    // record's name is already empty. Code that needs to know whether the material is still a
    // preset must read the name, not the combo.
    EXPECT_EQ(combo("hairPreset")->currentText(), QStringLiteral("groom"));
    EXPECT_EQ(takeSignals(), (SignalCounts{{"materialChanged", 1}}));
}

// The Look card's HairColor sliders share these names: the rows say they are the viewport's,
// and the note under Pigment which of the two the render takes.
TEST_F(LookPanelHair, ThePigmentNoteSaysWhoseValuesTheRenderTakes) {
    // The first entry spells out std::pair so that the list's element type can be deduced; the
    // bare braces after it would give none.
    for (const auto& [name, caption] : {std::pair{"melanin", "Melanin (viewport)"},
                                        {"melaninRedness", "Melanin redness (viewport)"},
                                        {"roughness", "Roughness (viewport)"}})
        EXPECT_EQ(slider(name)->caption(), QString::fromUtf8(caption)) << name;
    auto* note = find<QLabel>("pigmentNote");
    const QString groomTakes = "Rendered with the groom's pigment and roughness: its HairColor "
                               "node, on the Look card, saved with the groom. The (viewport) "
                               "values below count only with Pigment: This material.";
    EXPECT_EQ(note->text(), groomTakes);
    chooseItem(combo("pigment"), QStringLiteral("This material"));
    const QString viewportTakes = "Rendered with the (viewport) values below: the viewport's "
                                  "alone, not saved with the groom.";
    EXPECT_EQ(note->text(), viewportTakes);
    chooseItem(combo("pigment"), QStringLiteral("Groom RGB channels"));
    // Just the opening words are checked for this choice; the other two notes are compared in
    // full.
    EXPECT_TRUE(note->text().startsWith("Rendered with the groom's colour channels"))
        << note->text().toStdString();
    // setMaterial emits nothing, yet the note has to follow the new pigment source, so its update
    // cannot hang on materialChanged alone.
    panel.setMaterial(hairMaterialPreset("brown"));
    EXPECT_EQ(note->text(), viewportTakes) << "a preset of its own pigment";
    panel.applyHairPreset(QStringLiteral("groom"));
    EXPECT_EQ(note->text(), groomTakes);
}

TEST_F(LookPanelHair, TypedValuesAreClampedToTheRowsRange) {
    // 30 is cut to the top of the row's range, 20, in the record and in the slider. A float holds
    // 20 exactly, so plain equality works.
    typeValue(slider("widthScale"), 30);
    EXPECT_EQ(panel.material().widthScale, 20.0f);
    EXPECT_EQ(slider("widthScale")->value(), 20.0);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"materialChanged", 1}}));
    // The bottom of this range is 0.02, so typing 0 does not give a roughness of zero. A float
    // cannot hold 0.02 exactly, hence the tolerance.
    typeValue(slider("roughness"), 0);
    EXPECT_NEAR(panel.material().roughness, 0.02, 1e-6);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"materialChanged", 1}}));
}

} // namespace
} // namespace velloran::app::looktest
