// The graph and parameter hooks the command line drives the main window with, and the graph
// editor's add-node popup as a person uses it in the window.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/graph/GraphViewState.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/BrushBar.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/Timeline.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace velloran::app {
namespace {

// The hook's result with what it wrote to the standard error stream.
template <typename Hook>
std::pair<bool, std::string> hookWithStderr(Hook hook) {
    // Google Test allows one capture of this stream at a time, so every start needs the matching
    // read, which also ends it. A hook must therefore not start a capture itself.
    testing::internal::CaptureStderr();
    const bool result = hook();
    return {result, testing::internal::GetCapturedStderr()};
}

TEST(MainWindowGraphHooks, WithoutAGroomEachHookSaysSo) {
    MainWindow window;
    const struct {
        std::function<bool()> hook;
        const char* message;
    } cases[] = {
        {[&] { return window.parts().graphCommands.setParam("probe.level=1"); },
         "No groom open for probe.level=1"},
        {[&] { return window.parts().graphCommands.setBypass("probe"); },
         "No groom open to bypass probe"},
        {[&] { return window.parts().graphCommands.selectNode("probe"); },
         "No groom open: no node 'probe' to select"},
        {[&] { return window.parts().graphCommands.showSearch("noise"); },
         "No groom open: no Graph Editor to search"},
    };
    // A refusal goes to two places: the error stream gets it with the program's name in front and
    // a line end, and the window keeps the bare text.
    for (const auto& c : cases) {
        const auto [result, written] = hookWithStderr(c.hook);
        EXPECT_FALSE(result) << c.message;
        EXPECT_EQ(written, std::string("Velloran: ") + c.message + "\n");
        EXPECT_EQ(window.lastMessage(), c.message);
    }
    const auto [shown, written] = hookWithStderr([&] {
        window.setGraphVisible(true);
        // Showing the graph returns nothing, so its effect is made the result. The window is never
        // shown in this test, and a child of an unshown window is not visible in any case;
        // isHidden tells whether the view itself was hidden.
        return !window.views().graphView->isHidden();
    });
    EXPECT_FALSE(shown);
    EXPECT_EQ(written, "Velloran: No groom open: nothing to show in the graph\n");
    // Hiding must work without a groom too, and the menu entry has to end unticked along with the
    // view.
    window.setGraphVisible(false);
    EXPECT_TRUE(window.views().graphView->isHidden());
    EXPECT_FALSE(window.menuActions().graphAction->isChecked());
}

TEST(MainWindowGraphHooks, SetParamWritesTheValueAsOneStepOrSaysWhyNot) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // The number of undo steps is taken first: an accepted value must add exactly one, and the
    // refused ones none.
    const std::size_t steps = window.document()->undoSteps().size();

    auto [result, written] =
        hookWithStderr([&] { return window.parts().graphCommands.setParam("probe.level=0.7"); });
    EXPECT_TRUE(result);
    // Only the refresh's evaluation status.
    EXPECT_EQ(written.find("Cannot"), std::string::npos) << written;
    EXPECT_EQ(window.document()->paramValue("probe", "level"), 0.7);
    EXPECT_EQ(window.document()->undoSteps().size(), steps + 1);

    // The rows are an unknown node, a value of the wrong type and a text that names no node. In
    // "level=0.5" the only dot belongs to the value after the equals sign, so it does not separate
    // a node from a parameter.
    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {"Nope.x=1", "Cannot set Nope.x=1: no node 'Nope'"},
        {"probe.level=loud", "Cannot set probe.level=loud: probe.level takes a float"},
        {"level=0.5", "Expected node.param=value, got level=0.5"},
    };
    for (const auto& c : refused) {
        // The two names bound above are not const, so the tie can assign each new result to them.
        std::tie(result, written) =
            hookWithStderr([&] { return window.parts().graphCommands.setParam(c.text); });
        EXPECT_FALSE(result) << c.text;
        EXPECT_EQ(written, std::string("Velloran: ") + c.message + "\n");
    }
    // Checked after all three refusals: the value is still the accepted 0.7 and the undo steps
    // have not grown.
    EXPECT_EQ(window.document()->paramValue("probe", "level"), 0.7);
    EXPECT_EQ(window.document()->undoSteps().size(), steps + 1);
}

TEST(MainWindowGraphHooks, BypassingTwiceSucceedsTwiceAndAnUnknownNodeIsRefused) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    EXPECT_TRUE(window.parts().graphCommands.setBypass("probe"));
    // The hook sets the bypass and does not toggle it, so the second call succeeds as well and
    // leaves the node bypassed.
    EXPECT_TRUE(window.parts().graphCommands.setBypass("probe"));
    // The fallback is false, so a node without the entry would fail here; true can only come from
    // a stored value.
    EXPECT_TRUE(window.document()->node("probe")->value("bypass", false));
    const auto [result, written] =
        hookWithStderr([&] { return window.parts().graphCommands.setBypass("Nope"); });
    EXPECT_FALSE(result);
    EXPECT_EQ(written, "Velloran: Cannot bypass Nope: no node 'Nope'\n");
}

TEST(MainWindowGraphHooks, SelectingANodeShowsTheEditorAndMatchesTheNameExactly) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    ASSERT_TRUE(window.views().graphView->isHidden());
    // This name differs from the real one only by its capital letter. A failed match must also
    // leave the editor closed, so the visibility is checked on both sides of the call.
    EXPECT_FALSE(window.parts().graphCommands.selectNode("Length"));
    EXPECT_EQ(window.lastMessage(), "No node 'Length' in the graph");
    EXPECT_TRUE(window.views().graphView->isHidden());

    EXPECT_TRUE(window.parts().graphCommands.selectNode("length"));
    EXPECT_FALSE(window.views().graphView->isHidden());
    EXPECT_TRUE(window.menuActions().graphAction->isChecked());
    EXPECT_EQ(window.views().graphView->state().currentNode, "length");
    // The selection must be exactly this one node, and the editor must hold as many nodes as the
    // groom does.
    EXPECT_EQ(window.views().graphView->state().selection, std::vector<std::string>{"length"});
    EXPECT_EQ(window.views().graphView->state().nodes.size(), window.document()->nodes().size());

    window.setGraphVisible(false);
    EXPECT_TRUE(window.views().graphView->isHidden());
    EXPECT_FALSE(window.menuActions().graphAction->isChecked());
    // Hiding the editor empties its list of nodes, so code that reads them has to show the graph
    // first.
    EXPECT_TRUE(window.views().graphView->state().nodes.empty());
}

TEST(MainWindowGraphHooks, SearchOpensTheAddNodePopupWithTheText) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    EXPECT_TRUE(window.parts().graphCommands.showSearch("curl"));
    EXPECT_FALSE(window.views().graphView->isHidden());
    EXPECT_TRUE(window.views().graphView->isAddNodeOpen());
    // The field is searched for by its object name. A null would mean that the popup is not among
    // the window's children or that the name has changed.
    const auto* search = window.findChild<QLineEdit*>("addNodeSearch");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->text(), "curl");
}

// Tab in the graph editor, the text typed into the popup's search and Return.
void addNodeByKeys(MainWindow& window, const QString& text) {
    // A failed assertion in here leaves only this helper and not the test that called it, so
    // callers check the outcome themselves. The keys are sent straight to the widgets, and the
    // popup must have closed after Return.
    NodeGraphView& graph = *window.views().graphView;
    QTest::keyClick(&graph, Qt::Key_Tab);
    ASSERT_TRUE(graph.isAddNodeOpen());
    auto* search = window.findChild<QLineEdit*>("addNodeSearch");
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, text);
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_FALSE(graph.isAddNodeOpen());
}

TEST(MainWindowGraphEditor, ANodeAddedAfterTheSelectedOneIsUndoneByOneUndo) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // The new node is added relative to the selected one, so the selection has to be made before
    // the popup opens.
    ASSERT_TRUE(window.parts().graphCommands.selectNode("length"));
    // The whole groom is kept as text, so the comparison after the undo covers the connections and
    // everything else in it, not only the list of nodes.
    const std::string before = windowtest::groomText(window);
    addNodeByKeys(window, "twist");

    const GraphViewState& state = window.views().graphView->state();
    ASSERT_EQ(state.currentNode, "twist");
    // Starting the inner loop at i + 1 compares each pair once and no node with itself: four nodes
    // give six comparisons.
    for (std::size_t i = 0; i < state.nodes.size(); ++i)
        for (std::size_t j = i + 1; j < state.nodes.size(); ++j)
            EXPECT_FALSE(state.nodes[i].rect().intersects(state.nodes[j].rect()))
                << state.nodes[i].name << " and " << state.nodes[j].name;
    // Adding the node and linking it in must count as one step, because the single undo below has
    // to bring back the earlier text and leave nothing more to undo.
    ASSERT_EQ(window.document()->undoPosition(), 1u);
    EXPECT_EQ(window.menuActions().undoAction->text(), "Undo add twist");
    window.menuActions().undoAction->trigger();
    EXPECT_EQ(windowtest::groomText(window), before);
    EXPECT_FALSE(window.menuActions().undoAction->isEnabled());
}

// Where the popup and a bar meet, the popup is what the window shows, also once the overlay has
// been laid out again and has raised its timeline.
TEST(MainWindowGraphEditorShownGl, TheAddNodePopupDrawsAboveTheBars) {
    MainWindow window;
    window.views().viewport->renderer().setLookdev(false);
    window.resize(1280, 860);
    window.move(0, 0);
    window.setDocument(windowtest::fixtureGroom());
    window.show();
    // Positions on the screen are compared below, so the window has to be up before any are read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setGraphVisible(true);
    NodeGraphView& graph = *window.views().graphView;
    OverlayHost& overlay = *window.views().overlay;
    // The popup and the bars need not share a parent, so their rectangles are brought into screen
    // coordinates before they are compared.
    const auto globalRect = [](const QWidget& widget) {
        return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    };
    ASSERT_TRUE(overlay.brushBar()->isVisible());
    const QRect bar = globalRect(*overlay.brushBar());
    // Tab with the pointer over the bar opens the popup as low as the editor lets it.
    QCursor::setPos(bar.center());
    // Some platforms ignore a request to move the pointer. The popup would then open elsewhere and
    // might not meet the bar, so the test is skipped and not failed.
    if (QCursor::pos() != bar.center())
        GTEST_SKIP() << "the platform does not move the cursor";
    QTest::keyClick(&graph, Qt::Key_Tab);
    ASSERT_TRUE(graph.isAddNodeOpen());
    // This comes after the popup has opened, since it makes the overlay raise a bar that could end
    // up on top of it.
    overlay.setTimelineVisible(true);

    auto* popup = window.findChild<QWidget*>("addNodePopup");
    ASSERT_NE(popup, nullptr);
    const QRect popupRect = globalRect(*popup);
    // Without an overlap the loop below would have nothing to look at and would pass without
    // checking anything.
    ASSERT_TRUE(popupRect.intersects(bar));
    for (const QWidget* shownBar :
         std::initializer_list<const QWidget*>{overlay.brushBar(), overlay.timeline()}) {
        const QRect shared = popupRect & globalRect(*shownBar);
        // The timeline may lie clear of the popup, and then there is no shared area to check.
        if (shared.isEmpty())
            continue;
        // QRect counts its last pixel as inside, so both corners belong to the shared area: a
        // rectangle from 0 with a width of 10 ends at 9.
        for (const QPoint& point : {shared.topLeft(), shared.center(), shared.bottomRight()}) {
            // childAt gives the topmost visible child at a point in the window's own coordinates.
            // That may be a widget inside the popup, such as its search field, so descendants are
            // accepted too.
            const QWidget* shown = window.childAt(window.mapFromGlobal(point));
            EXPECT_TRUE(shown == popup || popup->isAncestorOf(shown))
                << (shown ? shown->metaObject()->className() : "nothing") << " at " << point.x()
                << ", " << point.y();
        }
    }
}

} // namespace
} // namespace velloran::app
