#include "graphFixtures.h"

#include "app/graph/connectionRules.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using graphtest::nodeItem;
using graphtest::stateOf;

// T takes a Field at "d" and a Strands at "s"; S gives Strands, V a Value, C Curves, H a type
// no port has ("Hair"); A, B and C2 are a Strands chain A -> B -> C2, B with a second input.
GraphViewState rulesFixture() {
    return stateOf({nodeItem("T", {0, 0}, {"Field", "Strands"}, {"Strands"}),
                    nodeItem("S", {0, 100}, {}, {"Strands"}),
                    nodeItem("V", {0, 200}, {}, {"Value"}),
                    nodeItem("C", {0, 300}, {"Strands"}, {"Curves"}),
                    nodeItem("H", {0, 400}, {"Hair"}, {"Hair"}),
                    nodeItem("A", {300, 0}, {"Strands"}, {"Strands"}),
                    nodeItem("B", {300, 100}, {"Strands", "Strands"}, {"Strands"}),
                    nodeItem("C2", {300, 200}, {"Strands"}, {"Strands"})},
                   {{5, 0, 6, 0}, {6, 0, 7, 0}, {4, 0, 5, 0}});
}

// Each node's name gives its index in the fixture.
int at(const GraphViewState& state, const char* name) { return state.nodeIndex(name); }

TEST(connectionRules, SelfThenTypesThenLoopsWithTheirSentences) {
    const GraphViewState state = rulesFixture();
    struct Case {
        const char* from;
        int output;
        const char* to;
        int input;
        QString problem;
    };
    const Case cases[] = {
        // Whatever the types, a node never feeds itself.
        {"T", 0, "T", 0, "A node can't feed itself"},
        {"S", 0, "T", 0, "T.in0 takes field, S gives strands"},
        {"V", 0, "T", 0, ""},
        {"C", 0, "T", 1, ""},
        {"S", 0, "C", 0, ""},
        {"C2", 0, "A", 0, "That would make a loop: A feeds C2 already"},
        // A feeds B already, but a second wire from A into B makes no loop.
        {"A", 0, "B", 1, ""},
        // "Hair" is no port type: the type test is skipped, the loop test still runs.
        {"H", 0, "T", 0, ""},
        {"A", 0, "H", 0, "That would make a loop: H feeds A already"},
        // Indices that name no port have nothing to object to.
        {"S", 1, "T", 0, ""},
        {"S", 0, "T", 2, ""},
        {"S", -1, "T", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(connectionProblem(state.nodes, state.downstream, at(state, c.from), c.output,
                                    at(state, c.to), c.input),
                  c.problem)
            << c.from << "." << c.output << " -> " << c.to << "." << c.input;
    EXPECT_EQ(connectionProblem(state.nodes, state.downstream, -1, 0, 0, 0), "");
    EXPECT_EQ(connectionProblem(state.nodes, state.downstream, 0, 0, 99, 0), "");
}

TEST(connectionRules, TheLoopWalkFollowsEveryBranchOnce) {
    // A diamond D0 -> D1, D0 -> D2, D1 -> D3, D2 -> D3 with the tail D3 -> D4: D4 into D0 loops
    // through either branch; D4 into D1 loops too; D2 into D1 does not.
    std::vector<NodeItem> nodes;
    for (int i = 0; i < 5; ++i)
        nodes.push_back(
            nodeItem("D" + std::to_string(i), {230.0 * i, 0}, {"Strands", "Strands"}, {"Strands"}));
    const GraphViewState state = stateOf(
        std::move(nodes), {{0, 0, 1, 0}, {0, 0, 2, 0}, {1, 0, 3, 0}, {2, 0, 3, 1}, {3, 0, 4, 0}});
    EXPECT_EQ(connectionProblem(state.nodes, state.downstream, 4, 0, 0, 0),
              "That would make a loop: D0 feeds D4 already");
    EXPECT_EQ(connectionProblem(state.nodes, state.downstream, 4, 0, 1, 1),
              "That would make a loop: D1 feeds D4 already");
    EXPECT_EQ(connectionProblem(state.nodes, state.downstream, 2, 0, 1, 1), "");
}

TEST(connectionRules, DownstreamIndexKeepsWireOrderPerSource) {
    const GraphViewState state = rulesFixture();
    const DownstreamIndex& index = state.downstream;
    ASSERT_EQ(index.offsets.size(), state.nodes.size() + 1);
    const auto fedBy = [&](int node) {
        return std::vector<int32_t>(index.targets.begin() + index.offsets[std::size_t(node)],
                                    index.targets.begin() + index.offsets[std::size_t(node) + 1]);
    };
    EXPECT_EQ(fedBy(5), std::vector<int32_t>{6});
    EXPECT_EQ(fedBy(6), std::vector<int32_t>{7});
    EXPECT_EQ(fedBy(4), std::vector<int32_t>{5});
    EXPECT_TRUE(fedBy(0).empty());
}

} // namespace
} // namespace velloran::app
