/*
 * Checks what the strands of a node need from the timeline: whether anything upstream reads the
 * time, how many earlier scalp frames are wanted, and which further frames a loop adds. Small fake
 * operators are chained into a new graph for each case, and the queries are then asked about one
 * node of it. The last test checks wrapToLoop on its own, the arithmetic that the expected loop
 * frames follow.
 */
#include "graph/graphTimeQueries.h"

#include "TestOperator.h"
#include "graph/EvalContext.h"
#include "graph/Graph.h"
#include "graph/wrapToLoop.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velloran {
namespace {

using testkit::TestOperator;

const Port strandsIn{"in", PortType::Strands, false, {}};

// Passes input 0 through; input 1 is never active.
class SwitchOp : public TestOperator {
public:
    // The second port lets a test connect a node to an input that the operator reports as
    // inactive.
    SwitchOp() : TestOperator("Switch", {strandsIn, Port{"other", PortType::Strands, false, {}}}) {}
    bool inputActive(std::size_t input) const override { return input == 0; }
};

// Its key follows the evaluation time.
class ClockOp : public TestOperator {
public:
    ClockOp() : TestOperator("Clock") {}
    uint64_t contextHash(const EvalContext& context) const override {
        // Mixing in the time gives the node another key when only the time changes, which marks it
        // as reading the time.
        return hashCombine(uint64_t{1}, context.time);
    }
};

// A compound holding one inner node of the given type.
class CompoundOp : public TestOperator {
public:
    explicit CompoundOp(std::string innerType)
        : TestOperator("Compound"), inner_(std::move(innerType)) {}
    bool forEachInnerActive(const std::string& prefix,
                            const UpstreamVisitor& visit) const override {
        // The visitor's answer is handed back unchanged, so whatever it decides about going on
        // reaches the caller of the walk.
        return visit(prefix + "inner", inner_);
    }

private:
    // Held by value, so the reference given to the visitor stays valid as long as the compound
    // does.
    TestOperator inner_;
};

// Settings of one jiggle node. The tables fill it by position, so the order of the fields matters:
// {4, true, 10, 20} is a history of 4 with a loop from 10 to 20, and {5} sets the history alone
// and leaves the loop off.
struct Jiggle {
    long long history = 0;
    bool loop = false;
    long long loopStart = 0;
    long long loopEnd = 0;
};

uint32_t addJiggle(Graph& graph, const Jiggle& j) {
    const uint32_t id = graph.addNode(std::make_unique<TestOperator>("Jiggle"));
    ParamSet& params = graph.nodeOperator(id).params();
    params.set("history", j.history);
    params.set("loop", j.loop);
    params.set("loopStart", j.loopStart);
    params.set("loopEnd", j.loopEnd);
    return id;
}

uint32_t addSource(Graph& graph) {
    // The empty port list makes a node without inputs, fit to start a chain.
    return graph.addNode(std::make_unique<TestOperator>("Source", std::vector<Port>{}));
}

// source -> each node in turn; returns the last.
uint32_t chain(Graph& graph, const std::vector<uint32_t>& ids) {
    // Starts at 1 because each step connects a node to the one before it. A single id makes no
    // connection and is returned as it is; an empty list is not allowed, since back() needs an
    // element.
    for (std::size_t i = 1; i < ids.size(); ++i)
        graph.connect(ids[i - 1], ids[i], 0);
    return ids.back();
}

struct Case {
    const char* what;
    std::function<uint32_t(Graph&)> build; // returns the node asked about
    bool readsTime;
    int historyFrames;
};

TEST(graphTimeQueries, TimeAndHistoryOfTheUpstreamNodes) {
    // Reading the time and wanting history are separate answers. A jiggle that is bypassed, or
    // that sits on an inactive input, still makes the graph read the time but asks for no frames.
    // Histories along a chain are not added up: 3 and 8 give 8. A negative history counts as 0.
    const Case cases[] = {
        {"unknown id", [](Graph& g) { return chain(g, {addSource(g)}) + 99; }, false, 0},
        {"no time",
         [](Graph& g) {
             return chain(g, {addSource(g), g.addNode(std::make_unique<TestOperator>())});
         },
         false, 0},
        {"a clock upstream",
         [](Graph& g) {
             return chain(g, {addSource(g), g.addNode(std::make_unique<ClockOp>()),
                              g.addNode(std::make_unique<TestOperator>())});
         },
         true, 0},
        {"simulate",
         [](Graph& g) {
             return chain(g, {addSource(g), g.addNode(std::make_unique<TestOperator>("Simulate"))});
         },
         true, 0},
        {"a jiggle inside a compound",
         [](Graph& g) {
             return chain(g, {addSource(g), g.addNode(std::make_unique<CompoundOp>("Jiggle"))});
         },
         true, 0},
        {"a bypassed jiggle",
         [](Graph& g) {
             const uint32_t j = addJiggle(g, {5});
             g.setBypass(j, true);
             return chain(g, {addSource(g), j, g.addNode(std::make_unique<TestOperator>())});
         },
         true, 0},
        {"a jiggle on an unselected input",
         [](Graph& g) {
             const uint32_t sw = g.addNode(std::make_unique<SwitchOp>());
             g.connect(addSource(g), sw, 0);
             g.connect(chain(g, {addSource(g), addJiggle(g, {6})}), sw, 1);
             return sw;
         },
         true, 0},
        {"histories 3 and 8",
         [](Graph& g) {
             return chain(g, {addSource(g), addJiggle(g, {3}), addJiggle(g, {8})});
         },
         true, 8},
        {"a negative history",
         [](Graph& g) {
             return chain(g, {addSource(g), addJiggle(g, {-4})});
         },
         true, 0},
    };
    for (const Case& c : cases) {
        Graph graph;
        const uint32_t id = c.build(graph);
        EXPECT_EQ(graphReadsTime(graph, id), c.readsTime) << c.what;
        EXPECT_EQ(scalpHistoryFrames(graph, id), c.historyFrames) << c.what;
        // Without any plain history there is nothing to wrap, so the loop frames must be empty
        // too.
        if (c.historyFrames == 0) {
            EXPECT_TRUE(scalpHistoryLoopFrames(graph, id, 12.0).empty()) << c.what;
        }
    }
}

TEST(graphTimeQueries, LoopFramesBeyondThePlainHistory) {
    // A history of 4 at time 12 covers frames 11, 10, 9 and 8. With a loop from 10 to 20, frames 9
    // and 8 lie before its start and move on by its length of 10, to 19 and 18, listed in rising
    // order. Frames that the plain history already holds are left out: a history of 5 with a loop
    // from 10 to 12 wraps 9, 8 and 7 to 11, 10 and 11, which adds nothing.
    const struct {
        const char* what;
        std::vector<Jiggle> jiggles;
        double time;
        std::vector<double> expected;
    } cases[] = {
        {"wrapped into the loop", {{4, true, 10, 20}}, 12.0, {18.0, 19.0}},
        {"two equal loops appear once", {{4, true, 10, 20}, {4, true, 10, 20}}, 12.0, {18.0, 19.0}},
        {"loop off", {{4, false, 10, 20}}, 12.0, {}},
        {"empty loop", {{4, true, 20, 20}}, 12.0, {}},
        {"before the loop", {{4, true, 10, 20}}, 9.0, {}},
        {"inside the loop", {{4, true, 10, 20}}, 16.0, {}},
        {"between frames", {{4, true, 10, 20}}, 12.5, {18.5, 19.5}},
        {"a short loop repeats plain frames", {{5, true, 10, 12}}, 12.0, {}},
    };
    for (const auto& c : cases) {
        Graph graph;
        std::vector<uint32_t> ids{addSource(graph)};
        for (const Jiggle& j : c.jiggles)
            ids.push_back(addJiggle(graph, j));
        const uint32_t last = chain(graph, ids);
        EXPECT_EQ(scalpHistoryLoopFrames(graph, last, c.time), c.expected) << c.what;
    }
}

TEST(wrapToLoop, FramesBeforeTheLoopComeFromTheSamePhase) {
    // A time before the start moves on by whole loop lengths once now has reached the loop: -10
    // needs two lengths of 10 and lands on 10. The end does not belong to the loop, so 0 also
    // gives 10 and not 20. While now is still before the start, as in 9, 9, 10, 20, the time stays
    // as it is.
    const struct {
        double t, now, start, end, expected;
    } cases[] = {
        {9, 12, 10, 20, 19},   {8, 12, 10, 20, 18},  {0, 12, 10, 20, 10},
        {-10, 12, 10, 20, 10}, {11, 12, 10, 20, 11}, {9, 9, 10, 20, 9},
        {9, 12, 20, 20, 9},    {9, 12, 20, 10, 9},   {9.5, 12, 10, 20, 19.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(wrapToLoop(c.t, c.now, c.start, c.end), c.expected)
            << c.t << " " << c.now << " " << c.start << " " << c.end;
}

} // namespace
} // namespace velloran
