/*
 * Builds a small evaluated GraphDocument, then copies and moves it to check that names, output,
 * layout and held results come along.
 */
#include "graph/GraphDocument.h"

#include "GraphTestOperators.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(GraphDocument, NamesOutputAndLayoutSurviveACopy) {
    graphtest::registerTestTypes();
    GraphDocument document;
    EXPECT_EQ(document.output, 0u);
    const uint32_t source = document.graph.addNode("Source");
    const uint32_t offset = document.graph.addNode("Offset");
    const uint32_t unnamed = document.graph.addNode("Offset");
    document.graph.connect(source, offset, 0);
    document.graph.setNodeName(source, "roots");
    document.graph.setNodeName(offset, "move");
    // Setting names on the graph does not stand in for this map, which the document's own lookups
    // are checked against below.
    document.nodeIds = {{"move", offset}, {"roots", source}};
    document.output = offset;
    document.positions["move"] = {10.0, -4.5};
    document.backdrops = R"([{"title":"hair"}])";
    // Evaluated before copying, so there is a held result whose stamp the copy can be compared
    // with. The copy keeps that stamp but counts its evaluations from zero.
    document.graph.evaluate(offset, EvalContext{});

    const GraphDocument copy = document.copy();
    EXPECT_EQ(copy.nodeIds, document.nodeIds);
    EXPECT_EQ(copy.output, offset);
    EXPECT_EQ(copy.positions.at("move").y, -4.5);
    EXPECT_EQ(copy.backdrops, document.backdrops);
    EXPECT_EQ(copy.graph.nodeIds(), document.graph.nodeIds());
    EXPECT_EQ(copy.graph.nodeEvaluations, 0u);
    EXPECT_EQ(copy.graph.lastResultInfo(offset), document.graph.lastResultInfo(offset));

    EXPECT_EQ(copy.nodeId("roots"), source);
    EXPECT_EQ(copy.nodeName(source), "roots");
    EXPECT_EQ(copy.nodeName(unnamed), "");
    EXPECT_EQ(copy.nodeName(0), "");
    // An unnamed node reads as "", but the reverse lookup of "" must fail and not pick that node.
    EXPECT_EQ(graphtest::thrownMessage([&] { copy.nodeId(""); }), "unknown node ''");

    GraphDocument moved(std::move(document));
    EXPECT_EQ(moved.output, offset);
    EXPECT_EQ(moved.graph.nodeIds().size(), 3u);
}

} // namespace
} // namespace velloran
