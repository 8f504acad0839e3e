/*
 * Works the card through its tabs, sliders, swatches and buttons, and checks the page shown, the
 * records held and the signals sent. The tests share one pattern: act on a control or call a
 * setter, then compare takeSignals() with the exact counts expected. That call also starts the
 * count over, so a comparison covers just the steps since the one before. Setters called from code
 * must leave the count empty, while a user's edit of a value must show up in it.
 */
#include "lookCardFixtures.h"

#include "app/overlay/rgbConversions.h"
#include "app/ui/ColorEditor.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>

namespace velloran::app::looktest {
namespace {

class LookCardFrame : public LookCardTest {
protected:
    // The buttons come back in the order of the names, so index 0 is studio, the preset the card
    // starts with.
    std::vector<QAbstractButton*> lightingPresetButtons() {
        std::vector<QAbstractButton*> buttons;
        for (const char* name : {"studio", "daylight", "overcast", "sunset", "rim"})
            buttons.push_back(
                find<QAbstractButton>((std::string("lightingPreset_") + name).c_str()));
        return buttons;
    }
};

TEST_F(LookCardFrame, StartsOnTheMaterialPageWithTheStartRecords) {
    EXPECT_EQ(find<Segmented>("lookTabs")->current(), 0);
    EXPECT_TRUE(shown(find<QWidget>("materialPage")));
    EXPECT_FALSE(shown(find<QWidget>("lightingPage")));
    EXPECT_FALSE(shown(find<QWidget>("renderPage")));
    EXPECT_FALSE(shown(find<QWidget>("moreBox")));
    EXPECT_EQ(card.material(), hairMaterialPreset("groom"));
    EXPECT_EQ(card.lighting(), lightingPreset("studio"));
    EXPECT_EQ(card.groomColor(), GroomColor{});
    EXPECT_TRUE(find<QAbstractButton>("swatch_groom")->isChecked());
    EXPECT_TRUE(find<QAbstractButton>("lightingPreset_studio")->isChecked());
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

TEST_F(LookCardFrame, TheTabsShowOnePageAtATime) {
    auto* tabs = find<Segmented>("lookTabs");
    // The card starts on page 0, so the order 1, 2, 0 makes each press a real change and ends back
    // at the start.
    for (const int page : {1, 2, 0}) {
        pressSegment(tabs, page);
        EXPECT_EQ(shown(find<QWidget>("materialPage")), page == 0) << page;
        EXPECT_EQ(shown(find<QWidget>("lightingPage")), page == 1) << page;
        EXPECT_EQ(shown(find<QWidget>("renderPage")), page == 2) << page;
    }
    // Page 3 is one past the last: it hides all three pages without a signal, and a later
    // setPage(1) still brings back both the page and its tab.
    card.setPage(3);
    EXPECT_FALSE(shown(find<QWidget>("materialPage")));
    EXPECT_FALSE(shown(find<QWidget>("lightingPage")));
    EXPECT_FALSE(shown(find<QWidget>("renderPage")));
    card.setPage(1);
    EXPECT_EQ(tabs->current(), 1);
    EXPECT_TRUE(shown(find<QWidget>("lightingPage")));
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

// The card must be in its new state before it emits. A listener that reads lighting() in its slot
// would otherwise find the preset's name on values that are no longer the preset's.
TEST_F(LookCardFrame, ALightingSliderClearsThePresetBeforeItsSignal) {
    card.setPage(1);
    relayout();
    const std::vector<QAbstractButton*> presets = lightingPresetButtons();
    ASSERT_TRUE(presets[0]->isChecked());
    int seen = 0;
    // The checks run inside the slot, during the emit: after the drag they could not tell a preset
    // cleared before the signal from one cleared after it.
    QObject::connect(&card, &LookCard::lightingEdited, [&] {
        ++seen;
        EXPECT_TRUE(card.lighting().name.empty());
        for (const QAbstractButton* button : presets)
            EXPECT_FALSE(button->isChecked()) << button->objectName().toStdString();
    });
    ValueSlider* exposure = slider("lighting_exposure");
    QSignalSpy moves(exposure, &ValueSlider::valueChanged);
    drag(exposure, 0.0, 2.0, 3);
    // With two moves or more, one signal for a whole drag cannot pass for one signal per move.
    ASSERT_GE(moves.size(), 2);
    EXPECT_EQ(seen, moves.size());
    EXPECT_EQ(takeSignals(), (SignalCounts{{"lightingEdited", int(moves.size())}}));
    EXPECT_NEAR(card.lighting().exposure, 2.0, 0.05);
}

TEST_F(LookCardFrame, SetMaterialChecksItsSwatchAndWidensARangeSilently) {
    HairMaterial material = hairMaterialPreset("brown");
    material.shift = 12.0f;
    card.setMaterial(material);
    for (const char* name : {"groom", "black", "brown", "blonde", "red", "white", "dyed"})
        EXPECT_EQ(find<QAbstractButton>((std::string("swatch_") + name).c_str())->isChecked(),
                  std::string(name) == "brown")
            << name;
    ValueSlider* shift = slider("hair_shift");
    EXPECT_EQ(shift->valueText(), QStringLiteral("12.0"));
    // The range grew to end at the value itself, so 12.0 is neither clamped nor hidden.
    EXPECT_EQ(shift->maximum(), 12.0);
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

TEST_F(LookCardFrame, TheViewportOverrideRowsAndThePigmentSource) {
    card.setExpanded(true);
    relayout();
    ValueSlider* melanin = slider("hair_melanin");
    ASSERT_TRUE(shown(melanin));
    QSignalSpy moves(melanin, &ValueSlider::valueChanged);
    drag(melanin, 0.2, 0.8, 3);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"materialEdited", int(moves.size())}}));
    // Moving this slider also turns the pigment source to 2, since the new melanin would have no
    // effect while the pigment comes from the groom.
    EXPECT_EQ(card.material().pigmentSource, 2);
    EXPECT_EQ(find<QComboBox>("pigmentSource")->currentText(), QStringLiteral("This material"));
    EXPECT_FALSE(find<QAbstractButton>("swatch_groom")->isChecked());

    // The groom preset puts the source back to 0. Roughness is no pigment value, so its drag must
    // leave the source there.
    card.setMaterial(hairMaterialPreset("groom"));
    QSignalSpy roughMoves(slider("hair_roughness"), &ValueSlider::valueChanged);
    drag(slider("hair_roughness"), 0.3, 0.6, 2);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"materialEdited", int(roughMoves.size())}}));
    EXPECT_EQ(card.material().pigmentSource, 0);

    chooseItem(find<QComboBox>("pigmentSource"), QStringLiteral("Groom RGB channels"));
    EXPECT_EQ(takeSignals(), (SignalCounts{{"materialEdited", 1}}));
    EXPECT_EQ(card.material().pigmentSource, 1);
    // Choosing a source is enough to take the material off its preset, so the name is emptied.
    EXPECT_TRUE(card.material().name.empty());

    typeColor(find<ColorEditor>("hair_rTint"), QStringLiteral("#808080"));
    EXPECT_EQ(takeSignals(), (SignalCounts{{"materialEdited", 1}}));
    // The field confirms the same colour again as it loses the focus: no second edit.
    find<ColorEditor>("hair_rTint")->setSrgb(QColor(0x80, 0x80, 0x80), false);
    EXPECT_EQ(takeSignals(), SignalCounts{});
    EXPECT_EQ(vec3fOf(find<ColorEditor>("hair_rTint")->color()), card.material().rTint);
    // As sRGB, #808080 is 128/255, about 0.502; in linear light it is about 0.216. A value under
    // 0.5 shows that the conversion took place.
    EXPECT_LT(card.material().rTint.x, 0.5f); // stored linear
}

TEST_F(LookCardFrame, TheSizeHintIs272WideAndKeepsWithinTheHeightLimit) {
    auto* scroll = find<QScrollArea>("lookScroll");
    // At its full hint every page fits: nothing to scroll, no wrapped line cut off.
    for (const int page : {0, 1, 2}) {
        card.setPage(page);
        relayout();
        const QSize full = card.sizeHint();
        EXPECT_EQ(full.width(), 272) << page;
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << page;
        // A page of 300 or less would make the limit set below cut nothing, and the check on it
        // would prove nothing.
        ASSERT_GT(full.height(), 300) << page;
        const int tabs = find<Segmented>("lookTabs")->sizeHint().height();
        const char* const pages[] = {"materialPage", "lightingPage", "renderPage"};
        const QWidget* shownPage = find<QWidget>(pages[page]);
        EXPECT_GE(full.height(), shownPage->sizeHint().height() + tabs + 48) << page;
        card.setMaxHeight(300);
        EXPECT_EQ(card.sizeHint(), QSize(272, 300)) << page;
        card.setMaxHeight(full.height());
        EXPECT_EQ(card.sizeHint(), full) << page;
        // Zero lifts the limit, so the next page's full hint is measured without it.
        card.setMaxHeight(0);
    }
    card.setPage(0);
    const int collapsed = card.sizeHint().height();
    card.setExpanded(true);
    EXPECT_GT(card.sizeHint().height(), collapsed); // "More settings" open
    card.setMaxHeight(300);
    // The scroll bar has a range only once the area is laid out at the limited height, hence the
    // resize and the pass through the events before it is read.
    card.resize(card.sizeHint());
    QApplication::processEvents();
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

// The button's text names what its next press does, and folding the rows in or out counts as no
// edit.
TEST_F(LookCardFrame, MoreSettingsTogglesTheContainer) {
    auto* more = find<RoundButton>("moreSettings");
    more->click();
    EXPECT_TRUE(card.expanded());
    EXPECT_TRUE(shown(find<QWidget>("moreBox")));
    EXPECT_EQ(more->text(), QStringLiteral("Fewer settings"));
    more->click();
    EXPECT_FALSE(card.expanded());
    EXPECT_FALSE(shown(find<QWidget>("moreBox")));
    EXPECT_EQ(more->text(), QStringLiteral("More settings"));
    EXPECT_EQ(takeSignals(), SignalCounts{});
}

} // namespace
} // namespace velloran::app::looktest
