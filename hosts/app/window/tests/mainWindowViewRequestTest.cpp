// The view request of the next evaluation.
#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(MainWindowViewRequest, TheViewedNodeFallsBackToTheOutputOnceItIsGone) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // The signal is emitted by hand, as if the graph view had reported a choice. An empty viewNode
    // stands for the output.
    emit window.views().graphView->viewNodeChanged("length");
    EXPECT_EQ(window.viewRequest().viewNode, "length");
    ASSERT_EQ(window.document()->removeNode("length"), "");
    EXPECT_EQ(window.viewRequest().viewNode, "");
    // A name that was never in the document falls back in the same way as a removed one.
    emit window.views().graphView->viewNodeChanged("noSuchNode");
    EXPECT_EQ(window.viewRequest().viewNode, "");
}

} // namespace
} // namespace velloran::app
