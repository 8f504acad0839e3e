// The status line, the look-dev switch and Render, the guides panel and the Display panel on a
// shown window.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/LookPanel.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ShadowText.h"
#include "app/ui/ValueSlider.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

QLabel* statusLabel(MainWindow& window) {
    return window.views().overlay->findChild<QLabel*>(QStringLiteral("statusLabel"));
}

TEST(MainWindowPanelsShownGl, MessagesReachTheStatusLineOnlyWhenTheyMay) {
    enum class Call { note, shownReport, loggedReport };
    // A note is shown only in a window that is both interactive and visible. A shown report needs
    // just the visible window and is emphasised, and a logged report stays off the status line
    // even when both hold.
    const struct {
        Call call;
        bool interactive;
        bool visible;
        bool shown;
        bool emphasised;
    } cases[] = {
        {Call::note, true, true, true, false},
        {Call::note, false, true, false, false},
        {Call::note, true, false, false, false},
        {Call::shownReport, false, true, true, true},
        {Call::shownReport, true, false, false, false},
        {Call::loggedReport, true, true, false, false},
    };
    MainWindow window;
    window.views().viewport->renderer().setLookdev(false);
    QLabel* label = statusLabel(window);
    ASSERT_NE(label, nullptr);
    int row = 0;
    for (const auto& c : cases) {
        // The row number makes each text different, so a row cannot pass on the message of the one
        // before. The umlaut checks the encoding on the way to stderr.
        const QString text = QStringLiteral("Dichte für Zeile %1").arg(++row);
        window.setVisible(c.visible);
        window.setInteractive(c.interactive);
        // A known text in the label tells a message that was held back from one that was shown.
        window.views().overlay->setStatusText(QStringLiteral("before"), false);
        testing::internal::CaptureStderr();
        if (c.call == Call::note)
            window.note(text);
        else
            window.report(text, c.call == Call::shownReport);
        // Every row expects the line on stderr, shown or not: the table decides about the status
        // line only.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Velloran: " + text.toLocal8Bit().toStdString() + "\n")
            << row;
        EXPECT_EQ(window.lastMessage(), text) << row;
        EXPECT_EQ(label->text(), c.shown ? text : QStringLiteral("before")) << row;
        if (c.shown) {
            // Checked for shown messages only, since otherwise the label still holds "before".
            // Emphasis means a weight above Medium.
            EXPECT_EQ(label->font().weight() > QFont::Medium, c.emphasised) << row;
        }
    }
}

// A small window with the fixture groom, shown: every look-dev frame is drawn on the CPU.
struct SmallShownWindow : ::testing::Test {
    void SetUp() override {
        window.resize(480, 360);
        window.show();
        // Drawing needs an exposed window, not an active one, as these tests do not rely on
        // keyboard focus.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.setDocument(windowtest::fixtureGroom());
    }
    // Asks for a frame and waits for it.
    bool drawn(int timeoutMs = 20000) {
        // Counted before the update is asked for, so only a frame drawn after this point ends the
        // wait and an earlier one does not.
        const qsizetype before = frames.count();
        window.views().viewport->update();
        return QTest::qWaitFor([&] { return frames.count() > before; }, timeoutMs);
    }
    // Lights without hair shadows: the lines stand in while deep-opacity maps are drawn, which
    // takes the fixture's long hair a second a map on a CPU rasteriser, longer on a loaded one.
    void lookWithoutHairShadows() {
        // Works on a copy of the panel's present lighting, so settings made before the call, such
        // as the sample count, are kept.
        LightingSetup lighting = window.views().lookPanel->lighting();
        for (Light& light : lighting.lights)
            light.shadows = false;
        lighting.ambientOcclusion = false;
        window.views().lookPanel->setLighting(lighting);
        // Emitted by hand so that the panel's listeners take up the lighting just set.
        emit window.views().lookPanel->lightingChanged();
    }
    // Waits for a look-dev frame with hair: on a CPU rasteriser the lines stand in for the first
    // one until its first sample is whole.
    bool lookdevDrawn(int timeoutMs = 180000) {
        window.views().viewport->update();
        const GroomRenderer& renderer = window.views().viewport->renderer();
        // Both are needed: the last frame went through look-dev, and it had the hair in it. If
        // that is already so, the wait ends at once, so after an edit call drawn() first to get
        // past the old frame.
        return QTest::qWaitFor(
            [&] { return renderer.lookdevDrew() && renderer.lookdev().hairFrameDrawn(); },
            timeoutMs);
    }
    MainWindow window;
    // Declared after the window, because it is built from the window's viewport and must be
    // destroyed before it.
    QSignalSpy frames{window.views().viewport, &Viewport::frameDrawn};
};
using MainWindowLookdevShownGl = SmallShownWindow;

TEST_F(MainWindowLookdevShownGl, LeavingSolidColoursDrawsLinesWhileLookdevStaysWanted) {
    lookWithoutHairShadows();
    ASSERT_TRUE(lookdevDrawn());
    // Index 2 is a colour mode other than solid, which look-dev does not draw; index 0 below is
    // solid colours.
    window.views().displayPage->colorModeCombo()->setCurrentIndex(2);
    ASSERT_TRUE(drawn());
    EXPECT_FALSE(window.views().viewport->renderer().lookdevDrew());
    // What is wanted and what is drawn are separate states: the switch stays on while the lines
    // are shown.
    EXPECT_TRUE(window.shown().lookdevOn);
    EXPECT_TRUE(window.views().displayPage->lookdevCheck()->isChecked());
    // Asking for look-dev again must not push it through while the colour mode rules it out.
    window.parts().viewSettings.setLookdev(true);
    ASSERT_TRUE(drawn());
    EXPECT_FALSE(window.views().viewport->renderer().lookdevDrew()) << "wanted, not drawn";
    // Nobody touches the switch here, so look-dev coming back shows that the wish was kept.
    window.views().displayPage->colorModeCombo()->setCurrentIndex(0);
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(window.views().viewport->renderer().lookdevDrew());
}

// On a CPU rasteriser an edit of the groom shows the lines until its first look-dev sample is
// whole, as a motion does; an edit of its colour in the Look card keeps look-dev on show.
TEST_F(MainWindowLookdevShownGl, AGroomEditLeavesItsFirstSampleToTheLinesAndALookEditDoesNot) {
    lookWithoutHairShadows();
    ASSERT_TRUE(lookdevDrawn());
    const LookdevRenderer& lookdev = window.views().viewport->renderer().lookdev();
    // The lines stand in only when this flag is set, so without it the expectations below would
    // mean nothing.
    ASSERT_TRUE(lookdev.linesWhileMoving) << "the tests draw with a CPU rasteriser";
    emit window.views().overlay->lookCard()->groomColorEdited("melanin", 0.3, false);
    // Exactly the first frame after the edit matters, hence drawn() and not lookdevDrawn(), which
    // would wait past the lines.
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(window.views().viewport->renderer().lookdevDrew()) << "the Look card's edit";
    EXPECT_FALSE(lookdev.linesStoodIn());

    // The setting is written as node.parameter=value, and going through the graph commands makes
    // it an edit of the groom.
    ASSERT_TRUE(window.parts().graphCommands.setParam(QStringLiteral("length.trimMax=0.3")));
    ASSERT_TRUE(drawn());
    EXPECT_FALSE(window.views().viewport->renderer().lookdevDrew()) << "the groom's edit";
    EXPECT_TRUE(lookdev.linesStoodIn());
    EXPECT_TRUE(lookdevDrawn()) << "look-dev comes back once its first sample is whole";
}

// Lookdev off, then Render, as a person does it: the render draws through the look-dev
// renderer; and once Lookdev is off again, Look mode's readout times the frame drawn then, not
// the refining run before it.
TEST_F(MainWindowLookdevShownGl, RenderDrawsALookdevFrameAndTheReadoutTimesTheLastFrame) {
    ASSERT_TRUE(window.showMode("look"));
    LightingSetup lighting = window.views().lookPanel->lighting();
    // Two samples keep the refining short but still take it past the first sample.
    lighting.refineSamples = 2;
    window.views().lookPanel->setLighting(lighting);
    emit window.views().lookPanel->lightingChanged();
    // Must follow the lighting set above: it reads that lighting back from the panel, and so the 2
    // samples stay.
    lookWithoutHairShadows();
    window.views().displayPage->lookdevCheck()->click();
    ASSERT_FALSE(window.shown().lookdevOn);
    ASSERT_TRUE(drawn());
    // Makes sure that the lines are on show, so the look-dev frame below can only come from
    // Render.
    ASSERT_FALSE(window.views().viewport->renderer().lookdevDrew());

    QTest::mouseClick(window.views().overlay->findChild<RoundButton*>("renderButton"),
                      Qt::LeftButton);
    EXPECT_EQ(window.lastMessage(), "Render turned on Lookdev in Display");
    EXPECT_TRUE(lookdevDrawn()) << "the render is drawn";
    // Refining must be over before look-dev goes off, so that a long refining run lies behind the
    // frame that is timed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !window.views().viewport->renderer().needsAnotherFrame(); }, 120000))
        << "it refines to its samples, frame after frame";

    window.views().displayPage->lookdevCheck()->click();
    ASSERT_TRUE(drawn());
    // The expected text has one decimal, so a frame of 12.34 ms reads "12.3 ms".
    const QString lastFrame =
        QStringLiteral("%1 ms").arg(window.views().viewport->frameMs(), 0, 'f', 1);
    const auto* readout = window.views().overlay->findChild<ShadowText*>("refineReadout");
    const auto shows = [&] {
        // The size is compared first, so that neither run is read before it exists.
        return readout->runs().size() == 2 && readout->runs()[0].text == "Interactive" &&
               readout->runs()[1].text == lastFrame;
    };
    // Waits because the readout may catch up later than the frame. The message adds the refining
    // interval, so a readout that timed the wrong thing can be recognised.
    EXPECT_TRUE(QTest::qWaitFor(shows, 5000))
        << "shows " << readout->runs().back().text.toStdString() << ", the refining interval was "
        << window.views().viewport->frameIntervalMs();
}

TEST(MainWindowPanelsShownGl, TheDisplayPanelShowsEveryRowInsideTheWindow) {
    MainWindow window;
    window.views().viewport->renderer().setLookdev(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setDocument(windowtest::fixtureGroom());
    // Slot 5 holds the Display panel.
    window.views().overlay->setPanelVisible(5, true);
    QApplication::processEvents();
    FloatingPanel* panel = window.views().overlay->panel(5);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(window.rect().contains(QRect(panel->mapTo(&window, QPoint(0, 0)), panel->size())));
    // The casts give the list one element type; a slider, a combo box and a check box pointer
    // would not deduce to one.
    for (QWidget* control : {static_cast<QWidget*>(window.views().displayPage->densitySlider()),
                             static_cast<QWidget*>(window.views().displayPage->colorModeCombo()),
                             static_cast<QWidget*>(window.views().displayPage->lookdevCheck())})
        EXPECT_TRUE(control->isVisible());
    // A visible combo box can still be squeezed, so its width is held against its own minimum.
    EXPECT_GE(window.views().displayPage->colorModeCombo()->width(),
              window.views().displayPage->colorModeCombo()->minimumSizeHint().width());

    const QWidget* content = window.views().displayPage->colorModeCombo()->parentWidget();
    // The panel may lie inside the window while its page is cut off at the side, so the page's
    // minimum width is compared with the room its parent gives it.
    EXPECT_LE(content->minimumSizeHint().width(), content->parentWidget()->width())
        << "the page is wider than its panel";
    const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
    // Creates the folder with its parents and also succeeds if it is already there; saving would
    // fail without it.
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(window.grab().toImage().save(folder.filePath("display-window.png")));
    EXPECT_TRUE(panel->grab().toImage().save(folder.filePath("display-panel.png")));
    auto* page = window.views().overlay->findChild<QScrollArea*>(QStringLiteral("displayPage"));
    ASSERT_NE(page, nullptr);
    // Scrolls to the end so that the last picture shows the rows that the first one may not reach.
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_TRUE(window.views().displayPage->groomScaleLabel()->isVisible());
    EXPECT_TRUE(panel->grab().toImage().save(folder.filePath("display-panel-end.png")));
}

} // namespace
} // namespace velloran::app
