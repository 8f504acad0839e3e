// Another groom shown while work of the one it replaces is still under way: the rows, gestures,
// queued calls and background evaluations of the groom that goes must not reach the next one.
// These run under AddressSanitizer, where a widget or job outliving its document is a report.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/panels/ParamPanel.h"
#include "app/ui/ValueSlider.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "guides/GuideHierarchy.h"
#include "session/DetachedEvaluation.h"
#include "session/GroomSession.h"
#include "windowFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace velloran::app {
namespace {

using nlohmann::json;
using windowtest::fixtureGroom;

QString samplePath(const char* name) {
    return QDir(QStringLiteral(VELLORAN_SAMPLES_DIR)).filePath(QString::fromLatin1(name));
}

// What a click on the node's row in the Node List does.
void pickInNodeList(MainWindow& window, const std::string& node) {
    for (int row = 0; row < window.views().nodeList->count(); ++row)
        if (window.views().nodeList->item(row)->data(Qt::UserRole).toString().toStdString() ==
            node) {
            window.views().nodeList->setCurrentRow(row);
            return;
        }
    ADD_FAILURE() << "no row for " << node;
}

ValueSlider* sliderOf(const ParamPanel& panel, const std::string& param) {
    const ParamPanel::Row* row = panel.findRow(param);
    return row && !row->editors.empty() ? qobject_cast<ValueSlider*>(row->editors.front())
                                        : nullptr;
}

// A press on the slider's caption line and `steps` moves of `dx` pixels, the button held down.
void pressAndMove(ValueSlider* slider, int steps, int dx) {
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(60, 8));
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(slider, QPoint(60 + dx * i, 8));
}

void release(ValueSlider* slider) {
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(60, 8));
}

void turnEventLoop() {
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

// The window once the next groom is in, with the undo steps it came with: nothing of the last
// groom running, held or shown.
void expectOnlyTheNewGroom(MainWindow& window, const GroomDocument* next, std::size_t steps) {
    ASSERT_EQ(window.document(), next);
    EXPECT_EQ(window.lender().commitRunner().currentJob(), nullptr);
    EXPECT_EQ(window.lender().dabRunner().currentJob(), nullptr);
    EXPECT_FALSE(window.runnerFlags().dabQueued);
    EXPECT_FALSE(window.brushSession().tool.active);
    EXPECT_FALSE(window.runnerFlags().interacting)
        << "a drag of the last groom still pauses the viewport";
    EXPECT_FALSE(next->session().strokeInProgress());
    EXPECT_EQ(next->undoPosition(), steps) << "a step of the last groom's gesture";
    for (const ParamPanel* panel : {window.views().nodeListParams, window.views().nodeParams}) {
        if (!panel->rows().empty()) {
            EXPECT_NE(next->node(panel->node()), nullptr) << "rows of " << panel->node();
        }
    }
}

// Each drag in the new groom is one step of its own: no gesture of the last one is carried in.
void expectADragIsOneStep(MainWindow& window, ParamPanel& panel, const std::string& param, int dx) {
    ValueSlider* slider = sliderOf(panel, param);
    ASSERT_NE(slider, nullptr) << param;
    const std::size_t steps = window.document()->undoPosition();
    const json before = window.document()->paramValue(panel.node(), param);
    pressAndMove(slider, 3, dx);
    release(slider);
    turnEventLoop();
    EXPECT_NE(window.document()->paramValue(panel.node(), param), before);
    EXPECT_EQ(window.document()->undoPosition(), steps + 1);
}

// The steps that once crashed File > New Groom on Mesh: the sample open, Strength dragged in the
// Node List and in Node Settings, the graph closed, then a new groom on the sample's head.
TEST(MainWindowDocumentSwitch, ANewGroomAfterDragsInBothParamPanels) {
    MainWindow window;
    window.setAsyncCommits(true);
    window.views().displayPage->densitySlider()->setValue(0.1);
    window.fileAsk().pathToOpen = [](const QString&, const QString&) {
        return samplePath("head.obj");
    };
    ASSERT_TRUE(window.parts().files.openPath(samplePath("sample.groom")));
    const struct {
        const char* where;
        // Picks the clump node and shows its rows.
        std::function<void()> pick;
        ParamPanel* panel;
        int dx;
    } drags[] = {
        {"Node List", [&] { pickInNodeList(window, "clump"); }, window.views().nodeListParams, -10},
        {"Node Settings",
         [&] {
             window.setGraphVisible(true);
             window.views().graphView->selectNode("clump");
         },
         window.views().nodeParams, 10},
    };
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.where);
        drag.pick();
        ASSERT_EQ(drag.panel->node(), "clump");
        ValueSlider* strength = sliderOf(*drag.panel, "strength");
        ASSERT_NE(strength, nullptr);
        const QPointer<ValueSlider> alive(strength);
        const std::size_t steps = window.document()->undoPosition();
        pressAndMove(strength, 4, drag.dx);
        ASSERT_TRUE(alive) << "the row under the pointer was rebuilt";
        release(strength);
        turnEventLoop();
        EXPECT_EQ(window.document()->undoPosition(), steps + 1);
    }
    window.setGraphVisible(false);

    windowtest::chooseEntry(window, "newGroom");
    turnEventLoop();
    ASSERT_TRUE(window.document());
    EXPECT_EQ(window.windowTitle(), "Velloran - untitled.groom");
    EXPECT_EQ(window.document()->node("clump"), nullptr);
    expectOnlyTheNewGroom(window, window.document(), 0);
    pickInNodeList(window, "length");
    expectADragIsOneStep(window, *window.views().nodeListParams, "fraction", -10);
}

// What may be under way when File > Open or New replaces the groom: a slider held down in
// either param panel, a background commit running or landed and queued, a dab job running with
// more dabs queued. After the switch none lands, steps or pauses anything in the new groom.
TEST(MainWindowDocumentSwitch, WorkInFlightBelongsToTheGroomReplaced) {
    const auto heldSlider = [](MainWindow& window, ParamPanel& panel) {
        ValueSlider* level = sliderOf(panel, "level");
        ASSERT_NE(level, nullptr);
        pressAndMove(level, 2, 10);
        ASSERT_TRUE(window.runnerFlags().interacting);
    };
    const auto slowEdit = [](MainWindow& window) {
        ASSERT_EQ(window.document()->setParam("probe", "waitMs", 50, true), "");
        window.graphChanged();
        ASSERT_NE(window.lender().commitRunner().currentJob(), nullptr);
    };
    const struct {
        const char* what;
        std::function<void(MainWindow&)> begin;
    } cases[] = {
        {"a Node List drag",
         [&](MainWindow& window) {
             pickInNodeList(window, "probe");
             heldSlider(window, *window.views().nodeListParams);
         }},
        {"a Node Settings drag",
         [&](MainWindow& window) {
             window.setGraphVisible(true);
             window.views().graphView->selectNode("probe");
             heldSlider(window, *window.views().nodeParams);
         }},
        {"a background commit running", slowEdit},
        {"a landing queued by a drawn frame",
         [&](MainWindow& window) {
             slowEdit(window);
             const std::shared_ptr<DetachedEvaluation> job =
                 window.lender().commitRunner().currentJob();
             while (!job->done.load(std::memory_order_acquire))
                 QThread::yieldCurrentThread();
             emit window.views().viewport->frameDrawn();
         }},
        {"a dab job running, more dabs queued",
         [](MainWindow& window) {
             window.setAsyncDabs(true);
             ASSERT_EQ(window.document()->setParam("probe", "waitMs", 50, true), "");
             window.refresh(false);
             GroomSession& session = window.document()->session();
             window.landCommit(false);
             window.brushSession().previewFrame(window.viewRequest());
             window.brushSession().tool.active = true;
             session.setEditedHierarchy(
                 std::make_shared<GuideHierarchy>(*session.currentHierarchy()), false);
             ASSERT_TRUE(window.requestDab());
             ASSERT_TRUE(window.requestDab());
             ASSERT_TRUE(window.runnerFlags().dabQueued);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindow window;
        window.setAsyncCommits(true);
        window.setDocument(fixtureGroom());
        c.begin(window);
        if (testing::Test::HasFatalFailure())
            return;
        std::unique_ptr<GroomDocument> next = fixtureGroom();
        const GroomDocument* shown = next.get();
        const std::size_t steps = next->undoPosition();
        window.setDocument(std::move(next));
        turnEventLoop();
        expectOnlyTheNewGroom(window, shown, steps);
        pickInNodeList(window, "probe");
        expectADragIsOneStep(window, *window.views().nodeListParams, "level", 10);
    }
}

} // namespace
} // namespace velloran::app
