// What the window lets through while a long command runs, and Tab between fields.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velloran::app {
namespace {

TEST(MainWindowBusy, IdleNothingIsCancelledOrPopped) {
    MainWindow window;
    EXPECT_FALSE(window.lender().cancelCommand());
    EXPECT_FALSE(window.lender().command().cancelRequested());
    // This cursor is the test's own, pushed without beginBusy. An endBusy with no command under
    // way must leave it on the stack, or the window would take away a cursor that somebody else
    // set.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    window.endBusy();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(window.refuseIfBusy("opening a groom"));
}

TEST(MainWindowBusy, ACommandStartedDuringAnotherIsRefusedWithBothNames) {
    MainWindow window;
    // Begins a command without a cancel widget. The name given here is what the refusal puts after
    // "Wait for the", and beginBusy and endBusy have to pair up so that the override cursor and
    // the job name both go.
    window.beginBusy("export", nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_TRUE(window.refuseIfBusy("opening a groom"));
    EXPECT_EQ(window.lastMessage(),
              "Wait for the export to finish (or Cancel it) before opening a groom");
    window.endBusy();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window.lender().command().job().isEmpty());
}

// Drives a command from inside its own steps: each call of the lambda is one step, and returning
// true asks for the next. Escape in the third step must prevent a fourth, so `steps` ends at 3 and
// the default branch is reached only on failure.
TEST(MainWindowBusy, OnlyEscapeAndTheCancelWidgetReachTheWindowWhileBusy) {
    MainWindow window;
    window.setAsyncCommits(true);
    window.setDocument(windowtest::fixtureGroom());
    // A top-level widget of its own, not a child of the main window, which shows that the blocking
    // covers the application's other windows too.
    QWidget panel;
    auto* layout = new QHBoxLayout(&panel);
    auto* outside = new QPushButton("Outside", &panel);
    auto* cancel = new QWidget(&panel);
    // The button is a child of the widget handed over as the cancel widget, so the exception has
    // to cover that widget's children as well.
    auto* cancelButton = new QPushButton("Cancel", cancel);
    layout->addWidget(outside);
    layout->addWidget(cancel);
    auto* shortcut = new QAction(&panel);
    shortcut->setShortcut(QKeySequence(Qt::Key_K));
    panel.addAction(shortcut);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy outsideClicks(outside, &QPushButton::clicked);
    QSignalSpy cancelClicks(cancelButton, &QPushButton::clicked);
    QSignalSpy shortcuts(shortcut, &QAction::triggered);

    // A background evaluation that finishes while the command runs.
    ASSERT_EQ(window.document()->setParam("probe", "level", 0.75, true), "");
    // With asynchronous commits on, this starts the evaluation in the background and returns. The
    // two assertions after it make sure that a job and the poll that would land it exist before
    // the command begins.
    window.graphChanged();
    ASSERT_NE(window.lender().commitRunner().currentJob(), nullptr);
    ASSERT_TRUE(window.views().commitPoll->isActive());

    int steps = 0;
    windowtest::runTestCommand(window, cancel, [&] {
        switch (steps++) {
        case 0: {
            // What is kept away says why: once for the click, once for the key.
            const QStringList said = windowtest::reportedLines([&] {
                QTest::mouseClick(outside, Qt::LeftButton);
                QTest::mouseClick(cancelButton, Qt::LeftButton);
                QTest::keyClick(&panel, Qt::Key_K);
            });
            const QString refusal =
                "Wait for the test command to finish (or Cancel it) before using the window";
            EXPECT_EQ(said, QStringList({refusal, refusal}));
            return true;
        }
        case 1:
            // The job finishes, the poll keeps firing, and nothing lands.
            while (!window.lender().commitRunner().currentJob()->done.load())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return true;
        case 2:
            // The job is done but still held by the runner: landing is put off while the command
            // runs, not dropped.
            EXPECT_EQ(window.refreshReadings().commitsLanded, 0u);
            EXPECT_NE(window.lender().commitRunner().currentJob(), nullptr);
            QTest::keyClick(&window, Qt::Key_Escape);
            return true;
        default:
            ADD_FAILURE() << "Escape did not cancel the command";
            return false;
        }
    });
    EXPECT_TRUE(window.lender().command().cancelRequested());
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(outsideClicks.count(), 0);
    EXPECT_EQ(cancelClicks.count(), 1);
    EXPECT_EQ(shortcuts.count(), 0);

    // The command over, what waited lands.
    window.landDabs(false);
    // Lands the evaluation held back above. The count going from 0 to 1 shows that the command
    // neither lost it nor landed it twice, and the click that follows shows that input gets
    // through again.
    window.landCommit(true);
    EXPECT_EQ(window.refreshReadings().commitsLanded, 1u);
    QTest::mouseClick(outside, Qt::LeftButton);
    EXPECT_EQ(outsideClicks.count(), 1);
}

TEST(MainWindowBusy, TabInANumberFieldMovesTheFocusDespiteATabShortcut) {
    // The run without a window is the control: there the shortcut takes Tab and the focus stays on
    // the first field. With a MainWindow merely existing, neither shown nor related to the form,
    // Tab moves on and the shortcut stays silent.
    for (const bool withWindow : {false, true}) {
        SCOPED_TRACE(withWindow ? "with the window's filter" : "without it");
        std::unique_ptr<MainWindow> window;
        if (withWindow)
            window = std::make_unique<MainWindow>();
        QWidget form;
        auto* layout = new QHBoxLayout(&form);
        auto* first = new QSpinBox(&form);
        auto* second = new QSpinBox(&form);
        layout->addWidget(first);
        layout->addWidget(second);
        auto* tab = new QAction(&form);
        tab->setShortcut(QKeySequence(Qt::Key_Tab));
        form.addAction(tab);
        QSignalSpy tabs(tab, &QAction::triggered);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // A shortcut with the default window context fires only in the active window, so without
        // this the control run could miss it.
        QApplication::setActiveWindow(&form);
        first->setFocus();
        ASSERT_EQ(form.focusWidget(), first);
        QTest::keyClick(first, Qt::Key_Tab);
        EXPECT_EQ(form.focusWidget(), withWindow ? second : first);
        EXPECT_EQ(tabs.count(), withWindow ? 0 : 1);
    }
}

} // namespace
} // namespace velloran::app
