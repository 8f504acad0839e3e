/*
 * Checks the surfaces group of the look panel: which rows each kind of material shows, and how
 * edits reach the chosen surface. setSurfaces fills the list without a signal; an edit then
 * changes the entry at the current index and comes out as surfaceChanged with that index and the
 * whole new material. Tests drop earlier signals with takeSignals, act, read the emission through
 * surfaceSpy or changedMaterial, and only then call takeSignals again, because it clears the spy.
 * The expected rows are kept as sets of object names.
 */
#include "lookPanelFixtures.h"

#include "app/ui/ValueSlider.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include <set>

namespace velloran::app::looktest {
namespace {

// The object names of the rows that depend on the kind. shownRows looks at these names only, so a
// row missing here would go unnoticed whichever kind shows it.
const char* const kindRowNames[] = {
    "baseColorR",   "baseColorG",     "baseColorB",      "surfaceRoughness",
    "metallic",     "specular",       "occlusion",       "normalStrength",
    "detailScale",  "detailStrength", "specularMapGain", "cavity",
    "sssRadius",    "sssStrength",    "roughness2",      "lobe2Weight",
    "transmission", "irisColorR",     "irisColorG",      "irisColorB",
    "scleraColorR", "scleraColorG",   "scleraColorB",    "irisRadius",
    "pupilRadius",  "limbalWidth",    "corneaIor",       "irisDetail",
    "veins",        "eyeOcclusion",   "tearLine",        "wetness",
    "albedoMap",    "normalMap",      "roughnessMap",    "metallicMap",
    "occlusionMap", "specularMap"};

const std::set<std::string> defaultRows = {
    "baseColorR",      "baseColorG",   "baseColorB",     "surfaceRoughness", "metallic",
    "specular",        "occlusion",    "normalStrength", "detailScale",      "detailStrength",
    "specularMapGain", "cavity",       "albedoMap",      "normalMap",        "roughnessMap",
    "metallicMap",     "occlusionMap", "specularMap"};
// The default rows without metallic and metallicMap, plus sssRadius, sssStrength, roughness2,
// lobe2Weight and transmission.
const std::set<std::string> skinRows = {
    "baseColorR",   "baseColorG",     "baseColorB",  "surfaceRoughness", "specular",
    "occlusion",    "normalStrength", "detailScale", "detailStrength",   "specularMapGain",
    "cavity",       "sssRadius",      "sssStrength", "roughness2",       "lobe2Weight",
    "transmission", "albedoMap",      "normalMap",   "roughnessMap",     "occlusionMap",
    "specularMap"};
// Shares only surfaceRoughness and specular with the other two sets and has no row for a texture
// path.
const std::set<std::string> eyeRows = {
    "surfaceRoughness", "specular",     "irisColorR",   "irisColorG", "irisColorB",
    "scleraColorR",     "scleraColorG", "scleraColorB", "irisRadius", "pupilRadius",
    "limbalWidth",      "corneaIor",    "irisDetail",   "veins",      "eyeOcclusion",
    "tearLine",         "wetness"};

class LookPanelSurfaces : public LookPanelTest {
protected:
    // The kind rows shown, a path row counted only when its form label shows too.
    std::set<std::string> shownRows() {
        auto* form = qobject_cast<QFormLayout*>(find<QGroupBox>("surfacesGroup")->layout());
        std::set<std::string> shown;
        for (const char* name : kindRowNames) {
            auto* row = find<QWidget>(name);
            // isHidden asks whether the row itself was hidden, so the answer does not depend on
            // its parents being on screen.
            if (row == nullptr || row->isHidden())
                continue;
            const QWidget* label = form->labelForField(row);
            // Only line edits are required to have a form label here. The row is still added to
            // the set, so a missing label shows up as a failure of its own and not as a wrong set.
            if (qobject_cast<QLineEdit*>(row) != nullptr && (label == nullptr || label->isHidden()))
                ADD_FAILURE() << name << " shows without its label";
            shown.insert(name);
        }
        // A hidden path row hides its label as well.
        for (const char* name : {"albedoMap", "normalMap", "metallicMap"}) {
            auto* row = find<QWidget>(name);
            if (row->isHidden()) {
                EXPECT_TRUE(form->labelForField(row)->isHidden()) << name;
            }
        }
        return shown;
    }

    // Argument 0 of the signal is the surface index and argument 1 the material. The emission must
    // still be in the spy, so call this before takeSignals.
    SurfaceMaterial changedMaterial(int emission) {
        return qvariant_cast<SurfaceMaterial>(surfaceChanges()[emission][1]);
    }
};

TEST_F(LookPanelSurfaces, ShowsTheRowsOfTheSurfacesKindOnly) {
    struct Case {
        int kind;
        const std::set<std::string>* rows;
    };
    // The cases hold pointers to the sets, so this one has to live as long as the loop.
    const std::set<std::string> none;
    // A kind outside the three (a record from a file) matches no kind row.
    const Case cases[] = {
        {0, &defaultRows}, {1, &skinRows}, {2, &eyeRows}, {7, &none}, {32, &none}};
    for (const Case& c : cases) {
        SurfaceMaterial material;
        material.kind = c.kind;
        panel.setSurfaces({{QStringLiteral("Prop"), material}});
        EXPECT_EQ(shownRows(), *c.rows) << c.kind;
    }
    // Covers all five loads: replacing the list and switching rows is not reported as an edit.
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

TEST_F(LookPanelSurfaces, ChoosingTheEyeKindShowsTheEyeRowsAndReportsTheEdit) {
    panel.setSurfaces(threeSurfaces());
    takeSignals();
    chooseItem(combo("kind"), QStringLiteral("Eye"));
    EXPECT_EQ(shownRows(), eyeRows);
    // ASSERT, because the lines below index the first emission and would read past the end of an
    // empty spy.
    ASSERT_EQ(surfaceSpy.size(), 1);
    EXPECT_EQ(surfaceSpy[0][0].toInt(), 0);
    // Only the kind and the name may differ. The albedo path stays in the record even though the
    // eye kind shows no row for it.
    SurfaceMaterial expected = threeSurfaces()[0].material;
    expected.kind = 2;
    expected.name.clear();
    EXPECT_EQ(changedMaterial(0), expected);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"surfaceChanged", 1}}));
}

TEST_F(LookPanelSurfaces, APresetKeepsTheTextureFiles) {
    panel.setSurfaces(threeSurfaces());
    takeSignals();
    chooseItem(combo("surfacePreset"), QStringLiteral("skin dark"));
    ASSERT_EQ(surfaceSpy.size(), 1);
    EXPECT_EQ(surfaceSpy[0][0].toInt(), 0);
    // Everything comes from the preset, its name included, except the texture path, which is kept
    // from the surface.
    SurfaceMaterial expected = surfaceMaterialPreset("skin dark");
    expected.albedoMap = "textures/scalp_albedo.png";
    EXPECT_EQ(changedMaterial(0), expected);
    EXPECT_EQ(changedMaterial(0).name, "skin dark");
    EXPECT_EQ(find<QLineEdit>("albedoMap")->text(), QStringLiteral("textures/scalp_albedo.png"));
    EXPECT_NEAR(slider("baseColorR")->value(), expected.baseColor.x, 1e-6);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"surfaceChanged", 1}}));
}

TEST_F(LookPanelSurfaces, APathIsStoredTrimmedOnceAndOnlyWhenItChanged) {
    panel.setSurfaces(threeSurfaces());
    takeSignals();
    QLineEdit* edit = find<QLineEdit>("normalMap");
    edit->setFocus();
    // Two spaces in front and one behind, which must not reach the stored path.
    QTest::keyClicks(edit, QStringLiteral("  rel/path.png "));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(surfaceSpy.size(), 1);
    EXPECT_EQ(surfaceSpy[0][0].toInt(), 0);
    EXPECT_EQ(changedMaterial(0).normalMap, "rel/path.png");
    EXPECT_EQ(changedMaterial(0).name, "");
    EXPECT_EQ(combo("surfacePreset")->currentText(), QStringLiteral("skin"));
    EXPECT_EQ(takeSignals(), (SignalCounts{{"surfaceChanged", 1}}));

    // The text is the same as the stored path, so a second Return reports nothing.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

TEST_F(LookPanelSurfaces, MovingASliderClearsThePreset) {
    panel.setSurfaces(threeSurfaces());
    takeSignals();
    // Three moves, to 0.8, 0.6 and 0.4; the panel must report once for each change of the slider.
    const int changes = drag(slider("cavity"), 1, 0.4, 3);
    EXPECT_EQ(combo("surfacePreset")->currentIndex(), -1);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"surfaceChanged", changes}}));
    // Loads the original materials again, since the first drag changed the skin.
    panel.setSurfaces(threeSurfaces());
    // With a single move the slider changes once: the press at 1 and the release at 0.4 add
    // nothing. Emission 0 therefore holds the final value.
    drag(slider("cavity"), 1, 0.4, 1);
    ASSERT_EQ(surfaceSpy.size(), 1);
    EXPECT_NEAR(changedMaterial(0).cavity, 0.4, 1e-6);
    EXPECT_EQ(changedMaterial(0).name, "");
}

TEST_F(LookPanelSurfaces, SetSurfacesKeepsTheIndexInRangeAndEmitsNothing) {
    std::vector<LookPanel::SurfaceEntry> six;
    for (int i = 0; i < 6; ++i)
        six.push_back({QStringLiteral("S%1").arg(i), surfaceMaterialPreset("clay")});
    panel.setSurfaces(six);
    EXPECT_EQ(combo("surface")->currentIndex(), 0);
    // The last of six entries. The shorter list that follows ends at index 2, so 5 is pulled back
    // to 2 and the panel must show the eye there.
    combo("surface")->setCurrentIndex(5);
    panel.setSurfaces(threeSurfaces());
    EXPECT_EQ(combo("surface")->currentIndex(), 2);
    EXPECT_EQ(combo("surface")->currentText(), QStringLiteral("Eye L"));
    EXPECT_EQ(combo("kind")->currentText(), QStringLiteral("Eye"));
    // Choosing another surface only changes what is shown, so it is as silent as setSurfaces.
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

TEST_F(LookPanelSurfaces, SwitchingTheSurfaceShowsItsValuesAndRows) {
    panel.setSurfaces(threeSurfaces());
    chooseItem(combo("surface"), QStringLiteral("Hat"));
    // The roughness that threeSurfaces gave the prop, which shows that the sliders follow the
    // chosen entry.
    EXPECT_NEAR(slider("surfaceRoughness")->value(), 0.7, 1e-6);
    EXPECT_EQ(combo("kind")->currentIndex(), 0);
    EXPECT_EQ(combo("surfacePreset")->currentIndex(), -1);
    // The skin shown before had an albedo path; the field must not keep it for a surface without
    // one.
    EXPECT_EQ(find<QLineEdit>("albedoMap")->text(), QString());
    EXPECT_EQ(shownRows(), defaultRows);
    chooseItem(combo("surface"), QStringLiteral("Eye L"));
    EXPECT_EQ(combo("surfacePreset")->currentText(), QStringLiteral("eye blue"));
    EXPECT_EQ(shownRows(), eyeRows);
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

TEST_F(LookPanelSurfaces, AnEmptyListDisablesTheCombosAndIgnoresEdits) {
    // Filled first, so that emptying the list has a chosen surface and shown rows to remove.
    panel.setSurfaces(threeSurfaces());
    panel.setSurfaces({});
    // With no entries there is no current index, so an edit has no material to go into.
    EXPECT_EQ(combo("surface")->currentIndex(), -1);
    EXPECT_FALSE(combo("surfacePreset")->isEnabled());
    EXPECT_FALSE(combo("kind")->isEnabled());
    EXPECT_EQ(shownRows(), std::set<std::string>{});
    // Hidden rows still take a typed value: nothing is stored and nothing reported.
    typeValue(slider("cavity"), 0.3);
    QLineEdit* edit = find<QLineEdit>("normalMap");
    QTest::keyClicks(edit, QStringLiteral("a.png"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

} // namespace
} // namespace velloran::app::looktest
