// What the user typed goes in before a command takes the groom: a field's pending value and the
// script editor's text are applied, and playback stops, so that nothing arrives mid-command to
// be refused. A shown window with the keyboard focus.
#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/ParamPanel.h"
#include "app/panels/Timeline.h"
#include "app/ui/ValueSlider.h"
#include "app/window/MainWindow.h"
#include "longCommandFixtures.h"
#include "windowFixtures.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace velloran::app {
namespace {

// Order matters here: the window must be active before anything is typed, and both edits must
// still be pending when the export starts.
TEST(SessionGateShownGl, WhatWasTypedLandsBeforeTheCommandTakesTheGroom) {
    windowtest::ScratchFolder folder;
    MainWindow window;
    window.resize(1440, 900);
    window.setDocument(windowtest::fixtureGroom());
    std::string script;
    // An empty result means success; the new node's name comes back in script, which later opens
    // the editor and reads the stored definition.
    ASSERT_EQ(window.document()->addScriptNode(0, 300, &script), "");
    window.setGraphVisible(true);
    window.views().graphView->openScriptEditor(script);
    QListWidget* list = window.views().nodeList;
    // Finds the row by the name in its UserRole data, so the test does not depend on the order of
    // the fixture's nodes.
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(Qt::UserRole).toString() == "resample")
            list->setCurrentRow(row);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // With background work on, exportTo returns while the export still holds the groom, which the
    // sessionFree check below relies on.
    window.setBackgroundWork(true);
    Timeline* timeline = window.views().overlay->timeline();
    timeline->setPlaying(true);

    const ParamPanel::Row* row = window.views().nodeListParams->findRow("segments");
    ASSERT_NE(row, nullptr);
    auto* slider = qobject_cast<ValueSlider*>(row->editors.front());
    ASSERT_NE(slider, nullptr);
    // The key goes to whichever widget beginEdit leaves with the focus. No Enter follows, so the 7
    // stays a pending value.
    slider->beginEdit();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    auto* code = window.views().graphView->findChild<QPlainTextEdit*>();
    ASSERT_NE(code, nullptr);
    code->setPlainText(code->toPlainText() + QStringLiteral("\n# typed"));

    ASSERT_TRUE(window.parts().exportCommand.exportTo("alembic", folder.file("a.abc"), {}));
    // Checked as soon as exportTo returns, without waiting: the 7 and the script text must already
    // be in the document while the command runs.
    EXPECT_FALSE(window.lender().sessionFree());
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(window.document()->paramValue("resample", "segments"), 7);
    EXPECT_NE(window.document()
                  ->param(script, "definition")
                  .value("script", std::string())
                  .find("# typed"),
              std::string::npos);
    // Runs the event loop for up to 60 s so that the export can finish before the window is
    // destroyed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.lender().sessionFree(); }, 60000));
    EXPECT_TRUE(windowtest::idleAfterLongCommand(window));
    EXPECT_EQ(window.lastMessage().left(5), "Wrote");
}

} // namespace
} // namespace velloran::app
