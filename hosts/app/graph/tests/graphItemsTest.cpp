/*
 * Checks the pieces the node graph view is built from: node sizes and port places, the layout of
 * nodes without a position, backdrops and ports read from JSON, wire curves, hit tests and
 * selections. The first tests call free functions on hand-made items, without a document or a
 * view. The later ones take the view of the fixture groom and check what a reload makes of the
 * document's graph, and when selectionChanged is sent. The expected numbers hang together, such as
 * a node width of 160 and a column step of 230, so a changed size in the graph code means
 * reworking several tests.
 */
#include "graphFixtures.h"

#include "app/graph/NodeGraphView.h"
#include "app/ui/graphColors.h"

#include <QImage>
#include <QSignalSpy>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran::app {
namespace {

using graphtest::nodeItem;
using graphtest::stateOf;
using nlohmann::json;

// A NaN x marks a node as having no place yet, whatever its y. In the wire test the same value,
// passed as the floor, means that there is none.
constexpr double unplaced = std::numeric_limits<double>::quiet_NaN();

// A node is 44 high plus 18 for each port row, with at least one row counted, and the side with
// more ports decides: three inputs give 44 + 54 = 98, five outputs 44 + 90 = 134. Port centres
// start 45 below the top and are 18 apart, so input 2 is at 45 + 36 = 81.
TEST(graphItems, NodeSizeAndPortCentresFollowThePortRows) {
    const NodeItem node = nodeItem("n", {10, 20}, {"Strands", "Guides", "Mesh"}, {"Strands"});
    EXPECT_EQ(node.size, QSizeF(160, 98));
    EXPECT_EQ(inputPortPos(node, 0), QPointF(10, 20 + 45));
    EXPECT_EQ(inputPortPos(node, 2), QPointF(10, 20 + 81));
    EXPECT_EQ(outputPortPos(node, 0), QPointF(170, 20 + 45));
    EXPECT_EQ(bypassToggleRect(node), QRectF(144, 25, 18, 18));
    EXPECT_EQ(nodeSize(0, 0), QSizeF(160, 62));
    EXPECT_EQ(nodeSize(1, 0), QSizeF(160, 62));
    EXPECT_EQ(nodeSize(2, 5), QSizeF(160, 134));
}

// Places the named unplaced nodes with the connections and answers their positions in order.
std::vector<QPointF> placed(const std::vector<std::string>& names,
                            const std::vector<NodeConnection>& connections,
                            std::map<std::string, QPointF>& positions) {
    std::vector<NodeItem> nodes;
    for (const std::string& name : names)
        nodes.push_back(nodeItem(name, {unplaced, 0}, {"Strands"}, {"Strands"}));
    // The places go both into the nodes and into positions, which the caller can keep between
    // calls. The name index is made once the list is complete, so that the ends of the connections
    // can be found in it.
    layoutUnplaced(nodes, connections, nodeNameIndex(nodes), positions);
    std::vector<QPointF> result;
    for (const NodeItem& node : nodes)
        result.push_back(node.pos);
    return result;
}

// n0 -> n1 -> ... -> n8: two bands of the layout.
void nineInAChain(std::vector<std::string>& names, std::vector<NodeConnection>& links) {
    for (int i = 0; i < 9; ++i) {
        names.push_back("n" + std::to_string(i));
        // Each node hangs on the one before it, so the depth of node i is i.
        if (i > 0)
            links.push_back({names[std::size_t(i) - 1], "", names.back(), "in0"});
    }
}

TEST(graphItems, UnplacedNodesGoInColumnsByLongestPathSevenABand) {
    std::map<std::string, QPointF> positions;
    EXPECT_EQ(placed({"a", "b"}, {}, positions), (std::vector<QPointF>{{0, 0}, {0, 120}}));

    // Listed backwards, so the longest path needs more than one pass.
    const std::vector<NodeConnection> chain = {{"b", "", "c", "in0"}, {"a", "", "b", "in0"}};
    // positions still has b from the call before, at (0, 120), but the nodes come in unplaced and
    // are laid out afresh: b is now at depth 1 and goes to x = 230.
    EXPECT_EQ(placed({"a", "b", "c"}, chain, positions),
              (std::vector<QPointF>{{0, 0}, {230, 0}, {460, 0}}));

    std::vector<std::string> nine;
    std::vector<NodeConnection> links;
    nineInAChain(nine, links);
    const std::vector<QPointF> band = placed(nine, links, positions);
    // The column is the depth modulo 7: n6 is the last of the first band, n7 starts the second at
    // x = 0 and n8 follows at 230. The second band begins at 180, below the single row of the
    // first.
    EXPECT_EQ(band[6], QPointF(6 * 230, 0));
    EXPECT_EQ(band[7], QPointF(0, 180));
    EXPECT_EQ(band[8], QPointF(230, 180));
    EXPECT_EQ(positions.at("n8"), QPointF(230, 180));
}

// As the view meets a node inserted after a laid-out graph's eighth node: it goes to the second
// band, below the node laid out at its depth, not onto the first band's row.
TEST(graphItems, ANodeAddedToALaidOutGraphCoversNone) {
    std::vector<std::string> names;
    std::vector<NodeConnection> links;
    nineInAChain(names, links);
    std::map<std::string, QPointF> positions;
    placed(names, links, positions);
    std::vector<NodeItem> nodes;
    for (const std::string& name : names)
        nodes.push_back(nodeItem(name, positions.at(name), {"Strands"}, {"Strands"}));
    nodes.push_back(nodeItem("added", {unplaced, 0}, {"Strands"}, {"Strands"}));
    links.push_back({"n7", "", "added", "in0"});
    // The nine nodes come with their places and the new one without. It is one deeper than n7 and
    // so belongs in column 1 of the second band, where n8 already stands at (230, 180); one step
    // of 120 further down gives 300.
    layoutUnplaced(nodes, links, nodeNameIndex(nodes), positions);
    const NodeItem& added = nodes.back();
    EXPECT_EQ(added.pos, QPointF(230, 300));
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
        EXPECT_FALSE(QRectF(nodes[i].pos, nodes[i].size).intersects(QRectF(added.pos, added.size)))
            << nodes[i].name;
}

// A taken place moves down in steps of 120 until the rectangle, 160 by 62, meets no node; x is
// kept. From (0, 0) the tries at 120 and 240 meet the second and the tall node, 360 is still above
// the tall node's end at 374, and 480 is free. From (-100, 70) the tries are 190, 310 and 430.
// Touching edges do not count as meeting.
TEST(graphItems, ANewNodesPlaceGoesDownItsColumnPastEveryNodeItWouldMeet) {
    // A column at x = 0: rows at 0 and 120, a node of five rows (134 high) at 240, then room.
    const std::vector<NodeItem> nodes = {
        nodeItem("top", {0, 0}, {"Strands"}, {"Strands"}),
        nodeItem("second", {0, 120}, {"Strands"}, {"Strands"}),
        nodeItem("tall", {0, 240}, {"Strands", "Guides", "Mesh", "Field", "Mesh"}, {"Strands"}),
        nodeItem("unplaced", {unplaced, 600}, {"Strands"}, {"Strands"})};
    const QSizeF size = nodeSize(1, 1);
    const struct {
        QPointF wanted;
        QPointF place;
    } cases[] = {
        {{400, 0}, {400, 0}},     // beside the column
        {{160, 0}, {160, 0}},     // edge to edge with it
        {{0, 0}, {0, 480}},       // past two rows and the tall node
        {{80, 250}, {80, 490}},   // over the tall node
        {{0, 600}, {0, 600}},     // where only an unplaced node is
        {{-100, 70}, {-100, 430}} // across the column's left edge
    };
    for (const auto& c : cases) {
        EXPECT_EQ(freeNodePlace(nodes, c.wanted, size), c.place)
            << testing::PrintToString(c.wanted);
        const QRectF rect(freeNodePlace(nodes, c.wanted, size), size);
        // Leaves out the last node, which has no place and so nothing to overlap.
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
            EXPECT_FALSE(nodes[i].rect().intersects(rect)) << nodes[i].name;
    }
}

TEST(graphItems, PlacedNodesKeepTheirPlaceAndACycleEndsTheLayering) {
    std::vector<NodeItem> nodes = {nodeItem("fixed", {500, 500}, {"Strands"}, {"Strands"}),
                                   nodeItem("a", {unplaced, 0}, {"Strands"}, {"Strands"}),
                                   nodeItem("b", {unplaced, 0}, {"Strands"}, {"Strands"})};
    // a and b feed each other, so a longest path would have no end and the layering has to stop by
    // itself. The third link comes from a name that no node has and must be passed over.
    const std::vector<NodeConnection> loop = {
        {"a", "", "b", "in0"}, {"b", "", "a", "in0"}, {"gone", "", "a", "in0"}};
    std::map<std::string, QPointF> positions;
    layoutUnplaced(nodes, loop, nodeNameIndex(nodes), positions);
    EXPECT_EQ(nodes[0].pos, QPointF(500, 500));
    // A node that brings its own place is not entered in positions, which ends up with just a and
    // b.
    EXPECT_EQ(positions.count("fixed"), 0u);
    EXPECT_FALSE(std::isnan(nodes[1].pos.x()));
    EXPECT_FALSE(std::isnan(nodes[2].pos.x()));
    EXPECT_EQ(positions.size(), 2u);
}

TEST(graphItems, BackdropsReadWithTypedDefaultsAndClampedColours) {
    const QColor fallback(1, 2, 3);
    struct Case {
        json backdrop;
        QString title;
        QRectF rect;
        QColor color;
    };
    // A value of the wrong type gives way to its default, as with the title 7 and the null width,
    // and a size below 1 is raised to 1. Colour channels are cut to whole numbers and held in 0 to
    // 255, so 12.9 gives 12. One bad channel, or two channels in place of three, turns the whole
    // colour into the fallback. Booleans pass as 1 or 0 in the second and third channel, but a
    // leading one is refused.
    const Case cases[] = {
        {json::object(), "Backdrop", QRectF(0, 0, 200, 150), fallback},
        {{{"title", "Hair"}, {"x", 5}, {"y", -6.5}, {"w", 0}, {"h", 40}},
         "Hair",
         QRectF(5, -6.5, 1, 40),
         fallback},
        {{{"title", 7}, {"x", "5"}, {"w", nullptr}, {"h", -3}},
         "Backdrop",
         QRectF(0, 0, 200, 1),
         fallback},
        {{{"color", {300, -5, 12}}}, "Backdrop", QRectF(0, 0, 200, 150), QColor(255, 0, 12)},
        // Clamped as doubles: no int holds 1e30.
        {{{"color", {1e30, -5, 12}}}, "Backdrop", QRectF(0, 0, 200, 150), QColor(255, 0, 12)},
        {{{"color", {12.9, true, false}}}, "Backdrop", QRectF(0, 0, 200, 150), QColor(12, 1, 0)},
        {{{"color", {200, "x", 1}}}, "Backdrop", QRectF(0, 0, 200, 150), fallback},
        {{{"color", {200, 1, nullptr}}}, "Backdrop", QRectF(0, 0, 200, 150), fallback},
        {{{"color", {true, 1, 1}}}, "Backdrop", QRectF(0, 0, 200, 150), fallback},
        {{{"color", {1, 2}}}, "Backdrop", QRectF(0, 0, 200, 150), fallback},
        {{{"color", "#ff0000"}}, "Backdrop", QRectF(0, 0, 200, 150), fallback},
    };
    for (const Case& c : cases) {
        const std::vector<BackdropItem> read =
            readBackdrops(json{{"backdrops", {c.backdrop}}}, fallback);
        ASSERT_EQ(read.size(), 1u) << c.backdrop.dump();
        EXPECT_EQ(read[0].title, c.title) << c.backdrop.dump();
        EXPECT_EQ(read[0].rect, c.rect) << c.backdrop.dump();
        EXPECT_EQ(read[0].color, c.color) << c.backdrop.dump();
    }
    // Entries that are no objects are dropped, while an empty object still makes a backdrop of
    // defaults. The next two checks put the wrong container in place of the list and of the whole
    // graph.
    EXPECT_EQ(readBackdrops(json{{"backdrops", {1, "x", json::object()}}}, fallback).size(), 1u);
    EXPECT_TRUE(readBackdrops(json{{"backdrops", json::object()}}, fallback).empty());
    EXPECT_TRUE(readBackdrops(json::array(), fallback).empty());
}

TEST(graphItems, DescriptionPortsSkipEntriesThatAreNoObjects) {
    const json description = {
        {"inputs",
         {5, {{"name", "strands"}, {"type", "Strands"}, {"optional", true}}, "x", {{"name", 3}}}},
        {"outputs", {{{"name", "out"}, {"type", "Curves"}, {"optional", true}}, nullptr}}};
    // The last argument says whether the optional flag counts: the output below carries it too but
    // comes out as not optional. An object whose name is no string is kept as a port with an empty
    // name.
    const std::vector<PortItem> inputs = descriptionPorts(description, "inputs", true);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].name, "strands");
    EXPECT_EQ(inputs[0].type, "Strands");
    EXPECT_TRUE(inputs[0].optional);
    EXPECT_EQ(inputs[1].name, "");
    const std::vector<PortItem> outputs = descriptionPorts(description, "outputs", false);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_FALSE(outputs[0].optional);
    EXPECT_TRUE(descriptionPorts(json{{"inputs", "strands"}}, "inputs", true).empty());
}

TEST(graphItems, ForwardWiresAreOneCubicAndShortOnesLoopUnderTheLowerNode) {
    const QPainterPath forward = curvePath({0, 0}, {200, 50}, 100);
    // One cubic makes four path elements: the start, two handles and the end. The handles reach
    // half the horizontal distance, 100 of 200, at the height of their own end, so the wire leaves
    // and arrives level.
    ASSERT_EQ(forward.elementCount(), 4);
    EXPECT_EQ(QPointF(forward.elementAt(1)), QPointF(100, 0));
    EXPECT_EQ(QPointF(forward.elementAt(2)), QPointF(100, 50));
    // Close ends keep their handles 60 long.
    const QPainterPath close = curvePath({0, 0}, {40, 0}, 100);
    // Half of 40 would be 20, so the least length applies.
    EXPECT_EQ(QPointF(close.elementAt(1)), QPointF(60, 0));

    // The input lies 10 right of the output: a loop 24 below the lower node.
    const GraphViewState state = stateOf(
        {nodeItem("a", {0, 0}, {}, {"Strands"}), nodeItem("b", {170, 100}, {"Strands"}, {})},
        {{0, 0, 1, 0}});
    const QPainterPath loop = state.wires[0].path;
    // The bottom of b is at 100 + 62 = 162, lower than that of a at 62, and the loop passes 24
    // under it, at 186.
    EXPECT_DOUBLE_EQ(loop.boundingRect().bottom(), 162 + 24);
    EXPECT_EQ(loop.pointAtPercent(0), QPointF(160, 45));
    EXPECT_EQ(loop.pointAtPercent(1), QPointF(170, 145));
    // The loop swings out beyond the input's x before it comes back, so the input is still reached
    // from its left.
    EXPECT_GT(loop.boundingRect().right(), 170.0);
    // Without a floor the loop runs 60 under the lower end.
    EXPECT_DOUBLE_EQ(curvePath({100, 0}, {0, 30}, unplaced).boundingRect().bottom(), 90);
}

TEST(graphItems, HitTestsFindPortsNodesWiresBackdropsAndToggles) {
    // b covers the right part of a and comes later in the list, so it lies on top. The wire from a
    // to c has both ends at y = 45 and is a straight line, which makes the offsets in the wire
    // checks true distances.
    const GraphViewState state = stateOf({nodeItem("a", {0, 0}, {"Strands"}, {"Strands"}),
                                          nodeItem("b", {100, 20}, {"Strands"}, {}),
                                          nodeItem("c", {400, 0}, {"Strands"}, {})},
                                         {{0, 0, 2, 0}});
    // a's input sits at (0, 45).
    const std::optional<PortHit> at11 = portAt(state.nodes, {0, 56});
    // A port is hit up to 11 from its centre, the limit included: 56 is 11 below 45, while 56.5 is
    // too far.
    ASSERT_TRUE(at11);
    EXPECT_EQ(at11->node, 0);
    EXPECT_FALSE(at11->output);
    EXPECT_FALSE(portAt(state.nodes, {0, 56.5}));
    // a's output at (160, 45) is found before b's input at (100, 65), and b lies over a.
    const std::optional<PortHit> output = portAt(state.nodes, {158, 45});
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->output);
    EXPECT_EQ(nodeAt(state.nodes, {120, 40}), 1);
    EXPECT_EQ(nodeAt(state.nodes, {50, 10}), 0);
    EXPECT_EQ(nodeAt(state.nodes, {300, 10}), -1);
    EXPECT_EQ(bypassToggleAt(state.nodes, {140, 10}), 0);
    EXPECT_EQ(bypassToggleAt(state.nodes, {50, 10}), -1);

    // The middle of the wire is (280, 45): 4 below it is a hit, 7 is a miss.
    EXPECT_EQ(wireAt(state.wires, state.wires[0].path.pointAtPercent(0.5) + QPointF(0, 4)), 0);
    EXPECT_EQ(wireAt(state.wires, state.wires[0].path.pointAtPercent(0.5) + QPointF(0, 7)), -1);

    const std::vector<BackdropItem> backdrops = {{"low", QRectF(0, 0, 300, 200), Qt::red},
                                                 {"high", QRectF(100, 0, 300, 200), Qt::red}};
    // The title bars of both backdrops cover this point, and the later one in the list wins.
    EXPECT_EQ(backdropAt(backdrops, {150, 10}).index, 1);
    EXPECT_FALSE(backdropAt(backdrops, {150, 10}).onGrip);
    EXPECT_EQ(backdropAt(backdrops, {50, 27}).index, 0);
    EXPECT_EQ(backdropAt(backdrops, {50, 100}).index, -1); // the body is no hit zone
    // The point also lies in the body of high, which is on top, but a body takes no hits, so the
    // grip of low is reached.
    const BackdropHit grip = backdropAt(backdrops, {295, 195});
    EXPECT_EQ(grip.index, 0);
    EXPECT_TRUE(grip.onGrip);
}

TEST(graphItems, SelectionsKeepExistingNamesOnceAndBandsKeepTheCurrentNodeLast) {
    const GraphViewState state =
        stateOf({nodeItem("a", {0, 0}, {}, {}), nodeItem("b", {200, 0}, {}, {}),
                 nodeItem("c", {400, 0}, {}, {})});
    // Names without a node fall out, and c, given twice, keeps its first place.
    EXPECT_EQ(existingSelection({"c", "x", "a", "c", ""}, state.nodeIndexByName),
              (std::vector<std::string>{"c", "a"}));
    // From right to left over a and b; b is current and stays last.
    EXPECT_EQ(bandSelection(state.nodes, QRectF(QPointF(300, 50), QPointF(10, 10)), {"b"}, "b"),
              (std::vector<std::string>{"a", "b"}));
    // The band fits in the gap between a, which ends at 160, and b, which starts at 200. b is
    // current but not in the selection passed in, so it is not added.
    EXPECT_EQ(bandSelection(state.nodes, QRectF(170, 0, 20, 20), {}, "b"),
              std::vector<std::string>{});
    // The names passed in come first, then the others met, in node order. c is met as well but not
    // repeated.
    EXPECT_EQ(bandSelection(state.nodes, QRectF(0, 0, 500, 10), {"c"}, ""),
              (std::vector<std::string>{"c", "a", "b"}));
}

class GraphItemsView : public graphtest::FixtureViewTest {};

TEST_F(GraphItemsView, TheFixtureGroomBecomesItemsWithPortsLabelsAndWires) {
    const GraphViewState& state = view.state();
    ASSERT_EQ(state.nodes.size(), 9u);
    const NodeItem& interpolate = state.nodes[std::size_t(state.nodeIndex("interpolate"))];
    EXPECT_EQ(interpolate.inputs.size(), 3u);
    EXPECT_EQ(interpolate.size, QSizeF(160, 98));
    EXPECT_EQ(state.nodes[std::size_t(state.nodeIndex("output"))].category, "output");
    const NodeItem& group = state.nodes[std::size_t(state.nodeIndex("group"))];
    EXPECT_EQ(group.label, "Soft Group");
    EXPECT_FALSE(group.updateAvailable);
    EXPECT_EQ(state.nodes[std::size_t(state.nodeIndex("script"))].label, "My Script");
    EXPECT_EQ(state.nodes[std::size_t(state.nodeIndex("scalp"))].label, "");
    // The document keeps its nodes by name; laid out by depth: the sources field, guides and
    // scalp in the first column, interpolate two columns on.
    EXPECT_EQ(state.nodes[std::size_t(state.nodeIndex("scalp"))].pos, QPointF(0, 240));
    // Depth 2 at 230 a column.
    EXPECT_EQ(interpolate.pos.x(), 460);
    EXPECT_EQ(state.wires.size(), 8u);
    ASSERT_EQ(view.backdropCount(), 1);
    EXPECT_EQ(view.backdropTitle(0), "Roots");
    EXPECT_EQ(view.backdropColor(0), QColor(90, 160, 140));
    // An index outside the list is answered with an empty title, an invalid colour or a null
    // rectangle.
    EXPECT_EQ(view.backdropTitle(1), "");
    EXPECT_FALSE(view.backdropColor(-1).isValid());
    EXPECT_TRUE(view.backdropRect(3).isNull());
}

TEST_F(GraphItemsView, AMalformedGraphRebuildsWithoutThrowing) {
    // Written straight into the JSON, so the view meets it at the reload. The 4 is no backdrop and
    // is dropped; the other entry has a bad colour channel and gets the fallback, a lighter shade
    // of the node body.
    document->graphJson["backdrops"] = {{{"title", "Odd"}, {"color", {200, "x", 1}}}, 4};
    document->graphJson["nodes"].push_back({{"name", "stray"}, {"type", "NoSuchType"}});
    document->graphJson["connections"].push_back(
        {{"from", "stray"}, {"to", "length"}, {"input", "strands"}});
    document->graphJson["connections"].push_back(
        {{"from", "scalp"}, {"to", "length"}, {"input", "nothing"}});
    ASSERT_NO_THROW(view.reload());
    ASSERT_EQ(view.backdropCount(), 1);
    EXPECT_EQ(view.backdropColor(0), theme::nodeBody().lighter(140));
    const GraphViewState& state = view.state();
    const NodeItem& stray = state.nodes[std::size_t(state.nodeIndex("stray"))];
    EXPECT_TRUE(stray.inputs.empty());
    EXPECT_EQ(stray.size, QSizeF(160, 62));
    // The stray node has no output: its wire starts at output 0 all the same, and paints in the
    // colour of no type; the one into no input is left out.
    EXPECT_EQ(state.wires.size(), 9u);
    // Rendering into an image runs the paint code without showing the view. The picture is not
    // checked: the test is that the odd node and its wire can be painted at all.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
}

TEST_F(GraphItemsView, AnEditThatRemovesTheCurrentNodeMakesTheLastSelectedOneCurrent) {
    view.setSelection({"scatter", "length", "interpolate"});
    ASSERT_EQ(view.state().currentNode, "interpolate");
    // Made after the first selection, so the spy counts just what the reloads send.
    QSignalSpy changed(&view, &NodeGraphView::selectionChanged);
    ASSERT_EQ(document->removeNodes({"interpolate"}), "");
    // The names that are left keep their order, and one signal carries the new current node, the
    // last of them. When none is left, the second reload sends an empty name.
    view.reload();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<std::string>(), "length");
    EXPECT_EQ(view.state().selection, (std::vector<std::string>{"scatter", "length"}));

    ASSERT_EQ(document->removeNodes({"scatter", "length"}), "");
    view.reload();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[1][0].value<std::string>(), "");
    EXPECT_TRUE(view.state().selection.empty());
}

TEST_F(GraphItemsView, SelectingCountsOnlyNodesAndClearsWireAndBackdrop) {
    QSignalSpy changed(&view, &NodeGraphView::selectionChanged);
    view.selectBackdrop(0);
    EXPECT_EQ(view.state().selectedBackdrop, 0);
    // The unknown name and the repeat are dropped. guides keeps its first place, so scalp is last
    // and becomes current.
    view.setSelection({"nobody", "guides", "scalp", "guides"});
    EXPECT_EQ(view.state().selection, (std::vector<std::string>{"guides", "scalp"}));
    EXPECT_EQ(view.state().selectedBackdrop, -1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<std::string>(), "scalp");
    // The same selection again sends no signal.
    view.setSelection({"guides", "scalp"});
    EXPECT_EQ(changed.count(), 1);
    // The groom has one backdrop, so 5 is out of range and selects none, yet the current node is
    // cleared all the same.
    view.selectBackdrop(5);
    EXPECT_EQ(view.state().selectedBackdrop, -1);
    EXPECT_EQ(view.state().currentNode, "");

    // A band over the scalp and guides columns' first rows, in view pixels.
    const QRectF scalp = view.nodeViewRect("scalp");
    // Starts 5 pixels outside the node's corner and is 20 wide and high, enough to meet scalp but
    // not its neighbours.
    view.selectInBand(QRectF(scalp.topLeft() - QPointF(5, 5), QSizeF(20, 20)), false);
    EXPECT_EQ(view.state().selection, std::vector<std::string>{"scalp"});
    EXPECT_EQ(view.state().currentNode, "scalp");
}

} // namespace
} // namespace velloran::app
