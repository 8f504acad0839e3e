// The Display page driven through its controls.
#include "../../tools/tests/keepDriversLoaded.h"
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/ui/ValueSlider.h"
#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

namespace velloran::app {
namespace {

TEST(MainWindowDisplayPage, OnlyTheCardViewRunsTheFullRefreshTheRestRedraws) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // Each case pairs a change made through a control with a check of the state it should reach.
    // The click cases rely on the starting states: tubes begin off, while guides, lit lines, width
    // coverage, coverage at full density and clump LOD begin on.
    const struct {
        const char* control;
        std::function<void()> change;
        std::function<bool()> applied;
    } cases[] = {
        {"Strand colors", [&] { window.views().displayPage->colorModeCombo()->setCurrentIndex(4); },
         [&] { return window.shown().display.colorMode == 4; }},
        {"Range", [&] { window.views().displayPage->colorMaxSpin()->setValue(5.0); },
         [&] { return window.shown().display.colorMax == 5.0f; }},
        {"Guide points",
         [&] { window.views().displayPage->guidePointsCombo()->setCurrentIndex(1); },
         [&] { return window.shown().display.guidePoints == 1; }},
        {"Guide width",
         [&] {
             // Goes through the slider's typed entry, since a value counts as entered once the
             // edit is committed.
             window.views().displayPage->guideWidthSlider()->beginEdit();
             window.views().displayPage->guideWidthSlider()->setEditText("7.5");
             window.views().displayPage->guideWidthSlider()->commitEdit();
         },
         [&] { return window.shown().display.guideWidth == 7.5f; }},
        {"Map channel",
         [&] { window.views().displayPage->scalpMapChannelCombo()->setCurrentIndex(2); },
         [&] { return window.document()->paintChannel == "g"; }},
        {"Guides", [&] { window.views().displayPage->guidesCheck()->click(); },
         [&] { return !window.shown().display.showGuides; }},
        {"Tubes", [&] { window.views().displayPage->tubesCheck()->click(); },
         [&] { return window.shown().display.showTubes; }},
        {"Lit lines", [&] { window.views().displayPage->litLinesCheck()->click(); },
         [&] { return !window.shown().display.litLines; }},
        {"Width coverage", [&] { window.views().displayPage->widthCoverageCheck()->click(); },
         [&] { return !window.shown().display.widthCoverage; }},
        {"Coverage at full density",
         [&] { window.views().displayPage->coverageDensityCheck()->click(); },
         [&] { return !window.shown().display.coverageAtFullDensity; }},
        {"Clump LOD", [&] { window.views().displayPage->clumpLodCheck()->click(); },
         [&] { return !window.shown().display.clumpLod; }},
    };
    for (const auto& c : cases) {
        // Both counters run on through the whole test, so they are read anew for each case;
        // otherwise a control that does nothing would pass on the refresh of an earlier one.
        const uint64_t evaluations = window.refreshReadings().evaluationsShown;
        const uint64_t before = window.refreshReadings().displayRefreshes;
        c.change();
        EXPECT_TRUE(c.applied()) << c.control;
        // Asks for more refreshes than before and not for exactly one, because a control may
        // redraw more than once for a single change. The evaluation count, by contrast, must not
        // move at all.
        EXPECT_GT(window.refreshReadings().displayRefreshes, before) << c.control;
        EXPECT_EQ(window.refreshReadings().evaluationsShown, evaluations)
            << c.control << " evaluated";
    }

    EXPECT_FALSE(window.views().displayPage->cardsViewCheck()->isEnabled())
        << "the fixture has no Cards node";
    // Enabled by hand because click() does nothing on a disabled check box. The groom still has no
    // Cards node, so the graphChanged further down has to disable the box again and also take its
    // check mark away.
    window.views().displayPage->cardsViewCheck()->setEnabled(true);
    const uint64_t beforeCardView = window.refreshReadings().evaluationsShown;
    window.views().displayPage->cardsViewCheck()->click();
    EXPECT_TRUE(window.shown().display.cardView);
    EXPECT_GT(window.refreshReadings().evaluationsShown, beforeCardView)
        << "the card view evaluates";
    window.graphChanged();
    EXPECT_FALSE(window.views().displayPage->cardsViewCheck()->isEnabled());
    EXPECT_FALSE(window.views().displayPage->cardsViewCheck()->isChecked());
}

TEST(MainWindowDisplayPage, AMissingPaintMapShowsNoneAndAnEmptyChannelIsRgb) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // Names a map the groom does not have. The combo has to fall back to its "(none)" entry at
    // index 0, while the channel "r" is still shown as stored.
    window.document()->setPaintTarget("gone", "r");
    window.graphChanged();
    EXPECT_EQ(window.views().displayPage->scalpMapCombo()->currentIndex(), 0);
    EXPECT_EQ(window.views().displayPage->scalpMapCombo()->currentText(), "(none)");
    EXPECT_EQ(window.views().displayPage->scalpMapChannelCombo()->currentText(), "r");
    // Index -1 clears the selection, so the combo has no channel text to give. The document must
    // then hold "rgb" and not an empty channel, and the map shown as "(none)" is stored as an
    // empty name.
    window.views().displayPage->scalpMapChannelCombo()->setCurrentIndex(-1);
    EXPECT_EQ(window.document()->paintMap, "");
    EXPECT_EQ(window.document()->paintChannel, "rgb");
    EXPECT_EQ(window.views().displayPage->groomScaleLabel()->text(), "1.00x");
}

TEST(MainWindowDisplayPage, PreviewSlidersReadTheirLimitsAndEvaluateOnRelease) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // The slider counts in thousands of points: its 300 reads "300 k points", and the 2500 typed
    // below reaches the request as 2,500,000.
    ValueSlider& budget = *window.views().displayPage->pointBudgetSlider();
    EXPECT_EQ(budget.valueText(), "300 k points");
    const struct {
        double value;
        // Zero means no limit, and 0.49 reads the same because it rounds to 0 thousand; at 1 the
        // text turns into a real limit.
        const char* text;
    } texts[] = {{0.0, "no limit"}, {0.49, "no limit"}, {1.0, "1 k points"}};
    const uint64_t beforeMoves = window.refreshReadings().evaluationsShown;
    for (const auto& t : texts) {
        // Setting the value stands for a slider still being moved: the text follows at once, but
        // the evaluation waits. Committing a typed value has no release to wait for and evaluates
        // straight away.
        budget.setValue(t.value);
        EXPECT_EQ(budget.valueText(), t.text) << t.value;
        EXPECT_EQ(window.refreshReadings().evaluationsShown, beforeMoves)
            << "a moved value waits for the release";
    }
    budget.beginEdit();
    budget.setEditText("2500");
    ASSERT_TRUE(budget.commitEdit());
    EXPECT_EQ(budget.value(), 2500.0);
    ASSERT_GT(window.refreshReadings().evaluationsShown, beforeMoves)
        << "the typed value evaluates";
    // The last request is optional and is read through a pointer-like access next, so the test
    // stops here if no evaluation has filled it.
    ASSERT_TRUE(window.refreshReadings().lastRequest);
    EXPECT_EQ(window.refreshReadings().lastRequest->pointBudget, 2500000.0);

    ValueSlider& density = *window.views().displayPage->densitySlider();
    // Density has a floor of 0.001, so zero is raised to it. The typed "0" further down takes the
    // other way in and must end at the same floor.
    density.setValue(0.0);
    EXPECT_EQ(density.value(), 0.001);
    density.beginEdit();
    density.setEditText("0");
    density.commitEdit();
    EXPECT_EQ(density.value(), 0.001);
}

TEST(MainWindowDisplayPage, LettersInANumberFieldSayTypeANumberAndKeepTheValue) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    ValueSlider& budget = *window.views().displayPage->pointBudgetSlider();
    const uint64_t evaluations = window.refreshReadings().evaluationsShown;
    budget.beginEdit();
    auto* editor = budget.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Selects the number already in the field so that the letters replace it; the text entered is
    // then "abc" and not the old value with letters attached. Real key events are used so that
    // Return goes through the editor's own handling.
    editor->selectAll();
    QTest::keyClicks(editor, "abc");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(window.lastMessage(), "Type a number");
    // The refused text leaves the starting 300 in place, and since the value did not change, no
    // evaluation may follow.
    EXPECT_EQ(budget.value(), 300.0);
    EXPECT_EQ(window.refreshReadings().evaluationsShown, evaluations) << "nothing to evaluate";
}

TEST(MainWindowDisplayPage, TypingInTheSourceAppliesEveryKeystroke) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    QLineEdit* edit = window.views().displayPage->colorSourceCombo()->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    // Read after clear(), which can cause a refresh itself. The three letters then have to add at
    // least one each, for "l", "le" and "len", without Return being pressed.
    const uint64_t before = window.refreshReadings().displayRefreshes;
    QTest::keyClicks(edit, "len");
    EXPECT_EQ(window.shown().display.colorSource, "len");
    EXPECT_GE(window.refreshReadings().displayRefreshes, before + 3);
}

// A rich-text tool tip's words.
QString tipText(const QString& tip) {
    // Reduces a tip to its plain words, so that a tip with markup and one without can be compared
    // by their text.
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// The tool tip a user gets over the control, as Qt shows it.
QString shownToolTip(QWidget* widget) {
    // Sends the event directly instead of hovering, which spares the test the tip delay. sendEvent
    // returns after the widget has handled it, so the text can be read on the next line; the tip
    // is hidden last because hiding it clears what the function came to read.
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(widget, &event);
    const QString text = QToolTip::text();
    QToolTip::hideText();
    return text;
}

// A GPU preview chosen on a CPU rasteriser stays on, and its switch says why drags are slow.
TEST(MainWindowDisplayPage, OnACpuRasteriserTheGpuPreviewSwitchSaysDragsAreFasterWithoutIt) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // Before the window is shown its viewport has found no device.
    QCheckBox* check = window.views().displayPage->gpuPreviewCheck();
    // Kept as the baseline: the later tip must begin with these words and add the advice at the
    // end. The check that it is not empty matters, since any text starts with an empty string.
    const QString plain = check->toolTip();
    ASSERT_FALSE(tipText(plain).isEmpty());
    EXPECT_FALSE(plain.contains(u"faster with it off"));
    // The preview is chosen and the CPU rasteriser noted before the window is shown, so the check
    // box must still be on after showing, and its tip must carry both the usual text and the
    // reason.
    window.parts().viewSettings.setGpuPreview(true);
    window.parts().viewSettings.noteRasteriser(true);
    window.show();
    EXPECT_TRUE(check->isChecked()) << "a chosen preview stays on";
    const QString shown = shownToolTip(check);
    EXPECT_TRUE(Qt::mightBeRichText(shown)) << "a long tip wraps: " << shown.toStdString();
    const QString text = tipText(shown);
    EXPECT_TRUE(text.startsWith(tipText(plain))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u". On this device a CPU rasteriser runs the preview's kernels, on "
                              u"the cores the CPU evaluates on: drags are faster with it off"))
        << text.toStdString();
    // The preview compiled its kernels on a context of its own.
    toolstest::keepDriversLoaded();
}

} // namespace
} // namespace velloran::app
