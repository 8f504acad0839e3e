// The menu on the shown window: its keys as a person presses them, the marks they move, the
// status line of a failed update check, and the shortcuts page as a person sees it.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/OverlayHost.h"
#include "app/ui/Segmented.h"
#include "app/ui/themeColors.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velloran::app {
namespace {

// A window on the display, active, with the keyboard focus in the viewport.
class MainWindowMenuGl : public ::testing::Test {
protected:
    // Each test gets a fresh window. A fatal failure in here makes GoogleTest skip the test's
    // body, so no test runs against a window that never appeared.
    void SetUp() override {
        window = std::make_unique<MainWindow>();
        // The plain path: the look-dev frames would only slow the keys' tests down.
        window->views().viewport->renderer().setLookdev(false);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // A widget gets the keyboard focus only in the active window, so activating comes before
        // setFocus.
        QApplication::setActiveWindow(window.get());
        window->views().viewport->setFocus();
    }

    // Without a target the key goes to the viewport. QTest sends it to the named widget and not to
    // whichever has the focus, so a test about another widget has to pass that widget.
    void press(QKeyCombination keys, QWidget* target = nullptr) {
        QTest::keyClick(target ? target : window->views().viewport, keys.key(),
                        keys.keyboardModifiers());
    }

    // Joins the names of all checked modes. Two marks at once would read "mode_groommode_look" and
    // no mark would read "", so comparing with one name also proves that it is the only mark.
    QString checkedMode() const {
        QString checked;
        for (const char* name : {"mode_groom", "mode_look", "mode_cards", "mode_export"})
            if (window->menuActions().menu->findChild<QAction*>(name)->isChecked())
                checked += name;
        return checked;
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowMenuGl, WithoutAGroomTheGroomKeysDoNothing) {
    // Being asked is itself the failure here. The empty path only lets the call return.
    window->fileAsk().pathToSave = [](const QString&, const QString&, const QString&) {
        ADD_FAILURE() << "asked for a file to save";
        return QString();
    };
    // The two save keys would reach the hook above, and Ctrl+E would move the mode to Export,
    // which the checks below would notice.
    for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_S, Qt::CTRL | Qt::SHIFT | Qt::Key_S,
                                       Qt::CTRL | Qt::Key_R, Qt::CTRL | Qt::Key_E})
        press(keys);
    EXPECT_EQ(window->views().overlay->mode(), OverlayHost::Mode::Groom);
    EXPECT_EQ(checkedMode(), "mode_groom");
    EXPECT_EQ(window->document(), nullptr);
    EXPECT_FALSE(window->views().overlay->promptShown());
}

TEST_F(MainWindowMenuGl, TheModeKeysAndTheModeTabsMoveTheModeMark) {
    // Groom comes last because the window starts in it: pressed first, Ctrl+1 would change nothing
    // and prove nothing.
    const struct {
        Qt::Key key;
        OverlayHost::Mode mode;
        const char* mark;
    } cases[] = {{Qt::Key_2, OverlayHost::Mode::Look, "mode_look"},
                 {Qt::Key_3, OverlayHost::Mode::Cards, "mode_cards"},
                 {Qt::Key_4, OverlayHost::Mode::Export, "mode_export"},
                 {Qt::Key_1, OverlayHost::Mode::Groom, "mode_groom"}};
    for (const auto& c : cases) {
        press(Qt::CTRL | c.key);
        EXPECT_EQ(window->views().overlay->mode(), c.mode) << c.mark;
        EXPECT_EQ(checkedMode(), c.mark);
    }
    // The tabs take clicks while a groom is open.
    window->setDocument(windowtest::fixtureGroom({}, false));
    auto* tabs = window->views().overlay->findChild<Segmented*>("modeTabs");
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->isEnabled());
    // Segments count from 0, so index 2 is the third tab, Cards.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRects()[2].center());
    EXPECT_EQ(window->views().overlay->mode(), OverlayHost::Mode::Cards);
    EXPECT_EQ(checkedMode(), "mode_cards");

    // The key that did nothing without a groom now works, since one is open.
    press(Qt::CTRL | Qt::Key_E);
    EXPECT_EQ(window->views().overlay->mode(), OverlayHost::Mode::Export);
    EXPECT_EQ(checkedMode(), "mode_export");
}

TEST_F(MainWindowMenuGl, TabShowsTheGraphThenAddsANodeAndTheMarkShowsTheEditor) {
    press(Qt::Key_Tab);
    EXPECT_EQ(window->lastMessage(), "No groom open: nothing to show in the graph");
    EXPECT_TRUE(window->views().graphView->isHidden());
    EXPECT_FALSE(window->menuActions().graphAction->isChecked());

    window->setDocument(windowtest::fixtureGroom({}, false));
    // A shown window opens a groom with its graph.
    window->setGraphVisible(false);
    EXPECT_FALSE(window->menuActions().graphAction->isChecked());
    press(Qt::Key_Tab);
    EXPECT_FALSE(window->views().graphView->isHidden());
    EXPECT_TRUE(window->menuActions().graphAction->isChecked());
    EXPECT_FALSE(window->views().graphView->isAddNodeOpen());
    // The same key again: with the graph hidden Tab shows it, with the graph shown Tab opens the
    // node search. Both presses go to the viewport.
    press(Qt::Key_Tab);
    EXPECT_TRUE(window->views().graphView->isAddNodeOpen());
    EXPECT_FALSE(window->views().graphView->isHidden());
    EXPECT_TRUE(window->menuActions().graphAction->isChecked());
}

TEST_F(MainWindowMenuGl, CtrlZUndoesAndCtrlYAndCtrlShiftZBothRedo) {
    window->setDocument(windowtest::fixtureGroom({}, false));
    ASSERT_EQ(window->document()->setParam("length", "length", 0.5, true), "");
    window->graphChanged();
    // The position counts the edits applied: 1 after the one edit, 0 once it is undone. Each key
    // below is checked by this number.
    ASSERT_EQ(window->document()->undoPosition(), 1u);
    press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(window->document()->undoPosition(), 0u);
    press(Qt::CTRL | Qt::Key_Y);
    EXPECT_EQ(window->document()->undoPosition(), 1u);
    // Undone once more, so that the second redo key starts from the same position as the first.
    press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(window->document()->undoPosition(), 0u);
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    EXPECT_EQ(window->document()->undoPosition(), 1u);
}

TEST_F(MainWindowMenuGl, UndoingBackToTheSavedGroomDropsTheMarkAndClosingAsksNothing) {
    windowtest::WindowFiles files;
    window->setInteractive(true);
    window->setDocument(windowtest::fixtureGroom({}, false));
    // The groom has no file yet, so the first save asks for a path and gets this one.
    window->fileAsk().pathToSave = [&](const QString&, const QString&, const QString&) {
        return files.path("a.groom");
    };
    // A failed ASSERT leaves only this lambda, not the test that calls it.
    const auto setLength = [&](double value) {
        ASSERT_EQ(window->document()->setParam("length", "length", value, true), "");
        window->graphChanged();
    };
    setLength(0.5);
    // The save happens at undo position 1, with length 0.5. From here on the star in the title
    // says whether the groom differs from that state.
    press(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(window->windowTitle(), "Velloran - a.groom");
    setLength(0.75);
    EXPECT_EQ(window->windowTitle(), "Velloran - a.groom *");

    press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(window->windowTitle(), "Velloran - a.groom");
    press(Qt::CTRL | Qt::Key_Y);
    EXPECT_EQ(window->windowTitle(), "Velloran - a.groom *");
    press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(window->windowTitle(), "Velloran - a.groom");
    // close returns true when the window accepts it, which it does without asking because the undo
    // led back to the saved state.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->views().overlay->promptShown());

    // Undoing past the save and editing again: the saved groom is out of reach.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    press(Qt::CTRL | Qt::Key_Z);
    // The undo before this went to position 0, so the new edit replaces the redo entries, and with
    // them the way back to the saved 0.5. The next undo ends at position 0 again, and the star has
    // to stay.
    setLength(0.25);
    press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(window->windowTitle(), "Velloran - a.groom *");
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->views().overlay->promptShown());
}

TEST_F(MainWindowMenuGl, FFramesTheGraphWhenItHasTheFocusElseTheGroom) {
    window->setDocument(windowtest::fixtureGroom({}, false));
    window->setGraphVisible(true);
    // Puts the camera at a distance that framing the groom would change, and returns the value
    // read back so that the comparisons can be exact.
    const auto moveCamera = [&] {
        window->views().viewport->camera().distance = 1000.0f;
        return window->views().viewport->camera().distance;
    };

    const float far = moveCamera();
    window->views().graphView->setFocus();
    ASSERT_TRUE(window->views().graphView->hasFocus());
    // The graph is given the focus and is also the target, because press would otherwise send F to
    // the viewport.
    press(Qt::Key_F, window->views().graphView);
    EXPECT_EQ(window->views().viewport->camera().distance, far)
        << "the graph framed, not the groom";

    window->views().viewport->setFocus();
    press(Qt::Key_F);
    EXPECT_NE(window->views().viewport->camera().distance, far);
}

TEST_F(MainWindowMenuGl, QuitAsksAboutUnsavedChangesOnceThenCloses) {
    window->setInteractive(true);
    window->setDocument(windowtest::fixtureGroom({}, false));
    ASSERT_EQ(window->document()->setParam("length", "length", 0.5, true), "");
    window->graphChanged();
    ASSERT_TRUE(window->document()->modified);

    // The question keeps the window open until it is answered.
    press(Qt::CTRL | Qt::Key_Q);
    ASSERT_TRUE(window->views().overlay->promptShown());
    EXPECT_TRUE(window->isVisible());

    // The answer is remembered: the close that follows must go through without asking again.
    ASSERT_TRUE(window->views().overlay->clickPromptButton("Discard"));
    // What quitting does to the window once the event loop takes the quit.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->views().overlay->promptShown()) << "no second question";
}

TEST_F(MainWindowMenuGl, WhileALongCommandRunsNoMenuKeyActs) {
    window->setDocument(windowtest::fixtureGroom({}, false));
    window->setGraphVisible(false);
    ASSERT_EQ(window->document()->setParam("length", "length", 0.5, true), "");
    window->graphChanged();
    int steps = 0;
    // The callback runs as a step of the command and asks for another by returning true. It runs
    // twice here: 1 < 2 goes on, 2 < 2 ends it.
    windowtest::runTestCommand(*window, nullptr, [&] {
        press(Qt::CTRL | Qt::Key_Z);
        press(Qt::CTRL | Qt::Key_4);
        press(Qt::Key_Tab);
        return ++steps < 2;
    });
    EXPECT_EQ(window->document()->undoPosition(), 1u);
    EXPECT_EQ(window->views().overlay->mode(), OverlayHost::Mode::Groom);
    EXPECT_TRUE(window->views().graphView->isHidden());
    // Once the command is over the same key works again, so it was the running command that held
    // the keys back.
    press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(window->document()->undoPosition(), 0u);
}

TEST_F(MainWindowMenuGl, AFailedUpdateCheckShowsInTheStatusLine) {
    // With update checks switched off the check fails in a known way on every machine. The
    // variable is removed right after, so that later tests do not inherit it.
    qputenv("VELLORAN_NO_UPDATES", "1");
    windowtest::chooseEntry(*window, "checkForUpdates");
    qunsetenv("VELLORAN_NO_UPDATES");
    auto* status = window->views().overlay->findChild<QLabel*>("statusLabel");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "Update checks are off (VELLORAN_NO_UPDATES)");
    EXPECT_TRUE(status->styleSheet().contains("font-weight: 600")) << "the error's emphasis";
}

TEST_F(MainWindowMenuGl, TheShortcutsPageIsWrittenForAPersonToLookAt) {
    ASSERT_TRUE(window->parts().help.showHelp("shortcuts"));
    ASSERT_TRUE(window->views().overlay->panelVisible(8));
    // The whole page, over the window's background as the glass panel shows it: 39 rows under
    // 5 headings in the muted colour.
    QLabel* label = window->views().helpLabel;
    // The height is computed for this width, so the whole text is drawn and not just the part that
    // fits in the panel.
    label->setFixedSize(460, label->heightForWidth(460));
    QImage grab(label->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the label need not paint all of its area, so the
    // background goes in first.
    grab.fill(theme::background());
    QPainter painter(&grab);
    label->render(&painter);
    // The painter has to finish before the image is read or saved.
    painter.end();
    // At least 12 pixels for each of the 39 rows, 468 in all: a page that was cut short would be
    // lower.
    EXPECT_GT(grab.height(), 39 * 12);
    const QString folder = QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(grab.save(folder + "/help-shortcuts.png"));
}

} // namespace
} // namespace velloran::app
