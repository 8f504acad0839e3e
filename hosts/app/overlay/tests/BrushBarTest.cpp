/*
 * Checks the brush bar from outside, by finding its controls by object name, clicking or typing
 * into them, and comparing the bar's settings with what the controls show. The fixture builds a
 * fresh, visible bar for each test and records its two signals from construction on. Two
 * directions are covered: settings pushed in must update the controls silently, and user edits
 * must change the settings and be announced. The flag sent with an edit tells a live change (true)
 * from a final one (false).
 */
#include "app/overlay/BrushBar.h"
#include "../../ui/tests/qtPrinters.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/brushColors.h"
#include "app/ui/brushList.h"
#include "app/ui/themeColors.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

class BrushBarTest : public ::testing::Test {
protected:
    BrushBarTest() : edited(&bar, &BrushBar::edited), more(&bar, &BrushBar::moreRequested) {
        bar.resize(bar.sizeHint());
        bar.show();
    }

    template <class T>
    T* find(const char* name) {
        // A missing child is reported by name and null is returned; the ASSERT macros cannot be
        // used here because they need a function returning void.
        T* child = bar.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Empties the spy as it reads, so each call reports just the edits since the previous one.
    // Tests rely on this to count the signals of a single step.
    std::vector<bool> editedFlags() {
        std::vector<bool> flags;
        for (const QList<QVariant>& arguments : edited)
            flags.push_back(arguments[0].toBool());
        edited.clear();
        return flags;
    }

    // Declared before the spies, since members are built in this order and the spies connect to
    // the bar in their constructors.
    BrushBar bar;
    QSignalSpy edited;
    QSignalSpy more;
};

TEST_F(BrushBarTest, StartsOnTheDefaults) {
    EXPECT_EQ(find<QLabel>("brushTitle")->text().toStdString(), "Brush");
    EXPECT_EQ(find<QLabel>("brushDot")->styleSheet(),
              QString("background: %1; border-radius: 4px;").arg(theme::blue().name()));
    EXPECT_EQ(find<ValueSlider>("brushRadius")->valueText().toStdString(), "60 px");
    EXPECT_EQ(find<ValueSlider>("brushStrength")->valueText().toStdString(), "100%");
    EXPECT_FALSE(find<RoundButton>("brushSymmetry")->isChecked());
    EXPECT_TRUE(find<RoundButton>("brushSymmetry")->toolTip().contains("World X"));
    EXPECT_TRUE(find<RoundButton>("brushPen")->isChecked());
}

TEST_F(BrushBarTest, TheFalloffButtonCyclesSoftLinearHard) {
    struct Case {
        float from;
        float to;
    };
    // In-between values count as the nearest named step before the cycle moves on: 0.2 is taken as
    // soft and goes to 0.5, 0.3 as linear and goes to 1, 0.75 as hard and wraps to 0.
    for (const Case& c : {Case{0.3f, 1.0f}, Case{0.2f, 0.5f}, Case{0.75f, 0.0f}, Case{1.0f, 0.0f},
                          Case{0.0f, 0.5f}}) {
        BrushBar::Settings settings;
        settings.falloff = c.from;
        bar.setSettings(settings);
        find<RoundButton>("brushFalloff")->click();
        EXPECT_EQ(bar.settings().falloff, c.to) << c.from;
        // Exactly one final edit also shows that the setSettings call before the click emitted
        // nothing.
        EXPECT_EQ(editedFlags(), std::vector<bool>{false}) << c.from;
    }
    EXPECT_EQ(falloffIcon(1.0f).toStdString(), "falloff_hard");
    EXPECT_EQ(falloffIcon(0.5f).toStdString(), "falloff_linear");
    EXPECT_EQ(falloffIcon(0.1f).toStdString(), "falloff_soft");
}

// A symmetry of -1 means off, and 0 to 3 choose a plane. Switching off must not lose the plane:
// with 2 set, one click gives -1 while the tool tip still names World Z, and the next click brings
// 2 back.
TEST_F(BrushBarTest, SymmetryRemembersItsPlane) {
    auto* symmetry = find<RoundButton>("brushSymmetry");
    symmetry->click();
    EXPECT_EQ(bar.settings().symmetry, 0);
    EXPECT_TRUE(symmetry->toolTip().startsWith("Symmetry: World X"));
    BrushBar::Settings settings;
    settings.symmetry = 2;
    bar.setSettings(settings);
    symmetry->click();
    EXPECT_EQ(bar.settings().symmetry, -1);
    EXPECT_TRUE(symmetry->toolTip().contains("(World Z)"));
    symmetry->click();
    EXPECT_EQ(bar.settings().symmetry, 2);
    // Three clicks, three final edits; the setSettings call between them adds none.
    EXPECT_EQ(editedFlags(), (std::vector<bool>{false, false, false}));

    struct Case {
        int symmetry;
        bool checked;
        const char* named;
    };
    // The order of the cases matters, because each "off" case expects the plane named by the case
    // before it: 7 is out of range and leaves Topology from 3, and -1 leaves World Y from 1.
    for (const Case& c : {Case{3, true, "Topology"}, Case{7, false, "Topology"},
                          Case{1, true, "World Y"}, Case{-1, false, "World Y"}}) {
        settings.symmetry = c.symmetry;
        bar.setSettings(settings);
        EXPECT_EQ(symmetry->isChecked(), c.checked) << c.symmetry;
        EXPECT_TRUE(symmetry->toolTip().contains(c.named)) << c.symmetry;
    }
    EXPECT_TRUE(editedFlags().empty()) << "setSettings emitted";
}

TEST_F(BrushBarTest, SetSettingsShowsTheBrushAndEmitsNothing) {
    BrushBar::Settings settings;
    settings.mode = "cut";
    settings.radius = 500;
    settings.strength = 0.5f;
    settings.pressure = false;
    settings.symmetry = 1;
    bar.setSettings(settings);
    const theme::BrushListEntry* cut = theme::findBrush("cut");
    // Stops the test here, as cut->group is read below.
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(find<QLabel>("brushTitle")->text(), theme::brushLabel("cut"));
    EXPECT_EQ(find<QLabel>("brushDot")->styleSheet(),
              QString("background: %1; border-radius: 4px;")
                  .arg(theme::brushKindColor(cut->group).name()));
    auto* radius = find<ValueSlider>("brushRadius");
    EXPECT_EQ(radius->value(), 500);
    // The slider's range has to reach a radius set from outside, or 500 could not be held and
    // shown.
    EXPECT_GE(radius->maximum(), 500);
    EXPECT_EQ(radius->valueText().toStdString(), "500 px");
    EXPECT_EQ(find<ValueSlider>("brushStrength")->valueText().toStdString(), "50%");
    EXPECT_FALSE(find<RoundButton>("brushPen")->isChecked());
    EXPECT_TRUE(edited.empty());

    // An unknown mode falls back to the title and blue dot the bar starts with, rather than
    // keeping those of "cut".
    settings.mode = "no such brush";
    bar.setSettings(settings);
    EXPECT_EQ(find<QLabel>("brushTitle")->text().toStdString(), "Brush");
    EXPECT_TRUE(find<QLabel>("brushDot")->styleSheet().contains(theme::blue().name()));
    EXPECT_TRUE(edited.empty());
}

TEST_F(BrushBarTest, ATypedValueIsALiveThenAFinalEdit) {
    auto* radius = find<ValueSlider>("brushRadius");
    radius->beginEdit();
    radius->setEditText("120");
    ASSERT_TRUE(radius->commitEdit());
    // One commit sends two edits, the live one first, so a listener that acts on final edits alone
    // still gets the value.
    EXPECT_EQ(editedFlags(), (std::vector<bool>{true, false}));
    EXPECT_EQ(bar.settings().radius, 120.0f);
    find<RoundButton>("brushPen")->click();
    EXPECT_FALSE(bar.settings().pressure);
    // A toggle has no live phase, so a click sends just the final edit.
    EXPECT_EQ(editedFlags(), std::vector<bool>{false});
}

TEST_F(BrushBarTest, MoreAsksForTheBrushPanelOnly) {
    find<RoundButton>("brushMore")->click();
    EXPECT_EQ(more.size(), 1);
    // Asking for the panel changes no setting and so must not count as an edit.
    EXPECT_TRUE(edited.empty());
}

} // namespace
} // namespace velloran::app
