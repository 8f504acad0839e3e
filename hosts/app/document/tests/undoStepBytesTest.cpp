/*
 * Checks the undo step estimate by bounds instead of exact sizes, since the heap use of JSON and
 * strings depends on the library. Only a default-made step has an exact expected value, the record
 * itself; the others must reach at least the payload put into them.
 */
#include "app/document/undoStepBytes.h"

#include "app/document/UndoStep.h"
#include "brush/StrokeEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velloran::app {
namespace {

// A graph of `nodes` named nodes, each with a parameter object.
nlohmann::json graphOf(int nodes) {
    nlohmann::json graph = {{"nodes", nlohmann::json::array()}};
    for (int i = 0; i < nodes; ++i)
        graph["nodes"].push_back({{"name", "a node named " + std::to_string(i)},
                                  {"type", "Clump"},
                                  {"params", {{"strength", 0.5}, {"count", 300}}}});
    return graph;
}

TEST(UndoStepBytes, CountsTheGraphsTextsAndStrokeAStepHolds) {
    const UndoStep empty;
    EXPECT_EQ(undoStepBytes(empty), sizeof(UndoStep));

    for (const int nodes : {1, 10, 1000}) {
        SCOPED_TRACE(nodes);
        UndoStep graph;
        graph.graph = true;
        graph.graphBefore = graphOf(nodes);
        graph.graphAfter = graphOf(nodes + 1);
        // The tree takes more than its compact text.
        EXPECT_GT(undoStepBytes(graph), sizeof(UndoStep) + graph.graphBefore.dump().size() +
                                            graph.graphAfter.dump().size());
        // Shares graphBefore with the larger step and has one node fewer in graphAfter, so the
        // estimate must notice a single node even beside 1000 others.
        UndoStep smaller = graph;
        smaller.graphAfter = graphOf(nodes);
        EXPECT_LT(undoStepBytes(smaller), undoStepBytes(graph));
    }

    UndoStep stroke;
    auto edit = std::make_shared<StrokeEdit>();
    // The two texts hold 100000 + 50000 = 150000 bytes; the label below adds 1000 more.
    edit->section(StrokeSection::guideData) = {true, std::string(100000, 'a'), true,
                                               std::string(50000, 'b')};
    stroke.stroke = edit;
    EXPECT_GE(undoStepBytes(stroke), sizeof(UndoStep) + 150000);
    stroke.label = std::string(1000, 'l');
    EXPECT_GE(undoStepBytes(stroke), sizeof(UndoStep) + 151000);
}

} // namespace
} // namespace velloran::app
