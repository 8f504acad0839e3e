// Opening, starting, reloading, saving and closing grooms in the main window, the unsaved-changes
// prompt and the recent files.
#include "app/window/GroomFiles.h"
#include "../../ui/tests/qtPrinters.h"
#include "TestPartHost.h"
#include "app/document/ExportOptions.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/ui/RoundButton.h"
#include "app/ui/themeChoice.h"
#include "app/window/MainWindow.h"
#include "app/window/recentFileList.h"
#include "app/window/windowSettingsKeys.h"
#include "guides/GuideHierarchy.h"
#include "mesh/TransferMethod.h"
#include "session/EvaluationResult.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QSettings>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>

namespace velloran::app {
namespace {

using windowtest::WindowFiles;

// The message a reader throws for the path, to compare the window's report with.
template <typename Read>
QString readerError(Read read) {
    // The reader is run for its exception. If it returns normally, control falls out of the try
    // block to the throw below, which this catch does not cover, so a file that should have been
    // refused fails the calling test instead of yielding an empty text to compare with.
    try {
        read();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    throw std::logic_error("the reader took the file");
}

// The settings live as long as the test binary: each recent-files case starts from none.
void forgetRecentFiles() { QSettings().remove(recentFilesSettingsKey.toString()); }

// Reads the paths back from the tool tips of the overlay's "recentFile" buttons, in the order
// findChildren gives them. isHidden() tells whether the button itself was hidden, so unused
// buttons drop out even when the window is not on screen, where isVisible() would be false for all
// of them.
QStringList overlayRecentFiles(const MainWindow& window) {
    QStringList paths;
    for (const RoundButton* button :
         window.views().overlay->findChildren<RoundButton*>("recentFile"))
        if (!button->isHidden())
            paths << button->toolTip();
    return paths;
}

// Runs four suffixes in capitals through openPath: a groom is opened, while a mesh or an archive
// becomes the scalp of a new groom. The damaged archive shows which reader was picked, since its
// report must carry that reader's words.
TEST(MainWindowFiles, OpenPathPicksTheReaderBySuffixInAnyCase) {
    WindowFiles files;
    const QString groom = files.savedGroom("x.GROOM");
    const QString obj = files.squareObj("x.OBJ");
    const QString abc = files.squareAbc("x.ABC");
    const QString badAbc = files.text("bad.ABC", "not an archive");
    const struct {
        QString path;
        bool opened;
        QString message;
    } cases[] = {
        {groom, true, "Opened x.GROOM"},
        {obj, true, "New groom on x.OBJ"},
        {abc, true, "New groom on x.ABC"},
        // The Alembic scalp reader's own text, not the mesh reader's.
        {badAbc, false, QString("Cannot make a groom on the mesh: %1").arg(readerError([&] {
             // The expected text is taken from the reader itself while the table is built, so a
             // change of its wording does not break the case; a report from another reader would.
             GroomDocument::fromAlembicScalp(badAbc.toStdString(), {});
         }))},
    };
    // Each case has a window of its own, so a document found afterwards can only come from this
    // path, and none means the open failed.
    for (const auto& c : cases) {
        MainWindow window;
        EXPECT_EQ(window.parts().files.openPath(c.path), c.opened) << c.path.toStdString();
        EXPECT_EQ(window.lastMessage(), c.message);
        EXPECT_EQ(window.document() != nullptr, c.opened) << c.path.toStdString();
        // A null override cursor means that the busy cursor is gone again. This has to hold on the
        // failing path too.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.path.toStdString();
    }
}

TEST(MainWindowFiles, AFailedOpenKeepsTheDocumentAndItsUndoList) {
    WindowFiles files;
    const QString damaged = files.text("damaged.groom", "{ not a groom");
    const QString empty = files.text("empty.groom", "");
    const QString missingMesh = files.path("missing.obj");
    const struct {
        QString path;
        QString message;
    } cases[] = {
        // The file once, and what is wrong with it in words.
        {damaged, QString("Cannot open the groom: '%1' is not a groom file (line 1, column 3: "
                          "unexpected text 'not')")
                      .arg(damaged)},
        {empty, QString("Cannot open the groom: '%1' is empty").arg(empty)},
        {missingMesh,
         QString("Cannot make a groom on the mesh: cannot open '%1'").arg(missingMesh)},
    };
    for (const auto& c : cases) {
        MainWindow window;
        // The groom shown before the attempt gets one edit, so there is an undo step and a
        // modified flag to lose. setParam answers with an empty text when the edit was taken.
        window.setDocument(windowtest::fixtureGroom());
        ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
        const GroomDocument* before = window.document();
        EXPECT_FALSE(window.parts().files.openPath(c.path));
        EXPECT_EQ(window.lastMessage(), c.message);
        // The address is compared, not the content: the same object must still be there, not an
        // equal one made again.
        EXPECT_EQ(window.document(), before);
        EXPECT_EQ(window.document()->undoSteps().size(), 1u);
        EXPECT_TRUE(window.document()->modified);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST(MainWindowFiles, ANewGroomShowsTheStartHintAndAnOpenedOneHasAnEmptyUndoList) {
    WindowFiles files;
    MainWindow window;
    ASSERT_TRUE(window.parts().files.openPath(files.squareObj("head.obj")));
    EXPECT_EQ(window.lastMessage(), "New groom on head.obj");
    EXPECT_TRUE(window.views().overlay->startHintShown());
    // The mesh does not count as the groom's file. With no path of its own, the first Save of such
    // a groom has to ask for one instead of writing over the mesh.
    EXPECT_TRUE(window.document()->filePath.empty());

    ASSERT_TRUE(window.parts().files.openPath(files.savedGroom("a.groom")));
    EXPECT_EQ(window.lastMessage(), "Opened a.groom");
    EXPECT_TRUE(window.document()->undoSteps().empty());
    EXPECT_FALSE(window.document()->modified);
    // Compared in full, so this also proves that the title has no " *" at its end, the mark of a
    // modified groom.
    EXPECT_EQ(window.windowTitle(), "Velloran - a.groom");
}

// A new groom keeps the default graph, whose strands stand as stubble until guides shape them,
// and the start card speaks of what is shown: no card saying the strands are still to grow.
TEST(MainWindowFiles, ANewGroomsStartCardSpeaksOfTheStubbleItShows) {
    WindowFiles files;
    MainWindow window;
    ASSERT_TRUE(window.parts().files.openPath(files.squareObj("head.obj")));
    const GroomDocument& groom = *window.document();
    std::set<std::string> types;
    // A set holds a type once however many nodes have it, so the counts below are 0 or 1 and serve
    // as yes or no.
    for (const NodeSummary& node : groom.nodes())
        types.insert(node.type);
    for (const char* type : {"Scalp", "Guides", "Scatter", "Interpolate", "Length", "Output"})
        EXPECT_TRUE(types.count(type)) << type << " of the default graph";
    const EvaluationResult& shown = groom.session().lastResult();
    // Must stop the test when there are no strands, because the next line dereferences them.
    ASSERT_TRUE(shown.strands);
    EXPECT_GT(shown.strands->strandCount(), 0u) << "the stubble";
    // Either form of "no guides" is accepted: no hierarchy at all, or one with an empty list.
    EXPECT_TRUE(!shown.hierarchy || shown.hierarchy->guides.empty());

    ASSERT_TRUE(window.views().overlay->startHintShown());
    QStringList words;
    // The texts of all labels on the card are joined into one string, so the checks do not depend
    // on which label holds the words.
    for (const QLabel* label : window.views()
                                   .overlay->findChild<QWidget*>(QStringLiteral("startHint"))
                                   ->findChildren<QLabel*>())
        words << label->text();
    const QString card = words.join(QLatin1Char(' '));
    EXPECT_TRUE(card.contains(QStringLiteral("stubble"))) << card.toStdString();
    EXPECT_FALSE(card.contains(QStringLiteral("grow from them"))) << card.toStdString();
}

TEST(MainWindowFiles, NothingOpensWhileALongCommandRuns) {
    WindowFiles files;
    forgetRecentFiles();
    MainWindow window;
    // Stands in for a running export without starting one. The name given here is what the
    // refusals below quote as "the export".
    window.beginBusy("export", nullptr);
    EXPECT_FALSE(window.parts().files.openPath(files.savedGroom("a.groom")));
    EXPECT_EQ(window.lastMessage(),
              "Wait for the export to finish (or Cancel it) before opening a groom");
    // The mesh is refused as the groom was, but the message ends differently: the suffix decides
    // whether the user was opening a groom or starting a new one.
    EXPECT_FALSE(window.parts().files.openPath(files.squareObj("head.obj")));
    EXPECT_EQ(window.lastMessage(),
              "Wait for the export to finish (or Cancel it) before starting a new groom");
    EXPECT_EQ(window.document(), nullptr);
    // Ends what beginBusy started, so the cursor check that follows sees the state after the pair.
    window.endBusy();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(storedRecentFiles().isEmpty());
}

TEST(MainWindowFiles, RecentFilesKeepEightMostRecentFirstWithoutDuplicates) {
    WindowFiles files;
    forgetRecentFiles();
    MainWindow window;
    // Needed for this test: a window that is not interactive leaves the stored list alone.
    window.setInteractive(true);
    // The list holds resolved paths, so the expected ones are resolved too. canonicalFilePath()
    // gives an empty string for a file that does not exist, so it has to be called after the file
    // was written.
    const QString a = QFileInfo(files.savedGroom("a.groom")).canonicalFilePath();
    const QString b = QFileInfo(files.squareObj("b.obj")).canonicalFilePath();
    ASSERT_TRUE(window.parts().files.openPath(a));
    ASSERT_TRUE(window.parts().files.openPath(b));
    // Opening a again moves it to the front instead of adding it twice: a, then b before a, then a
    // before b, which leaves two entries.
    ASSERT_TRUE(window.parts().files.openPath(a));
    EXPECT_EQ(storedRecentFiles(), QStringList({a, b}));
    EXPECT_EQ(overlayRecentFiles(window), QStringList({a, b}));

    // Save As adds the file it wrote; one it could not write, or a Save, adds nothing.
    QString asked = files.path("c");
    // The lambda captures the answer by reference, so assigning to it later changes what the next
    // Save As is told.
    window.fileAsk().pathToSave = [&](const QString&, const QString&, const QString&) {
        return asked;
    };
    windowtest::chooseEntry(window, "saveAs");
    ASSERT_EQ(window.lastMessage(), "Saved c.groom");
    // Resolved after the save, when the file exists. The answer was "c" and the suffix was added
    // on saving.
    const QString c = QFileInfo(files.path("c.groom")).canonicalFilePath();
    EXPECT_EQ(storedRecentFiles(), QStringList({c, a, b}));
    EXPECT_EQ(overlayRecentFiles(window), QStringList({c, a, b}));
    window.parts().files.save();
    // The folder "missing" does not exist, so the write fails and the list has to stay at three
    // entries.
    asked = files.path("missing/d");
    windowtest::chooseEntry(window, "saveAs");
    ASSERT_TRUE(window.lastMessage().startsWith("Cannot save: "))
        << window.lastMessage().toStdString();
    EXPECT_EQ(storedRecentFiles(), QStringList({c, a, b}));

    // The expected order is built by prepending, which gives 9, 8, down to 1. Cut to eight entries
    // it ends at 2: file 1 has dropped out, and so have c, a and b from before.
    QStringList nine;
    for (int i = 1; i <= 9; ++i)
        nine.prepend(QString("/grooms/%1.groom").arg(i));
    // Goes straight to the stored list without a window. These paths name no files made by the
    // test, so an entry need not exist to be remembered.
    for (int i = 1; i <= 9; ++i)
        rememberRecentFile(QString("/grooms/%1.groom").arg(i));
    EXPECT_EQ(storedRecentFiles(), nine.mid(0, 8));
    // Exact comparison: another case is another file.
    rememberRecentFile("/grooms/9.GROOM");
    EXPECT_EQ(storedRecentFiles().mid(0, 2), QStringList({"/grooms/9.GROOM", "/grooms/9.groom"}));
}

TEST(MainWindowFiles, OneFileIsOneRecentEntryHoweverItsPathWasWritten) {
    WindowFiles files;
    const QString groom = QFileInfo(files.savedGroom("sample.groom")).canonicalFilePath();
    const QString folder = QFileInfo(groom).absolutePath();
    // As a list stored before held it: the command line's path beside the Open dialog's.
    QSettings().setValue(recentFilesSettingsKey,
                         QStringList({folder + "/./sample.groom", groom, "/grooms/other.groom"}));
    // Reading the list already merges the two spellings: three stored entries come back as two,
    // with the merged one keeping the first place.
    EXPECT_EQ(storedRecentFiles(), QStringList({groom, "/grooms/other.groom"}));

    MainWindow window;
    window.setInteractive(true);
    // The current folder belongs to the whole process, and relative paths are resolved against it.
    // The result of the open is therefore kept in a variable and the folder put back before it is
    // asserted, since a failing ASSERT leaves the test at once and would leave the folder changed
    // for the tests after it.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    const bool opened = window.parts().files.openPath("sample.groom");
    QDir::setCurrent(current);
    ASSERT_TRUE(opened) << "a relative path, as the command line gives it";
    // The same file by its full path must find the entry of the relative one and add nothing.
    ASSERT_TRUE(window.parts().files.openPath(files.path("sample.groom")));
    EXPECT_EQ(storedRecentFiles(), QStringList({groom, "/grooms/other.groom"}));
    EXPECT_EQ(overlayRecentFiles(window), QStringList({groom, "/grooms/other.groom"}));
    forgetRecentFiles();
}

TEST(MainWindowFiles, AnUnattendedRunLeavesTheUsersSettingsAsTheyWere) {
    WindowFiles files;
    QSettings settings;
    // Gives the settings known values first, one of them a list, one a text and one a flag, so a
    // run that overwrites or removes any of them shows up in the comparison.
    settings.setValue(recentFilesSettingsKey, QStringList({"/grooms/mine.groom"}));
    settings.setValue(theme::themeSettingsKey, "polar");
    settings.setValue(railLabelsSettingsKey, true);
    // Takes a snapshot of the whole store as text. Each value is written both as a list and as a
    // single text, because QVariant can give an empty result when asked for the form that does not
    // fit: a list of several entries has no single text, and a flag has no list.
    const auto everything = [&] {
        settings.sync();
        QStringList entries;
        for (const QString& key : settings.allKeys())
            entries << key + "=" + settings.value(key).toStringList().join(",") + "|" +
                           settings.value(key).toString();
        return entries;
    };
    const QStringList before = everything();
    {
        // As a batch run's window is configured: not interactive.
        MainWindow window;
        ASSERT_TRUE(window.parts().files.openPath(files.savedGroom("a.groom")));
        ASSERT_TRUE(window.parts().files.openPath(files.squareObj("b.obj")));
        // The stored list is still read and shown; what a run that is not interactive must not do
        // is write to it.
        EXPECT_EQ(overlayRecentFiles(window), QStringList({"/grooms/mine.groom"}));
    }
    // Taken after the inner window was destroyed, so anything written while closing down would
    // count as well.
    EXPECT_EQ(everything(), before);

    MainWindow window;
    // The counterpart: with this one switch the same kind of open does reach the settings, which
    // shows that the unchanged snapshot above comes from the mode.
    window.setInteractive(true);
    const QString groom = files.savedGroom("d.groom");
    ASSERT_TRUE(window.parts().files.openPath(groom));
    EXPECT_EQ(storedRecentFiles(), QStringList({groom, "/grooms/mine.groom"}));
    // The store outlives the test, so the three values set at its start are taken out again.
    forgetRecentFiles();
    settings.remove(theme::themeSettingsKey.toString());
    settings.remove(railLabelsSettingsKey.toString());
}

TEST(MainWindowFiles, InTheBackgroundTheShownGroomStaysUntilTheNewOneIsReady) {
    WindowFiles files;
    forgetRecentFiles();
    MainWindow window;
    // Opened before background work is switched on, so this groom is in place when the call
    // returns and can be the one shown during the next load.
    ASSERT_TRUE(window.parts().files.openPath(files.savedGroom("a.groom")));
    const GroomDocument* shown = window.document();
    window.setBackgroundWork(true);
    window.setInteractive(true);

    const QString b = files.squareObj("b.obj");
    // In the background, true means that the work was started, not that it is done: the lender is
    // loading and the document is still the earlier one.
    ASSERT_TRUE(window.parts().files.openPath(b));
    EXPECT_TRUE(window.lender().loading());
    EXPECT_EQ(window.document(), shown);
    EXPECT_TRUE(window.views().overlay->promptShown());
    // One load at a time: a second open and a reload are both refused until the first has ended.
    EXPECT_FALSE(window.parts().files.openPath(files.savedGroom("c.groom")));
    EXPECT_EQ(window.lastMessage(),
              "Wait for the groom to be ready (or Cancel it) before opening a groom");
    EXPECT_FALSE(window.parts().files.reload());

    // qWaitFor keeps the event loop running while it waits. A plain sleep would not do, as the
    // window could not take over the finished groom without events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.lender().loading(); }));
    ASSERT_NE(window.document(), shown);
    // A groom made on a mesh has no file yet.
    EXPECT_TRUE(window.document()->filePath.empty());
    EXPECT_EQ(window.lastMessage(), "New groom on b.obj");
    EXPECT_FALSE(window.views().overlay->promptShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Only b is listed: a was opened before the window became interactive, and c was refused.
    EXPECT_EQ(storedRecentFiles(), QStringList({b}));
    forgetRecentFiles();
}

// The groom landing would replace the document these read on their worker or between events.
TEST(MainWindowFiles, WhileAGroomIsMadeInTheBackgroundExportsBakesAndTransfersAreRefused) {
    WindowFiles files;
    MainWindow window;
    ASSERT_TRUE(window.parts().files.openPath(files.savedGroom("a.groom")));
    const GroomDocument* shown = window.document();
    window.setBackgroundWork(true);
    ASSERT_TRUE(window.parts().files.openPath(files.squareObj("b.obj")));
    ASSERT_TRUE(window.lender().loading());
    const QString head = files.squareObj("head.obj", 2.0f);
    // The lambdas run in the loop below, not while the table is built, so each command is tried
    // when the load is already under way. std::function gives three calls with different arguments
    // one type.
    const struct {
        const char* action;
        std::function<bool()> start;
    } cases[] = {
        {"exporting",
         [&] { return window.parts().exportCommand.exportTo("alembic", files.path("a.abc"), {}); }},
        {"baking the cards", [&] { return window.parts().cardBake.bakeTo({}, {}, 64, 1.0f); }},
        {"transferring the groom",
         [&] { return windowtest::transferGroom(window, head, TransferMethod::closest, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_FALSE(c.start());
        EXPECT_EQ(window.lastMessage().toStdString(),
                  std::string("Wait for the groom to be ready (or Cancel it) before ") + c.action);
        // An empty job name means that no command is running. The refusal must come before any
        // work begins, not stop it halfway.
        EXPECT_EQ(window.lender().command().job(), "") << "nothing started";
        EXPECT_EQ(window.document(), shown);
    }
    // Lets the load end before the window goes out of scope; a window destroyed during a job is
    // the subject of the next test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.lender().loading(); }));
}

// The end that restores the cursor never comes to a window closed mid-command.
TEST(MainWindowFiles, AWindowClosedWhileABackgroundJobRunsLeavesNoBusyCursor) {
    WindowFiles files;
    const struct {
        const char* job;
        std::function<bool(MainWindow&)> start;
    } cases[] = {
        {"a groom being made",
         [&](MainWindow& w) { return w.parts().files.openPath(files.squareObj("b.obj")); }},
        {"an export",
         [&](MainWindow& w) {
             ExportOptions frames;
             // A long frame range, so that the export is still running when the window is
             // destroyed.
             frames.frameEnd = 5000.0;
             return w.parts().exportCommand.exportTo("alembic", files.path("long.abc"), frames);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        // Held by pointer so that the test chooses the moment of destruction and can look at the
        // cursor afterwards.
        auto window = std::make_unique<MainWindow>();
        ASSERT_TRUE(window->parts().files.openPath(files.savedGroom("a.groom")));
        window->setBackgroundWork(true);
        ASSERT_TRUE(c.start(*window));
        // Without a busy cursor at this point, finding none after the window is gone would prove
        // nothing.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        window.reset();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // Override cursors form a stack shared by the whole application. If the check above
        // failed, the rest is popped here so that the next case and later tests do not start with
        // a busy cursor.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
}

TEST(MainWindowFiles, CancellingABackgroundOpenKeepsTheShownGroom) {
    WindowFiles files;
    MainWindow window;
    ASSERT_TRUE(window.parts().files.openPath(files.savedGroom("a.groom")));
    const GroomDocument* shown = window.document();
    window.setBackgroundWork(true);

    ASSERT_TRUE(window.parts().files.openPath(files.savedGroom("b.groom")));
    ASSERT_TRUE(window.views().overlay->clickPromptButton("Cancel"));
    // Cancelling counts at once: the lender is no longer loading although nothing has waited for
    // the worker.
    EXPECT_FALSE(window.lender().loading());
    EXPECT_EQ(window.lastMessage(), "Stopped: opening b.groom. The groom shown stays");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Runs the event loop for 300 ms so that a late result of the cancelled open has time to
    // arrive. It must then be dropped and not replace the groom shown.
    QTest::qWait(300);
    EXPECT_EQ(window.document(), shown);

    // A file that cannot be read is reported once its worker ends, the groom shown kept.
    const QString bad = files.text("bad.groom", "not a groom");
    // True even for an unreadable file, because the reading is left to the worker and its failure
    // comes later as a message. Without background work the same kind of file makes openPath
    // return false.
    ASSERT_TRUE(window.parts().files.openPath(bad));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.lender().loading(); }));
    EXPECT_EQ(window.document(), shown);
    EXPECT_TRUE(window.lastMessage().startsWith("Cannot open the groom: "))
        << window.lastMessage().toStdString();
}

TEST(MainWindowFiles, SaveAsksForAPathOnlyWhenTheGroomHasNone) {
    WindowFiles files;
    MainWindow window;
    QStringList asked;
    QString answer;
    // Records what each ask was given as one text, and answers with whatever the variable holds at
    // that moment. It starts out empty, which stands for a cancelled dialog.
    window.fileAsk().pathToSave = [&](const QString& title, const QString& start,
                                      const QString& filter) {
        asked << title + "|" + start + "|" + filter;
        return answer;
    };
    window.parts().files.save();
    EXPECT_TRUE(asked.isEmpty()) << "no groom";

    window.setDocument(windowtest::fixtureGroom());
    ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
    window.parts().files.save();
    // The middle part is empty because a groom without a file has no path to start the dialog
    // from.
    EXPECT_EQ(asked, QStringList({"Save Groom||Groom files (*.groom)"}));
    EXPECT_TRUE(window.document()->modified) << "a cancelled ask saves nothing";
    EXPECT_TRUE(window.document()->filePath.empty());

    // The suffix is added unless the name already ends in it, in any case: "name" becomes
    // "name.groom", "x.GROOM" stays as typed, and "y.groom.bak" becomes "y.groom.bak.groom"
    // because a ".groom" in the middle does not count.
    const struct {
        QString answer;
        QString saved;
    } cases[] = {{files.path("name"), files.path("name.groom")},
                 {files.path("x.GROOM"), files.path("x.GROOM")},
                 {files.path("y.groom.bak"), files.path("y.groom.bak.groom")}};
    for (const auto& c : cases) {
        // An edit before each save sets the modified flag again, so finding it cleared afterwards
        // is the work of this save and not of the one before.
        ASSERT_EQ(window.document()->setParam("probe", "level", 0.25, true), "");
        answer = c.answer;
        windowtest::chooseEntry(window, "saveAs");
        EXPECT_EQ(QString::fromStdString(window.document()->filePath), c.saved);
        EXPECT_TRUE(QFile::exists(c.saved)) << c.saved.toStdString();
        EXPECT_FALSE(window.document()->modified);
        EXPECT_EQ(window.lastMessage(), "Saved " + QFileInfo(c.saved).fileName());
    }

    // With a path, save writes there without asking.
    asked.clear();
    // The groom now has the path of the last case, so this edit has somewhere to go without a
    // question.
    ASSERT_EQ(window.document()->setParam("probe", "level", 0.75, true), "");
    window.parts().files.save();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(window.document()->modified);
    EXPECT_FALSE(window.windowTitle().endsWith(" *"));
}

TEST(MainWindowFiles, AnUnwritableTargetKeepsTheGroomModified) {
    WindowFiles files;
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
    // Saving does not create folders, so a missing one is enough to make the write fail.
    const QString target = files.path("no-such-folder/a.groom");
    window.fileAsk().pathToSave = [&](const QString&, const QString&, const QString&) {
        return target;
    };
    windowtest::chooseEntry(window, "saveAs");
    // The reason comes from saving another fixture groom to the same target directly, so the test
    // follows the writer's wording and leaves the window's own document untouched.
    const QString reason =
        readerError([&] { windowtest::fixtureGroom()->save(target.toStdString()); });
    EXPECT_EQ(window.lastMessage(),
              QString("Cannot save: %1. Try Save As to another folder").arg(reason));
    EXPECT_TRUE(window.document()->modified);
    // The target becomes the groom's path only once it was written. Otherwise the next Save would
    // go to the failing place without asking.
    EXPECT_TRUE(window.document()->filePath.empty());
    EXPECT_TRUE(window.windowTitle().endsWith(" *")) << window.windowTitle().toStdString();
}

TEST(MainWindowFiles, ReloadReadsTheFileAgainAskingFirstOnlyInteractively) {
    WindowFiles files;
    const QString a = files.savedGroom("a.groom");
    const QString none = "No groom file to reload from: save the groom first";
    {
        MainWindow window;
        EXPECT_FALSE(window.parts().files.reload());
        EXPECT_EQ(window.lastMessage(), none);
        window.setDocument(windowtest::fixtureGroom());
        // The menu entry is disabled as long as the groom has no file, while a direct call to
        // reload() answers with a message, as seen just above.
        EXPECT_FALSE(window.menuActions().reloadAction->isEnabled()) << "nothing to reload from";
    }
    // The prompt needs both an interactive window and a modified groom. Each pass leaves out one
    // of the two: the first is modified but scripted, the second interactive but unmodified.
    for (const bool interactive : {false, true}) {
        // Scripted and modified, or interactive and unmodified: at once.
        MainWindow window;
        window.setInteractive(interactive);
        ASSERT_TRUE(window.parts().files.openPath(a));
        if (!interactive) {
            ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
        }
        const GroomDocument* before = window.document();
        windowtest::chooseEntry(window, "reload");
        // Reading the file again makes a new document, so the address changes even though the file
        // did not.
        EXPECT_NE(window.document(), before) << interactive;
        EXPECT_FALSE(window.views().overlay->promptShown());
        EXPECT_EQ(window.lastMessage(), "Opened a.groom");
    }

    MainWindow window;
    window.setInteractive(true);
    ASSERT_TRUE(window.parts().files.openPath(a));
    ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
    const GroomDocument* before = window.document();
    // The call returns with the prompt still open. The question does not block, and the reload
    // goes on from the click on a button.
    windowtest::chooseEntry(window, "reload");
    ASSERT_TRUE(window.views().overlay->promptShown());
    EXPECT_EQ(window.views().overlay->findChild<QLabel*>("promptTitle")->text(),
              "Reload from File?");
    EXPECT_EQ(window.views().overlay->findChild<QLabel*>("promptText")->text(),
              "a.groom has unsaved changes. Reloading reads the file again: the changes and the "
              "undo history are lost.");
    EXPECT_EQ(window.document(), before) << "nothing happens before an answer";
    ASSERT_TRUE(window.views().overlay->clickPromptButton("Cancel"));
    EXPECT_EQ(window.document(), before);
    EXPECT_TRUE(window.document()->modified);

    // Cancel left the edit in place, so the same question comes up again and can be answered the
    // other way.
    windowtest::chooseEntry(window, "reload");
    ASSERT_TRUE(window.views().overlay->clickPromptButton("Reload"));
    EXPECT_NE(window.document(), before);
    EXPECT_FALSE(window.document()->modified);
    EXPECT_TRUE(window.document()->undoSteps().empty());
}

TEST(MainWindowFiles, TheUnsavedChangesPromptRunsTheActionOnlyFromItsButtons) {
    WindowFiles files;
    int ran = 0;
    // Counts its runs, so the checks can tell an action that ran twice from one that ran once.
    const auto action = [&] { ++ran; };
    {
        MainWindow window;
        window.setDocument(windowtest::fixtureGroom());
        ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
        window.parts().files.confirmDiscard("quitting", action);
        EXPECT_EQ(ran, 1) << "a scripted run asks nothing";
        EXPECT_FALSE(window.views().overlay->promptShown());
    }
    MainWindow window;
    window.setInteractive(true);
    // With no groom there is nothing to lose, so the action runs at once even interactively. The
    // count goes to 2 because the scripted run above made it 1.
    window.parts().files.confirmDiscard("quitting", action);
    EXPECT_EQ(ran, 2) << "no groom open";

    const struct {
        bool saved;
        QString text;
    } names[] = {
        {false, "The new groom has changes that are not saved. Save them before quitting?"},
        {true, "a.groom has changes that are not saved. Save them before quitting?"}};
    // The prompt names a groom by its file, or calls it "the new groom" when it has none. On the
    // second pass openPath replaces a modified groom without a question: asking is up to
    // confirmDiscard, which the caller has to go through.
    for (const auto& n : names) {
        if (n.saved)
            ASSERT_TRUE(window.parts().files.openPath(files.savedGroom("a.groom")));
        else
            window.setDocument(windowtest::fixtureGroom());
        ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
        ran = 0;
        window.parts().files.confirmDiscard("quitting", action);
        EXPECT_EQ(ran, 0);
        ASSERT_TRUE(window.views().overlay->promptShown());
        EXPECT_EQ(window.views().overlay->findChild<QLabel*>("promptTitle")->text(),
                  "Unsaved Changes");
        EXPECT_EQ(window.views().overlay->findChild<QLabel*>("promptText")->text(), n.text);
        ASSERT_TRUE(window.views().overlay->clickPromptButton("Cancel"));
        EXPECT_EQ(ran, 0);
        // Asked again, as the cancelled question left nothing decided.
        window.parts().files.confirmDiscard("quitting", action);
        ASSERT_TRUE(window.views().overlay->clickPromptButton("Discard"));
        EXPECT_EQ(ran, 1);
        // Discard merely lets the action run. The groom keeps its changes and its flag until the
        // action itself replaces or closes it.
        EXPECT_TRUE(window.document()->modified);
    }

    // "Save" on a never-saved groom asks for a path: cancelled, the action does not run.
    window.setDocument(windowtest::fixtureGroom());
    ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
    QString answer;
    window.fileAsk().pathToSave = [&](const QString&, const QString&, const QString&) {
        return answer;
    };
    ran = 0;
    window.parts().files.confirmDiscard("quitting", action);
    // The answer is still empty here, so the ask for a path counts as cancelled and nothing is
    // saved. Running the action anyway would lose the changes the user wanted to keep.
    ASSERT_TRUE(window.views().overlay->clickPromptButton("Save"));
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(window.document()->modified);
    answer = files.path("kept");
    window.parts().files.confirmDiscard("quitting", action);
    ASSERT_TRUE(window.views().overlay->clickPromptButton("Save"));
    // Now the save succeeded, to "kept.groom", and the action follows it.
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(window.document()->modified);
    EXPECT_TRUE(QFile::exists(files.path("kept.groom")));
}

TEST(MainWindowFiles, ChoosingAFileAsksAfterThePromptWithTheTitlesAndFilters) {
    WindowFiles files;
    MainWindow window;
    window.setInteractive(true);
    QStringList asked;
    QString answer;
    window.fileAsk().pathToOpen = [&](const QString& title, const QString& filter) {
        asked << title + "|" + filter;
        return answer;
    };
    // No groom is open yet, so both entries go straight to the file dialog. The empty answer
    // cancels each of them.
    windowtest::chooseEntry(window, "openGroom");
    windowtest::chooseEntry(window, "newGroom");
    EXPECT_EQ(asked, QStringList({"Open Groom|Groom files (*.groom)",
                                  "New Groom on Mesh|Meshes (*.obj *.abc)"}));
    EXPECT_EQ(window.document(), nullptr) << "cancelled";

    answer = files.squareObj("head.obj");
    windowtest::chooseEntry(window, "newGroom");
    ASSERT_NE(window.document(), nullptr);
    EXPECT_EQ(window.lastMessage(), "New groom on head.obj");

    // Makes sure that there is a change to lose, so the next entry has to ask before it goes on.
    window.document()->setMarkers({});
    asked.clear();
    answer = files.savedGroom("a.groom");
    windowtest::chooseEntry(window, "openGroom");
    EXPECT_TRUE(asked.isEmpty()) << "the prompt comes first";
    ASSERT_TRUE(window.views().overlay->promptShown());
    EXPECT_EQ(window.views().overlay->findChild<QLabel*>("promptText")->text(),
              "The new groom has changes that are not saved. Save them before opening another "
              "groom?");
    // Discard runs the action that was put off: the file dialog comes now, once, and the file it
    // names is opened.
    ASSERT_TRUE(window.views().overlay->clickPromptButton("Discard"));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(window.lastMessage(), "Opened a.groom");
}

TEST(MainWindowFiles, ClosingWithUnsavedChangesAsksOnceInteractively) {
    {
        MainWindow window;
        window.setDocument(windowtest::fixtureGroom());
        ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
        // close() returns whether the window accepted being closed, so true means that no question
        // held it back.
        EXPECT_TRUE(window.close()) << "a scripted run asks nothing";
    }
    MainWindow window;
    window.setInteractive(true);
    window.setDocument(windowtest::fixtureGroom());
    ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
    // Refused for now: close() does not wait for an answer but returns false and leaves the prompt
    // open.
    EXPECT_FALSE(window.close());
    ASSERT_TRUE(window.views().overlay->promptShown());
    EXPECT_EQ(window.views().overlay->findChild<QLabel*>("promptText")->text(),
              "The new groom has changes that are not saved. Save them before closing?");
    ASSERT_TRUE(window.views().overlay->clickPromptButton("Cancel"));
    EXPECT_FALSE(window.close()) << "a cancelled question is asked again";
    // The answer is remembered, so that the next close() goes through although the groom is still
    // unsaved.
    ASSERT_TRUE(window.views().overlay->clickPromptButton("Discard"));
    EXPECT_FALSE(window.views().overlay->promptShown());
    // Confirmed once: no second question.
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.views().overlay->promptShown());
}

// Opening and saving on a host of the test's own, without a window: a groom file opens through
// the host's replacement, an unreadable one leaves the groom shown, and a save writes it.
TEST(GroomFilesOnTestHost, OpensAndSavesOrSaysWhyNot) {
    windowtest::WindowFiles files;
    windowtest::TestPartHost host;
    // The one host stands for three of the collaborators GroomFiles is given, and its views are
    // passed apart. No main window is needed to follow an open or a save.
    GroomFiles groomFiles(host, host, host, host.views);
    const QString broken = files.text("broken.groom", "not a groom");
    EXPECT_FALSE(groomFiles.openPath(broken));
    // The "! " in front sets a failure apart in the host's record; the successful open below is
    // recorded without it.
    EXPECT_TRUE(host.lastMessage().startsWith("! Cannot open the groom: "))
        << host.lastMessage().toStdString();
    // Counts the times a groom was handed over to the host. A file that cannot be read must fail
    // before that, or an empty document would take the place of the one shown.
    EXPECT_EQ(host.replacements, 0);
    EXPECT_EQ(host.lender().document(), nullptr);

    ASSERT_TRUE(groomFiles.openPath(files.savedGroom("a.groom")));
    EXPECT_EQ(host.lastMessage(), "Opened a.groom");
    EXPECT_EQ(host.replacements, 1);
    ASSERT_NE(host.lender().document(), nullptr);

    const QString copy = files.path("b.groom");
    EXPECT_TRUE(groomFiles.saveTo(copy));
    // The whole path is expected here, where the window's Save As reports the file name alone.
    EXPECT_EQ(host.lastMessage(), "Saved " + copy);
    EXPECT_TRUE(QFileInfo::exists(copy));
}

} // namespace
} // namespace velloran::app
