// The tool windows as the main window opens them: they reach its file asks, status line and
// commands through the window's tool host.
#include "../../tools/tests/keepDriversLoaded.h"
#include "../../tools/tests/markerTestScalps.h"
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/tools/TransferWindow.h"
#include "app/window/MainWindow.h"
#include "file/writeGroomFile.h"
#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"
#include "mesh/TransferMethod.h"
#include "session/GroomScene.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace velloran::app {
namespace {

using windowtest::WindowFiles;

// Side 0 of the transfer window shows the groom's own scalp and side 1 the newly loaded one.
// Background work is not switched on here, so the result can be read as soon as transfer()
// returns.
TEST(MainWindowToolHost, ATransferMovesTheGroomAndReloadsTheLeftSide) {
    WindowFiles files;
    MainWindow main;
    main.setDocument(windowtest::fixtureGroom());
    TransferWindow& window = *windowtest::chooseTransferWindow(main);
    const QString head = files.path("head.obj");
    ASSERT_TRUE(toolstest::writeObjScalp(*toolstest::sphereCapScalp(2.0f), head));
    ASSERT_TRUE(window.loadNewScalp(head));
    // Kept only to compare addresses after the transfer; it is never dereferenced.
    const ScalpMesh* before = window.meshOf(0).get();
    window.setMethod(TransferMethod::bounds);
    window.transfer();
    EXPECT_EQ(window.findChild<QLabel*>("transferMessage")->text(),
              "Transferred the groom onto head.obj (bounds)");
    ASSERT_NE(window.meshOf(0), nullptr);
    EXPECT_NE(window.meshOf(0).get(), before);
    // Compares pointers, not contents: the left side must show the very mesh the document now
    // holds, not a copy of it.
    EXPECT_EQ(window.meshOf(0), main.document()->scene->file().scalp);
    // The groom's new scalp must have the triangles of the loaded head, which shows that it took
    // over that mesh rather than reshaping its old one.
    EXPECT_EQ(window.meshOf(0)->triangles(), window.meshOf(1)->triangles());
}

// In the background the Transfer button is the transfer's Cancel, the one control left live
// (as the Export button is an export's), and other commands are refused meanwhile; a
// cancelled transfer leaves the groom as it was.
TEST(MainWindowToolHost, InTheBackgroundItsButtonCancelsAndOtherCommandsWait) {
    WindowFiles files;
    const QString head = files.path("head.obj");
    ASSERT_TRUE(toolstest::writeObjScalp(*toolstest::sphereCapScalp(2.0f), head));
    MainWindow main;
    main.setDocument(windowtest::fixtureGroom());
    // With background work on, the click on Transfer returns while the transfer is still running,
    // which gives the loop below something to cancel.
    main.setBackgroundWork(true);
    TransferWindow* window = windowtest::chooseTransferWindow(main);
    // The simulated clicks and the Escape key are meant for a window that is really on screen, so
    // the test waits for it to be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(window->loadNewScalp(head));
    window->setMethod(TransferMethod::bounds);
    auto* run = window->findChild<QPushButton*>("transferRun");
    const QLabel* message = window->findChild<QLabel*>("transferMessage");
    // Two witnesses of an untouched groom: the JSON would show an edit made in place, the scene
    // pointer below a scene that was swapped for another with equal contents.
    const std::string before = groomFileJson(main.document()->currentFile());
    const GroomScene* scene = main.document()->scene.get();
    const struct {
        const char* name;
        std::function<void()> cancel;
    } cases[] = {
        {"Cancel button", [&] { QTest::mouseClick(run, Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(window, Qt::Key_Escape); }},
    };
    // Both rounds use the same window and groom, so the second can start only if the first cancel
    // gave the button back its Transfer role.
    for (const auto& c : cases) {
        QTest::mouseClick(run, Qt::LeftButton);
        // Has to hold before cancelling: the button has two roles, and a click while nothing runs
        // would start a transfer instead of stopping one.
        ASSERT_TRUE(main.lender().command().busy()) << c.name;
        EXPECT_EQ(main.lender().command().cancelWidget(), run) << c.name;
        EXPECT_EQ(run->text(), "Cancel") << c.name;
        EXPECT_TRUE(run->isEnabled()) << c.name;
        EXPECT_TRUE(message->text().startsWith("Transferring...")) << c.name;
        // A refused command returns false at once and leaves its reason in lastMessage(). The two
        // refusals share their opening and differ in the ending, which names the command that was
        // turned down.
        EXPECT_FALSE(windowtest::transferGroom(main, head, TransferMethod::closest, true))
            << c.name;
        EXPECT_EQ(main.lastMessage(),
                  "Wait for the transfer to finish (or Cancel it) before transferring the groom");
        EXPECT_FALSE(main.parts().exportCommand.exportTo("alembic", files.path("x.abc"), {}))
            << c.name;
        EXPECT_EQ(main.lastMessage(),
                  "Wait for the transfer to finish (or Cancel it) before starting another export");
        c.cancel();
        // Cancelling only asks the work to stop. qWaitFor keeps processing events until the
        // command is no longer busy, for at most 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !main.lender().command().busy(); }, 20000))
            << c.name;
        EXPECT_EQ(main.lastMessage(), "Stopped the transfer: the groom shown stays as it was");
        EXPECT_EQ(message->text(), main.lastMessage()) << c.name;
        EXPECT_EQ(run->text(), "Transfer") << c.name;
        EXPECT_EQ(main.document()->scene.get(), scene) << c.name;
        // A cancelled transfer must not leave the document marked as having unsaved changes
        // either.
        EXPECT_FALSE(main.document()->modified) << c.name;
        EXPECT_EQ(groomFileJson(main.document()->currentFile()), before) << c.name;
    }

    // Run to its end, the moved groom lands and the left side shows it.
    QTest::mouseClick(run, Qt::LeftButton);
    // No cancel this time, so the same wait ends when the transfer has landed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.lender().command().busy(); }, 20000));
    EXPECT_EQ(message->text(), "Transferred the groom onto head.obj (bounds)");
    EXPECT_EQ(run->text(), "Transfer");
    // The reverse of the check in the loop: a finished transfer replaces the scene, so the pointer
    // taken at the start no longer matches.
    EXPECT_NE(main.document()->scene.get(), scene);
    EXPECT_EQ(window->meshOf(0), main.document()->scene->file().scalp);
    QDir().mkpath(VELLORAN_WINDOW_SCREENSHOTS);
    window->grab().save(QString(VELLORAN_WINDOW_SCREENSHOTS) + "/transfer-window-moved.png");
    toolstest::keepDriversLoaded();
}

// The transfer window asks for its files through the window's file asks and reads markers
// through the window's command, whose reason reaches the status line; with unsaved changes its
// Save saves through the window's own Save before the transfer runs.
TEST(MainWindowToolHost, TheTransferWindowAsksReadsAndSavesThroughTheWindow) {
    // Replaces the window's file asks with functions that answer at once, so no dialog opens and
    // the test can see which asks were made.
    WindowFiles files;
    const QString head = files.path("head.obj");
    ASSERT_TRUE(toolstest::writeObjScalp(*toolstest::sphereCapScalp(2.0f), head));
    // A lone opening brace is incomplete JSON, so the file exists but reading markers from it has
    // to fail.
    const QString bad = files.text("bad.json", "{");
    MainWindow main;
    main.setDocument(windowtest::fixtureGroom());
    main.setInteractive(true);
    TransferWindow& window = *windowtest::chooseTransferWindow(main);
    const QLabel* message = window.findChild<QLabel*>("transferMessage");
    QStringList asked;
    // The ask below captures this by reference, so assigning to it changes what the next ask
    // returns.
    QString answer = head;
    main.fileAsk().pathToOpen = [&](const QString& title, const QString&) {
        asked << title;
        return answer;
    };
    QTest::mouseClick(window.findChild<QPushButton*>("transferNewScalp"), Qt::LeftButton);
    EXPECT_EQ(window.findChild<QLabel*>("transferNewHeader")->text(), "New scalp: head.obj");

    window.setMethod(TransferMethod::markersAlign);
    answer = bad;
    QTest::mouseClick(window.findChild<QPushButton*>("transferImport"), Qt::LeftButton);
    // One ask for each click, in click order; a second ask after the failed read would show up
    // here as a third title.
    EXPECT_EQ(asked, (QStringList{"New Scalp", "Marker Pairs"}));
    // The transfer window shows the short message, while the status line has the same words
    // followed by a colon and the reason.
    EXPECT_EQ(message->text(), "Cannot read the markers file " + bad);
    EXPECT_TRUE(main.lastMessage().startsWith("Cannot read the markers file " + bad + ": "))
        << main.lastMessage().toStdString();

    window.setMethod(TransferMethod::bounds);
    // Passing true writes the value at once, which gives the groom an unsaved change; that is what
    // makes the Transfer click below bring up the prompt.
    ASSERT_EQ(main.document()->setParam("probe", "level", 0.5, true), "");
    const QString saved = files.path("before transfer.groom");
    // Answers the window's own Save when it asks where to write, so the file appearing at this
    // path shows that the prompt's button went through that Save.
    main.fileAsk().pathToSave = [&](const QString&, const QString&, const QString&) {
        return saved;
    };
    QTest::mouseClick(window.findChild<QPushButton*>("transferRun"), Qt::LeftButton);
    ASSERT_TRUE(window.unsavedPromptShown());
    // This one click both saves and carries on with the transfer that the prompt held back;
    // Transfer is not clicked again.
    QTest::mouseClick(window.findChild<QPushButton*>("transferUnsavedSave"), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(message->text(), "Transferred the groom onto head.obj (bounds)");
    EXPECT_EQ(window.meshOf(0), main.document()->scene->file().scalp);
    toolstest::keepDriversLoaded();
}

} // namespace
} // namespace velloran::app
