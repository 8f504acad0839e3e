// The questions that name the groom shown (the main window's about an open, a new groom or a
// reload, the Transfer window's about a transfer) go with that groom: withdrawn once it is
// replaced or saved, perhaps under another name, and never asked over a groom being made.
#include "../../tools/tests/keepDriversLoaded.h"
#include "../../tools/tests/markerTestScalps.h"
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/tools/TransferWindow.h"
#include "app/window/MainWindow.h"
#include "mesh/TransferMethod.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velloran::app {
namespace {

using windowtest::WindowFiles;

QString promptTitle(const MainWindow& window) {
    return window.views().overlay->findChild<QLabel*>("promptTitle")->text();
}

// An interactive window showing a.groom with an edit not saved, which opens b.groom (both the
// fixture groom) when it asks for a groom and saves to renamed.groom when it asks for a path.
class UnsavedPrompts : public ::testing::Test {
protected:
    UnsavedPrompts() {
        EXPECT_TRUE(toolstest::writeObjScalp(*toolstest::sphereCapScalp(2.0f), head));
        window.setInteractive(true);
        EXPECT_TRUE(window.parts().files.openPath(a));
        edit();
        window.fileAsk().pathToOpen = [this](const QString&, const QString&) {
            asked << "open";
            return b;
        };
        window.fileAsk().pathToSave = [this](const QString&, const QString&, const QString&) {
            return files.path("renamed.groom");
        };
    }
    ~UnsavedPrompts() override { toolstest::keepDriversLoaded(); }

    // A level no edit set before, so that the groom differs from any file saved.
    void edit() {
        level += 0.125;
        ASSERT_EQ(window.document()->setParam("probe", "level", level, true), "");
        ASSERT_TRUE(window.document()->modified);
    }

    WindowFiles files;
    const QString a = files.savedGroom("a.groom");
    const QString b = files.savedGroom("b.groom");
    const QString head = files.path("head.obj");
    QStringList asked;
    double level = 0.0;
    MainWindow window;
};

// Asked to transfer a.groom, the Transfer window's question waits while the main window saves
// it, or opens b.groom after its own question, and then edits b.groom: Discard there would move
// b.groom, which nobody asked about, and throw away its edit and its undo history.
TEST_F(UnsavedPrompts, TheTransferQuestionGoesWithTheGroomItNamed) {
    const struct {
        const char* change;
        std::function<void()> make;
    } cases[] = {
        {"saved, then b.groom opened",
         [&] {
             window.menuActions().saveAction->trigger();
             windowtest::chooseEntry(window, "openGroom");
         }},
        {"b.groom opened after the window's question",
         [&] {
             windowtest::chooseEntry(window, "openGroom");
             ASSERT_TRUE(window.views().overlay->clickPromptButton("Discard"));
         }},
    };
    TransferWindow& transfer = *windowtest::chooseTransferWindow(window);
    ASSERT_TRUE(transfer.loadNewScalp(head));
    const QLabel* question = transfer.findChild<QWidget*>("transferUnsaved")->findChild<QLabel*>();
    QPushButton* discard = transfer.findChild<QPushButton*>("transferUnsavedDiscard");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_TRUE(window.parts().files.openPath(a));
        edit();
        QTest::mouseClick(transfer.findChild<QPushButton*>("transferRun"), Qt::LeftButton);
        ASSERT_TRUE(transfer.unsavedPromptShown());
        EXPECT_EQ(question->text(), "a.groom has changes that are not saved, and a transfer "
                                    "cannot be undone. Save them before transferring?");

        c.make();
        ASSERT_EQ(window.lastMessage(), "Opened b.groom");
        edit();
        const std::size_t steps = window.document()->undoSteps().size();
        EXPECT_FALSE(transfer.unsavedPromptShown());
        EXPECT_EQ(
            transfer.findChild<QLabel*>("transferMessage")->text(),
            QString("The groom asked about was saved or replaced before an answer: nothing was "
                    "transferred"));
        // What a person would do with the question still there.
        if (discard->isVisible())
            QTest::mouseClick(discard, Qt::LeftButton);
        EXPECT_EQ(window.document()->undoSteps().size(), steps)
            << "b.groom's edit and its undo history stay";
        EXPECT_TRUE(window.document()->modified);
    }
}

// The window's question about an open or a reload names a.groom: saved under another name, or
// replaced by a transfer's landing, it is no longer the groom the question was about.
TEST_F(UnsavedPrompts, TheWindowsQuestionGoesWithTheGroomItNamed) {
    const struct {
        const char* question;
        const char* change;
        std::function<void()> make;
    } cases[] = {
        {"openGroom", "saved as renamed.groom", [&] { windowtest::chooseEntry(window, "saveAs"); }},
        {"reload", "transferred",
         [&] {
             ASSERT_TRUE(windowtest::transferGroom(window, head, TransferMethod::closest, true));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.question) + ", then " + c.change);
        ASSERT_TRUE(window.parts().files.openPath(a));
        edit();
        windowtest::chooseEntry(window, c.question);
        ASSERT_TRUE(window.views().overlay->promptShown());
        c.make();
        EXPECT_FALSE(window.views().overlay->promptShown());
    }
    EXPECT_TRUE(asked.isEmpty()) << "no groom was asked for";
}

// Another question (an eye's place here) asked while a groom is being made stays for its
// answer when the groom lands: the landing takes away only its own card.
TEST_F(UnsavedPrompts, ALandingTakesAwayOnlyItsOwnCard) {
    window.setBackgroundWork(true);
    ASSERT_TRUE(window.parts().files.openPath(b));
    ASSERT_EQ(promptTitle(window), "Opening b.groom");
    windowtest::chooseEntry(window, "addEye");
    ASSERT_EQ(promptTitle(window), "Add an eye");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.lender().loading(); }));
    ASSERT_EQ(window.lastMessage(), "Opened b.groom");
    EXPECT_TRUE(window.views().overlay->promptShown());
    EXPECT_EQ(promptTitle(window), "Add an eye");
}

// Asked over a groom being made, the question would take the card's Cancel away and name the
// groom the landing replaces.
TEST_F(UnsavedPrompts, NothingIsAskedWhileAGroomIsMade) {
    window.setBackgroundWork(true);
    ASSERT_TRUE(window.parts().files.openPath(b));
    const GroomDocument* shown = window.document();
    for (const char* entry : {"openGroom", "newGroom", "reload"}) {
        SCOPED_TRACE(entry);
        windowtest::chooseEntry(window, entry);
        EXPECT_EQ(promptTitle(window), QString("Opening b.groom"));
        EXPECT_TRUE(window.lastMessage().startsWith("Wait for the groom to be ready (or Cancel it) "
                                                    "before "))
            << window.lastMessage().toStdString();
    }
    ASSERT_TRUE(window.views().overlay->clickPromptButton("Cancel"));
    EXPECT_FALSE(window.lender().loading());
    EXPECT_EQ(window.document(), shown);
    EXPECT_TRUE(asked.isEmpty());
}

} // namespace
} // namespace velloran::app
