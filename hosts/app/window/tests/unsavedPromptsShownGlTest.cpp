// Closing and quitting a window on the display while a groom is being made, while the groom the
// question names is replaced or saved, and while the tool windows are open: the question comes
// above them, about the groom shown, and its answer is what happens.
#include "../../tools/tests/keepDriversLoaded.h"
#include "../../tools/tests/markerTestScalps.h"
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/tools/ReferenceWindow.h"
#include "app/tools/TransferWindow.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace velloran::app {
namespace {

using windowtest::WindowFiles;

// Runs the event loop as the program does, `act` first: true once the application quit, false
// when it had not after 30 s.
bool quitsRunning(const std::function<void()>& act) {
    QTimer::singleShot(0, act);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(30000);
    return QCoreApplication::exec() == 0;
}

// The keyboard focus itself, not the activation a dialog shares with its parent.
bool hasTheFocus(QWidget* window) {
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 5000);
}

// As the click of a person would, also on a display without a window manager (the tests'),
// which gives no window the focus of its own.
void activate(QWidget* window) {
    window->windowHandle()->requestActivate();
    QApplication::setActiveWindow(window);
}

void press(QWidget* target, QKeyCombination keys) {
    QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
}

// a.groom, b.groom and head.obj in a folder of their own; each window on the display, active,
// shows a.groom with an edit not saved and saves to renamed.groom when it asks for a path.
class UnsavedPromptsShownGl : public ::testing::Test {
protected:
    UnsavedPromptsShownGl() {
        EXPECT_TRUE(toolstest::writeObjScalp(*toolstest::sphereCapScalp(2.0f), head));
    }
    ~UnsavedPromptsShownGl() override { toolstest::keepDriversLoaded(); }

    std::unique_ptr<MainWindow> shownWindow() {
        auto window = std::make_unique<MainWindow>();
        window->views().viewport->renderer().setLookdev(false);
        window->setInteractive(true);
        window->resize(900, 640);
        window->move(0, 0);
        EXPECT_TRUE(window->parts().files.openPath(a));
        edit(*window);
        window->fileAsk().pathToSave = [this](const QString&, const QString&, const QString&) {
            return renamed;
        };
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    // A level no edit set before, so that the groom differs from any file saved.
    void edit(MainWindow& window) {
        level += 0.125;
        ASSERT_EQ(window.document()->setParam("probe", "level", level, true), "");
        ASSERT_TRUE(window.document()->modified);
    }

    static QString question(const MainWindow& window) {
        return window.views().overlay->findChild<QLabel*>("promptText")->text();
    }

    WindowFiles files;
    const QString a = files.savedGroom("a.groom");
    const QString b = files.savedGroom("b.groom");
    const QString head = files.path("head.obj");
    const QString renamed = files.path("renamed.groom");
    double level = 0.0;
};

// The close stops the open, whose landing would replace the groom asked about; the question is
// about a.groom, and each answer does what it says.
TEST_F(UnsavedPromptsShownGl, ACloseDuringAnOpenStopsItThenAsksAndIsAnswered) {
    const struct {
        const char* answer;
        bool closes;
        bool saved;
    } answers[] = {{"Discard", true, false}, {"Save", true, true}, {"Cancel", false, false}};
    for (const auto& c : answers) {
        SCOPED_TRACE(c.answer);
        const std::unique_ptr<MainWindow> window = shownWindow();
        const GroomDocument* shown = window->document();
        window->setBackgroundWork(true);
        ASSERT_TRUE(window->parts().files.openPath(b));
        ASSERT_TRUE(window->lender().loading());

        EXPECT_FALSE(window->close());
        EXPECT_FALSE(window->lender().loading()) << "the open stopped";
        // Whatever a landing would still do, it has done by now.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->lender().loading(); }));
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->views().overlay->promptShown());
        EXPECT_EQ(question(*window),
                  "a.groom has changes that are not saved. Save them before closing?");
        ASSERT_EQ(window->document(), shown);

        ASSERT_TRUE(window->views().overlay->clickPromptButton(c.answer));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible() != c.closes; }, 5000));
        EXPECT_FALSE(window->views().overlay->promptShown());
        EXPECT_EQ(window->document(), shown);
        EXPECT_EQ(window->document()->modified, !c.saved);
    }
}

TEST_F(UnsavedPromptsShownGl, CtrlQDuringAnOpenStopsItAndQuitsOnDiscard) {
    const std::unique_ptr<MainWindow> window = shownWindow();
    window->setBackgroundWork(true);
    ASSERT_TRUE(window->parts().files.openPath(b));
    const bool quit = quitsRunning([&] {
        press(window->views().viewport, Qt::CTRL | Qt::Key_Q);
        EXPECT_FALSE(window->lender().loading()) << "the open stopped";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->lender().loading(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(question(*window),
                  "a.groom has changes that are not saved. Save them before quitting?");
        EXPECT_TRUE(window->views().overlay->clickPromptButton("Discard"));
    });
    EXPECT_TRUE(quit);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->document()->modified) << "discarded, not saved";
}

// The question named a.groom as it was: replaced, or saved under another name, before the
// answer, the groom then shown is asked about, or the window closes when nothing of it is
// unsaved.
TEST_F(UnsavedPromptsShownGl, TheCloseQuestionFollowsTheGroomShown) {
    const struct {
        const char* change;
        std::function<void(MainWindow&)> make;
        QString askedAgain; // empty: the window closes
    } cases[] = {
        {"replaced by an edited new groom",
         [this](MainWindow& window) {
             window.setDocument(windowtest::fixtureGroom());
             edit(window);
         },
         "The new groom has changes that are not saved. Save them before closing?"},
        {"replaced by a groom without changes",
         [](MainWindow& window) { window.setDocument(windowtest::fixtureGroom()); }, ""},
        {"saved as renamed.groom",
         [](MainWindow& window) {
             press(window.views().viewport, Qt::CTRL | Qt::SHIFT | Qt::Key_S);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const std::unique_ptr<MainWindow> window = shownWindow();
        EXPECT_FALSE(window->close());
        ASSERT_EQ(question(*window),
                  "a.groom has changes that are not saved. Save them before closing?");
        c.make(*window);
        if (c.askedAgain.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
            continue;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return question(*window) == c.askedAgain; }, 5000))
            << question(*window).toStdString();
        ASSERT_TRUE(window->views().overlay->clickPromptButton("Discard"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    }
    EXPECT_TRUE(QFile::exists(renamed));
}

// Both tool windows open, nothing unsaved: Ctrl+Q pressed in either quits, as in the main window.
TEST_F(UnsavedPromptsShownGl, CtrlQInEitherToolWindowQuits) {
    const struct {
        const char* tool;
        std::function<QWidget*(MainWindow&)> focused;
    } tools[] = {
        {"Transfer Groom to Scalp",
         [](MainWindow& window) -> QWidget* { return window.findChild<TransferWindow*>(); }},
        {"Guides from Photos",
         [](MainWindow& window) -> QWidget* { return window.findChild<ReferenceWindow*>(); }},
    };
    for (const auto& t : tools) {
        SCOPED_TRACE(t.tool);
        const std::unique_ptr<MainWindow> window = shownWindow();
        window->menuActions().saveAction->trigger();
        ASSERT_FALSE(window->document()->modified);
        windowtest::chooseTransferWindow(*window);
        windowtest::chooseReferenceWindow(*window);
        QWidget* tool = t.focused(*window);
        activate(tool);
        ASSERT_TRUE(hasTheFocus(tool));
        EXPECT_TRUE(quitsRunning([&] { press(tool, Qt::CTRL | Qt::Key_Q); }));
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(tool->isVisible());
    }
}

// The tool windows lie over the middle of the main window, where its question shows: asked from
// either window, the question comes above them, and the window the window manager keeps above
// the main window steps aside until it is answered.
TEST_F(UnsavedPromptsShownGl, TheQuestionComesAboveTheToolWindows) {
    const std::unique_ptr<MainWindow> window = shownWindow();
    TransferWindow* transfer = windowtest::chooseTransferWindow(*window);
    ReferenceWindow* photos = windowtest::chooseReferenceWindow(*window);
    const QPoint middle = window->geometry().center();
    for (QWidget* tool : std::initializer_list<QWidget*>{photos, transfer}) {
        tool->move(middle - QPoint(tool->width() / 2, tool->height() / 2));
        tool->raise();
    }
    // Where the question shows: the window's middle.
    const auto onTop = [&] {
        const QWidget* overlay = window->views().overlay;
        const QPoint at = overlay->mapToGlobal(overlay->rect().center());
        return QGuiApplication::topLevelAt(at) == window->windowHandle();
    };
    const struct {
        const char* asked;
        QWidget* from;
    } cases[] = {{"from the main window", window.get()}, {"from the Transfer window", transfer}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        ASSERT_TRUE(transfer->isVisible());
        activate(c.from);
        ASSERT_TRUE(hasTheFocus(c.from));
        ASSERT_FALSE(onTop()) << "the tool windows lie over the main window's middle";
        press(c.from == transfer ? c.from : window->views().viewport, Qt::CTRL | Qt::Key_Q);
        ASSERT_TRUE(window->views().overlay->promptShown());
        EXPECT_TRUE(QTest::qWaitFor(onTop, 5000));
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_FALSE(transfer->isVisible());
        if (c.from == transfer) {
            // For a person to look at, once the window has drawn where the other one lay.
            QTest::qWait(300);
            const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
            ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
            EXPECT_TRUE(window->screen()->grabWindow(0).save(
                folder.filePath("unsaved-prompt-above-tool-windows.png")));
        }
        ASSERT_TRUE(window->views().overlay->clickPromptButton("Cancel"));
        EXPECT_TRUE(transfer->isVisible()) << "back once answered";
        EXPECT_TRUE(window->isVisible());
        transfer->raise();
    }
}

} // namespace
} // namespace velloran::app
