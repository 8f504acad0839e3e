/*
 * Checks the lighting and render pages, which both edit the one LightingSetup the card holds. A
 * user's edit changes that record and emits lightingEdited, while setLighting() fills the controls
 * from a record and stays silent. Many edits also take the setup off its preset, which empties its
 * name and unchecks the preset buttons; the tone map and quality strips keep the preset. One test
 * opens the card inside the overlay instead, because the style there decides whether a colour
 * field's text fits.
 */
#include "lookCardFixtures.h"
#include "overlayHostFixture.h"

#include "app/lookdev/lightAngles.h"
#include "app/overlay/rgbConversions.h"
#include "app/ui/ColorEditor.h"
#include "app/ui/ValueSlider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>

namespace velloran::app::looktest {
namespace {

const char* const lightingPresets[] = {"studio", "daylight", "overcast", "sunset", "rim"};

class LookCardLighting : public LookCardTest {
protected:
    // The page is chosen and laid out before each test body, so its controls have their places
    // when a test starts to drag them.
    LookCardLighting() {
        card.setPage(1);
        relayout();
    }

    QAbstractButton* presetButton(const char* name) {
        return find<QAbstractButton>((std::string("lightingPreset_") + name).c_str());
    }
    std::vector<std::string> checkedPresets() {
        std::vector<std::string> checked;
        for (const char* name : lightingPresets)
            if (presetButton(name)->isChecked())
                checked.emplace_back(name);
        return checked;
    }
    // Control names count lights from 1, the record from 0: "light2_shadows" edits lights[1].
    template <class T>
    T* lightControl(int light, const char* part) {
        return find<T>(("light" + std::to_string(light) + "_" + part).c_str());
    }

    // Two lights: one straight up, one along +x.
    static LightingSetup twoLights() {
        LightingSetup setup = lightingPreset("studio");
        setup.lights = {makeLight("top", 0, 90, {1, 1, 1}, 2, true),
                        makeLight("", 0, 0, {1, 0.5f, 0.25f}, 1, false)};
        // Exact axes replace the directions makeLight() gave, so the angles to expect are plain:
        // (0, 1, 0) is elevation 90, and (1, 0, 0) is azimuth 90 at elevation 0.
        setup.lights[0].direction = Vec3f{0, 1, 0};
        setup.lights[1].direction = Vec3f{1, 0, 0};
        return setup;
    }
};

TEST_F(LookCardLighting, APresetKeepsTheRenderSettings) {
    LightingSetup setup = card.lighting();
    // These four fields are the render settings. A preset replaces the rest of the record and must
    // leave them as they are.
    setup.quality = 1;
    setup.refineSamples = 64;
    setup.resolutionScale = 0.5f;
    setup.interactiveQuality = 1;
    card.setLighting(setup);
    presetButton("sunset")->click();
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", 1}}));
    LightingSetup expected = lightingPreset("sunset");
    expected.quality = 1;
    expected.refineSamples = 64;
    expected.resolutionScale = 0.5f;
    expected.interactiveQuality = 1;
    EXPECT_EQ(card.lighting(), expected);
    EXPECT_EQ(checkedPresets(), std::vector<std::string>{"sunset"});
    // The slider is on the Render page, which is not the one open, and it must show the kept value
    // all the same.
    EXPECT_EQ(slider("render_refineSamples")->value(), 64);
}

TEST_F(LookCardLighting, TheLightRowsFollowTheLights) {
    card.setLighting(twoLights());
    EXPECT_TRUE(shown(lightControl<QWidget>(1, "row")));
    EXPECT_TRUE(shown(lightControl<QWidget>(2, "row")));
    EXPECT_FALSE(shown(lightControl<QWidget>(3, "row")));
    EXPECT_NEAR(lightControl<ValueSlider>(1, "elevation")->value(), 90, 1e-3);
    // A light straight up has no direction around the vertical axis, so its azimuth is fixed as 0.
    EXPECT_NEAR(lightControl<ValueSlider>(1, "azimuth")->value(), 0, 1e-3);
    EXPECT_NEAR(lightControl<ValueSlider>(2, "azimuth")->value(), 90, 1e-3);
    EXPECT_NEAR(lightControl<ValueSlider>(2, "elevation")->value(), 0, 1e-3);
    EXPECT_EQ(lightControl<QCheckBox>(1, "enabled")->text(), QStringLiteral("Top"));
    // A light with an empty name is called by its number, counted from 1; "top" above is shown
    // with a capital.
    EXPECT_EQ(lightControl<QCheckBox>(2, "enabled")->text(), QStringLiteral("Light 2"));
    EXPECT_FALSE(lightControl<QCheckBox>(2, "shadows")->isChecked());
    EXPECT_EQ(lightControl<ColorEditor>(2, "color")->color(), (RGB{1, 0.5f, 0.25f}));
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

TEST_F(LookCardLighting, AnAzimuthDragEditsTheLightAtEveryMoveWithoutARefresh) {
    card.setLighting(twoLights());
    relayout();
    // A refresh would write the light's angles back into the Elevation slider.
    ValueSlider* elevation = lightControl<ValueSlider>(2, "elevation");
    // Set from code, this emits nothing and leaves the light alone: the slider says 10.4 while the
    // light is still at elevation 0.
    elevation->setValue(10.4);
    ValueSlider* azimuth = lightControl<ValueSlider>(2, "azimuth");
    QSignalSpy moves(azimuth, &ValueSlider::valueChanged);
    drag(azimuth, 90, 30, 3);
    ASSERT_GE(moves.size(), 2);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", int(moves.size())}}));
    EXPECT_TRUE(card.lighting().name.empty());
    // The comparison is exact on purpose. A refresh would send 10.4 through a direction vector and
    // back, which is unlikely to return the same last digits.
    EXPECT_EQ(elevation->value(), 10.4);
    const LightAngles angles = lightAngles(card.lighting().lights[1].direction);
    EXPECT_NEAR(angles.azimuth, azimuth->value(), 1e-3);
    // An azimuth edit builds the direction from both sliders, so the light takes up the 10.4 too.
    EXPECT_NEAR(angles.elevation, 10.4, 1e-3);
    EXPECT_EQ(card.lighting().lights[0], twoLights().lights[0]);
}

// The rows show whole degrees: only an angle's own edit may move a light, or an intensity drag
// would turn it by their rounding and the renderer would draw its shadows again.
TEST_F(LookCardLighting, OnlyAnAnglesEditMovesTheLight) {
    LightingSetup setup = twoLights();
    // This direction's elevation is about 53.1 degrees. Rebuilding it from a shown 53 would turn
    // the light slightly and fail the exact comparison below.
    setup.lights[0].direction = normalized(Vec3f{0.3f, 0.8f, 0.52f});
    card.setLighting(setup);
    relayout();
    const Vec3f direction = setup.lights[0].direction;
    typeValue(lightControl<ValueSlider>(1, "intensity"), 3);
    lightControl<QCheckBox>(1, "shadows")->click();
    lightControl<ColorEditor>(1, "color")->setSrgb(QColor(255, 128, 0), false);
    lightControl<QCheckBox>(1, "enabled")->click();
    // One signal for each of the four edits: intensity, shadows, colour and the enabled box.
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", 4}}));
    const Light& light = card.lighting().lights[0];
    EXPECT_EQ(light.intensity, 3.0f);
    EXPECT_FALSE(light.enabled);
    EXPECT_EQ(light.direction, direction) << "not moved by the rounding of its angles";

    typeValue(lightControl<ValueSlider>(1, "azimuth"), 20);
    const LightAngles angles = lightAngles(card.lighting().lights[0].direction);
    EXPECT_NEAR(angles.azimuth, 20.0, 1e-3);
}

TEST_F(LookCardLighting, UntickingALightRefreshesThePage) {
    card.setLighting(lightingPreset("studio"));
    ASSERT_EQ(checkedPresets(), std::vector<std::string>{"studio"});
    QCheckBox* enabled = lightControl<QCheckBox>(2, "enabled");
    ASSERT_TRUE(enabled->isChecked());
    enabled->click();
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", 1}}));
    EXPECT_FALSE(card.lighting().lights[1].enabled);
    EXPECT_TRUE(card.lighting().lights[0].enabled);
    // Switching off a light changes the look, so the setup is no longer studio and no preset
    // button may stay checked.
    EXPECT_TRUE(checkedPresets().empty());
    EXPECT_TRUE(card.lighting().name.empty());

    lightControl<QCheckBox>(3, "shadows")->click();
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", 1}}));
    EXPECT_FALSE(card.lighting().lights[2].shadows);

    // A colour from the dialog: each passing colour live, a refresh only for the final one.
    ColorEditor* color = lightControl<ColorEditor>(1, "color");
    // The second argument says whether the colour is live. A live colour and a final one each
    // count as an edit, hence two signals.
    color->setSrgb(QColor(255, 0, 0), true);
    color->setSrgb(QColor(0, 0, 255), false);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", 2}}));
    EXPECT_EQ(card.lighting().lights[0].color, vec3fOf(color->color()));
}

TEST_F(LookCardLighting, AnEditOfARowWithoutItsLightIsIgnored) {
    // With two lights the third row is hidden but its controls still exist. Its index would be 2,
    // past the last light, so an edit there must be dropped before it reaches the list.
    card.setLighting(twoLights());
    lightControl<QCheckBox>(3, "shadows")->click();
    typeValue(lightControl<ValueSlider>(3, "intensity"), 5);
    EXPECT_EQ(takeSignals(), SignalCounts{});
    EXPECT_EQ(card.lighting(), twoLights());
}

TEST_F(LookCardLighting, TheEnvironmentToneMapBackgroundAndOcclusion) {
    chooseItem(find<QComboBox>("lighting_environment"), QStringLiteral("Sky"));
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", 1}}));
    EXPECT_EQ(card.lighting().environment, 2);
    EXPECT_TRUE(card.lighting().name.empty());

    // Choosing the environment emptied the name, so the preset is set again to show that the tone
    // map keeps it.
    card.setLighting(lightingPreset("studio"));
    pressSegment(find<Segmented>("lighting_toneMap"), 2);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", 1}}));
    EXPECT_EQ(card.lighting().toneMap, 2);
    EXPECT_EQ(card.lighting().name, "studio");

    pressSegment(find<Segmented>("lighting_background"), 1);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", 1}}));
    EXPECT_EQ(card.lighting().background, 1);

    find<QCheckBox>("lighting_ambientOcclusion")->click();
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", 1}}));
    EXPECT_FALSE(card.lighting().ambientOcclusion);

    typeColor(find<ColorEditor>("lighting_backgroundColor"), QStringLiteral("#202020"));
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", 1}}));
    // Unlike the tone map, the background's colour is part of what a preset stands for, so
    // changing it clears the name.
    EXPECT_TRUE(card.lighting().name.empty());
    EXPECT_TRUE(checkedPresets().empty());
}

// The field's text area as it draws it: its style's contents less the text margins and the
// two pixels a side QLineEdit keeps.
int textRoom(const QLineEdit& field) {
    // The option is filled in as QLineEdit does for its own drawing, with the same rectangle,
    // frame width and sunken state, so the style answers with the area the text really gets.
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = field.rect();
    option.lineWidth =
        field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field)
                         : 0;
    option.state |= QStyle::State_Sunken;
    return field.style()
               ->subElementRect(QStyle::SE_LineEditContents, &option, &field)
               .marginsRemoved(field.textMargins())
               .width() -
           4;
}

// The card as the overlay holds it, in the overlay's style sheet.
class LookCardColorFields : public overlaytest::OverlayHostTest {};

TEST_F(LookCardColorFields, EveryFieldShowsItsWholeHexInTheOverlaysStyle) {
    openGroom();
    host.setMode(OverlayHost::Mode::Look);
    LookCard* card = host.lookCard();
    // The Sunset sky fill's "#BCCBF3" is among the widest the fields show.
    card->setLighting(lightingPreset("sunset"));
    // Counts the fields looked at, so a loop that skipped them all could not pass.
    int checked = 0;
    for (int page = 0; page < 3; ++page) {
        card->setPage(page);
        // Layout and style changes arrive as posted events; until these have run, the fields can
        // still have the sizes of the page before.
        QApplication::processEvents();
        for (const ColorEditor* editor : card->findChildren<ColorEditor*>()) {
            // Asks whether the editor would show along with the card. This leaves out the other
            // pages and the rows of lights the setup does not have.
            if (!editor->isVisibleTo(card))
                continue;
            auto* field = editor->findChild<QLineEdit*>("colorText");
            ASSERT_NE(field, nullptr);
            const std::string where = editor->objectName().toStdString();
            EXPECT_EQ(field->text(), editor->shownColor().name().toUpper()) << where;
            EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()) + 1, textRoom(*field))
                << where << " " << field->text().toStdString();
            EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()),
                      field->contentsRect().width())
                << where;
            // A text that fits draws the same at its end (where setText leaves the cursor) as
            // at its start; a cut one scrolls its '#' out.
            field->setCursorPosition(field->text().size());
            const QImage atEnd = field->grab().toImage();
            field->setCursorPosition(0);
            EXPECT_TRUE(field->grab().toImage() == atEnd) << where << ": the start is cut";
            ++checked;
        }
    }
    EXPECT_GE(checked, 3) << "the two lights' fields and the background's at least";
}

// The render page edits the same record as the lighting page, so its signal is lightingEdited too.
class LookCardRender : public LookCardTest {
protected:
    LookCardRender() {
        card.setPage(2);
        relayout();
    }
};

TEST_F(LookCardRender, RefineSamplesStoresAWholeNumber) {
    // 100.6 is rounded to 101, where cutting off the fraction would give 100. The field then shows
    // the stored number, not the typed one.
    typeValue(slider("render_refineSamples"), 100.6);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", 1}}));
    EXPECT_EQ(card.lighting().refineSamples, 101);
    EXPECT_EQ(slider("render_refineSamples")->valueText(), QStringLiteral("101"));
    EXPECT_TRUE(card.lighting().name.empty());

    typeValue(slider("render_resolutionScale"), 0.5);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", 1}}));
    // 0.5 is exact in a float, so it can be compared without a tolerance.
    EXPECT_EQ(card.lighting().resolutionScale, 0.5f);
}

// Refine samples above clears the preset's name, but the two quality strips must leave the name
// and the checked button as they are.
TEST_F(LookCardRender, TheSegmentsKeepThePresetAndItsButtons) {
    ASSERT_TRUE(find<QAbstractButton>("lightingPreset_studio")->isChecked());
    pressSegment(find<Segmented>("render_interactiveQuality"), 1);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", 1}}));
    EXPECT_EQ(card.lighting().interactiveQuality, 1);
    EXPECT_EQ(card.lighting().name, "studio");
    EXPECT_TRUE(find<QAbstractButton>("lightingPreset_studio")->isChecked());

    pressSegment(find<Segmented>("render_quality"), 0);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", 1}}));
    EXPECT_EQ(card.lighting().quality, 0);
    EXPECT_TRUE(find<QAbstractButton>("lightingPreset_studio")->isChecked());
}

// Setting 0 and then 1 makes at least one of the calls a real change, wherever the strip stood
// before, so the silence is put to the test.
TEST_F(LookCardRender, SetLightingSelectsTheQualitySilently) {
    LightingSetup setup = card.lighting();
    setup.quality = 0;
    card.setLighting(setup);
    EXPECT_EQ(find<Segmented>("render_quality")->current(), 0);
    setup.quality = 1;
    card.setLighting(setup);
    EXPECT_EQ(find<Segmented>("render_quality")->current(), 1);
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

} // namespace
} // namespace velloran::app::looktest
