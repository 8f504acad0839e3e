/*
 * Runs the graph view's editing commands by direct call and checks what they leave behind. The
 * fixture turns the view's edited and message signals into one list of strings, so a single
 * comparison covers what was announced, how often and in what order. Tests clear that list between
 * steps, then look at the view's state and the document to see that a refused command changed
 * nothing it shouldn't.
 */
#include "graphFixtures.h"

#include "app/graph/NodeGraphView.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using Log = std::vector<std::string>;

class GraphCommandsTest : public graphtest::FixtureViewTest {
protected:
    GraphCommandsTest() {
        QObject::connect(&view, &NodeGraphView::edited, [this] { log.push_back("edited"); });
        QObject::connect(&view, &NodeGraphView::message, [this](const QString& text) {
            log.push_back("message " + text.toStdString());
        });
    }

    // Looks the name up again on each call, so an expectation reads the state after the last
    // command. An unknown name gives index -1, which becomes a huge unsigned value, and at()
    // throws.
    const NodeItem& item(const std::string& name) const {
        return view.state().nodes.at(std::size_t(view.state().nodeIndex(name)));
    }

    std::vector<std::string> log;
};

TEST_F(GraphCommandsTest, NodeCommandsEditTheDocumentAndReload) {
    view.setNodeBypass("length", true);
    EXPECT_TRUE(item("length").bypass);
    view.setNodeEvaluation("length", "renderOnly");
    EXPECT_EQ(item("length").evaluation, "renderOnly");
    EXPECT_EQ(log, (Log{"edited", "edited"}));

    log.clear();
    view.setNodeBypass("ghost", true);
    EXPECT_EQ(log, Log{"message no node 'ghost'"});
    log.clear();
    // A refused value must leave the earlier "renderOnly" in place. Only the start of the message
    // is compared, so its wording can change freely.
    view.setNodeEvaluation("length", "sometimes");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("message ", 0), 0u);
    EXPECT_EQ(item("length").evaluation, "renderOnly");

    log.clear();
    view.setOutputToCurrent(); // no current node
    EXPECT_TRUE(log.empty());
    view.selectNode("script");
    view.setOutputToCurrent();
    EXPECT_EQ(log, Log{"edited"});
    EXPECT_EQ(document->graphJson["output"], "script");
}

// Backdrop edits show up in the view at once but send no edited signal, unlike the node commands.
TEST_F(GraphCommandsTest, BackdropColourAndRemovalReloadWithoutEdited) {
    view.setBackdropColorAt(0, QColor(1, 2, 3));
    EXPECT_EQ(view.backdropColor(0), QColor(1, 2, 3));
    EXPECT_TRUE(log.empty());
    view.setBackdropColorAt(5, QColor(1, 2, 3));
    EXPECT_EQ(log, Log{"message no backdrop 5"});

    log.clear();
    view.selectBackdrop(0);
    // The fixture has one backdrop, so 4 is refused, yet the selection of backdrop 0 is still
    // dropped.
    view.deleteBackdropAt(4);
    EXPECT_EQ(log, Log{"message no backdrop 4"});
    EXPECT_EQ(view.state().selectedBackdrop, -1);
    EXPECT_EQ(view.backdropCount(), 1);
    log.clear();
    view.selectBackdrop(0);
    view.deleteBackdropAt(0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(view.backdropCount(), 0);
    EXPECT_EQ(view.state().selectedBackdrop, -1);
}

TEST_F(GraphCommandsTest, TidyLayoutFramesTheWholeGraphAgain) {
    const double zoom = view.state().zoom;
    const QPointF pan = view.state().pan;
    view.selectNode("script");
    view.frameSelected();
    // Without this the last two checks would prove nothing, since a view that never moved would
    // also match the saved pan.
    ASSERT_NE(view.state().pan, pan);
    document->setNodePosition("script", 5000, 5000);
    view.tidyLayout();
    EXPECT_EQ(log, Log{"edited"});
    // False means the document holds no stored place for the node any more, so the 5000, 5000 is
    // gone and the automatic layout decides again.
    EXPECT_FALSE(document->nodePosition("script", nullptr, nullptr));
    EXPECT_TRUE(view.state().framed);
    EXPECT_DOUBLE_EQ(view.state().zoom, zoom);
    EXPECT_EQ(view.state().pan, pan);
}

TEST_F(GraphCommandsTest, ALibraryUpdateTakesTheNewerCopyOnce) {
    nlohmann::json newer = nlohmann::json::parse(graphtest::fixtureGraphText());
    nlohmann::json definition;
    // Digs the group's own definition out of the fixture graph, so the library copy has the same
    // id and differs only in its version, 2 against 1.
    for (const nlohmann::json& node : newer["nodes"])
        if (node["name"] == "group")
            definition = node["params"]["definition"];
    definition["version"] = 2;
    nodes.write("soft_group.vlnode", definition.dump());
    view.reload();
    EXPECT_TRUE(item("group").updateAvailable);

    view.updateFromLibrary("group");
    EXPECT_EQ(log, Log{"edited"});
    EXPECT_FALSE(item("group").updateAvailable);
    log.clear();
    view.updateFromLibrary("group");
    EXPECT_EQ(log, Log{"message group has the library's copy already"});
}

} // namespace
} // namespace velloran::app
