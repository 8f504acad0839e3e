/*
 * Checks the keys by which a graph decides whether a cached result still holds: what enters a
 * node's key, how a change travels to the nodes after it, and what leaves a key alone. Some tests
 * read the keys directly through cacheKey, taking a fresh EvaluationPass before and after a change
 * and comparing the two maps. Others evaluate graphs made of small local operators whose output
 * reveals the parameters and inputs they ran with, so a wrongly reused result shows up as a wrong
 * strand count or channel value. These run on an edited graph and also on a rebuilt one that
 * adopts the earlier graph's results.
 */
#include "graph/Graph.h"

#include "GraphTestOperators.h"
#include "graph/FieldValue.h"
#include "graph/ParamSpec.h"
#include "strands/Ramp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

// A chain source -> middle -> last, where the last two are both Offsets, so that a change to the
// middle node has one node before it and one after it to compare.
class GraphKeys : public ::testing::Test {
protected:
    void SetUp() override {
        graphtest::registerTestTypes();
        source = graph.addNode("Source");
        middle = graph.addNode("Offset");
        last = graph.addNode("Offset");
        graph.connect(source, middle, 0);
        graph.connect(middle, last, 0);
    }

    // Asks for the key of every node and returns the map the pass gathered, by node id. The pass
    // is new on each call, so a map taken after an edit holds nothing left from before it.
    std::map<uint32_t, uint64_t> keys(const EvalContext& context = {}) {
        EvaluationPass pass;
        for (const uint32_t id : graph.nodeIds())
            graph.cacheKey(id, context, pass);
        return pass.keys;
    }

    // Like keys(), but returns the part of each key that belongs to the node itself, without what
    // its upstream nodes contribute.
    std::map<uint32_t, uint64_t> ownKeys() {
        EvaluationPass pass;
        for (const uint32_t id : graph.nodeIds())
            graph.cacheKey(id, EvalContext{}, pass);
        return pass.ownKeys;
    }

    Graph graph;
    uint32_t source = 0, middle = 0, last = 0;
};

// Setting the middle node's amount must change its own key and, through it, the full key of the
// last node, whose own key stays. The source lies before the change, so both of its keys stay.
TEST_F(GraphKeys, AParameterChangeReachesDownstreamKeysButNotTheirOwnKeys) {
    const auto before = keys();
    const auto ownBefore = ownKeys();
    graph.nodeOperator(middle).params().set("amount", 2.0);
    const auto after = keys();
    const auto ownAfter = ownKeys();
    EXPECT_EQ(after.at(source), before.at(source));
    EXPECT_NE(after.at(middle), before.at(middle));
    EXPECT_NE(after.at(last), before.at(last));
    EXPECT_EQ(ownAfter.at(source), ownBefore.at(source));
    EXPECT_NE(ownAfter.at(middle), ownBefore.at(middle));
    EXPECT_EQ(ownAfter.at(last), ownBefore.at(last));

    // Another node of the same type, parameters and upstream keys the same.
    const uint32_t twin = graph.addNode("Offset");
    graph.nodeOperator(twin).params().set("amount", 2.0);
    graph.connect(source, twin, 0);
    // Keys depend on content and not on identity: the twin has another id but the same type,
    // amount and source, so it gets the middle node's key.
    EXPECT_EQ(keys().at(twin), keys().at(middle));
    // Moving a connection onto that twin leaves the consumer's key as it was.
    graph.connect(twin, last, 0);
    EXPECT_EQ(keys().at(last), after.at(last));
}

// The bypassed middle node hands on its first input, so neither its parameters nor its pinned
// version may enter any key in the graph. The whole map is compared, which covers the last node
// too.
TEST_F(GraphKeys, ABypassedNodeKeysAsWhatItPassesOn) {
    graph.setBypass(middle, true);
    const auto bypassed = keys();
    graph.nodeOperator(middle).params().set("amount", 7.0);
    graph.nodeOperator(middle).pinnedVersion = 3;
    EXPECT_EQ(keys(), bypassed);

    // Without a connected first input it is keyed like an active node.
    Graph lone;
    const uint32_t id = lone.addNode("Offset");
    lone.setBypass(id, true);
    EvaluationPass pass;
    const uint64_t key = lone.cacheKey(id, EvalContext{}, pass);
    // With nothing to hand on, the bypass has no effect on keying, so the amount counts again and
    // must give another key.
    lone.nodeOperator(id).params().set("amount", 7.0);
    EvaluationPass next;
    EXPECT_NE(lone.cacheKey(id, EvalContext{}, next), key);
}

// "Bindings": one strand whose per-strand channels name the parameters bound for the run (two
// mappable numbers, two ramps), each holding its field's or ramp's value at 0.
class BindingsOp : public Operator {
public:
    std::string typeName() const override { return "Bindings"; }
    std::vector<Port> inputs() const override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("w", 0.0, "(mappable)"), ParamSpec("w2", 0.0, "(mappable)"),
                ParamSpec("r", Ramp(0.0f)), ParamSpec("r2", Ramp(0.0f))};
    }
    // The channel names are the test's evidence: a value bound to "w" gives a channel "w", so a
    // result reused after the binding moved to "w2" would carry the wrong name even though the
    // number is right.
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        auto strands = std::make_shared<StrandSet>();
        strands->addStrand(1, {Vec3f{}}, {}, {});
        for (const auto& [name, field] : params().fields)
            strands->addStrandChannel(name, 0.0f)[0] = field->atRoot({});
        for (const auto& [name, ramp] : params().ramps)
            strands->addStrandChannel(name, 0.0f)[0] = ramp->evaluate(0.0f);
        return std::shared_ptr<const StrandSet>(std::move(strands));
    }
};

// "RampSource": a one-key ramp of its "value".
class RampSourceOp : public Operator {
public:
    std::string typeName() const override { return "RampSource"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override { return Port{"out", PortType::Curve, false, {}}; }
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("value", 0.0)}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        return std::make_shared<const Ramp>(static_cast<float>(params().getNumber("value", 0.0)));
    }
};

// Reads each per-strand channel of the first strand. A value that holds no strands gives an empty
// map, which then fails the comparison with the expected channels instead of crashing.
std::map<std::string, float> strandChannelValues(const PortValue& value) {
    std::map<std::string, float> out;
    const auto strands = sharedInput<StrandSet>(value);
    if (strands)
        for (const std::string& name : strands->strandChannelNames())
            out[name] = strands->strandChannel(name)->at(0);
    return out;
}

// The upstream results stay identical in each case and only the names of the exposed parameters,
// or their order, change. A key built from the upstream keys alone would therefore wrongly return
// the first result.
TEST(GraphKeyExposure, AnotherExposureOfTheSameSourcesIsEvaluatedAnew) {
    graphtest::registerTestTypes();
    struct Exposure {
        std::vector<std::string> names;
        std::vector<std::string> sources; // node names, slot by slot
    };
    // Node "bind" reads what its exposed slots bring: "one" and "two" give fields of 1 and 2,
    // "three" a ramp of 3.
    const auto build = [](Graph& graph) {
        // Added first, so it has the same id in every graph built here. The rebuilt case relies on
        // this when it uses the first graph's id in the second graph.
        const uint32_t bind = graph.addNode(std::make_unique<BindingsOp>());
        graph.setNodeName(bind, "bind");
        for (const auto& [name, value] : {std::pair{"one", 1.0}, {"two", 2.0}}) {
            const uint32_t field = graph.addNode("Field");
            graph.nodeOperator(field).params().set("value", value);
            graph.setNodeName(field, name);
        }
        const uint32_t ramp = graph.addNode(std::make_unique<RampSourceOp>());
        graph.nodeOperator(ramp).params().set("value", 3.0);
        graph.setNodeName(ramp, "three");
        return bind;
    };
    const auto expose = [](Graph& graph, uint32_t bind, const Exposure& exposure) {
        // The names come first because they create the slots: the operator declares no inputs of
        // its own, so slot k is the k-th exposed name.
        graph.setParamInputs(bind, exposure.names);
        for (std::size_t k = 0; k < exposure.sources.size(); ++k)
            for (const uint32_t id : graph.nodeIds())
                if (graph.nodeConst(id).name == exposure.sources[k])
                    graph.connect(id, bind, k);
    };
    struct Case {
        std::string what;
        Exposure first, then;
        std::map<std::string, float> expected;
    };
    // In "another order" the sources stay put while the names swap: "one" feeds slot 0, now "w2",
    // and "two" feeds slot 1, now "w", giving w2 = 1 and w = 2. A reused result would still say w
    // = 1 and w2 = 2.
    const std::vector<Case> cases = {
        {"another name", {{"w"}, {"one"}}, {{"w2"}, {"one"}}, {{"w2", 1.0f}}},
        {"another order",
         {{"w", "w2"}, {"one", "two"}},
         {{"w2", "w"}, {"one", "two"}},
         {{"w2", 1.0f}, {"w", 2.0f}}},
        {"another ramp", {{"r"}, {"three"}}, {{"r2"}, {"three"}}, {{"r2", 3.0f}}},
    };
    for (const Case& c : cases) {
        for (const bool rebuilt : {false, true}) {
            SCOPED_TRACE(c.what + (rebuilt ? ", rebuilt graph adopting the old" : ", same graph"));
            Graph graph;
            const uint32_t bind = build(graph);
            expose(graph, bind, c.first);
            // Leaves a cached result for the first exposure, which the second evaluation must not
            // pick up.
            graph.evaluate(bind, {});
            Graph next;
            if (rebuilt) {
                build(next);
                expose(next, bind, c.then);
                // The node names match those of the old graph, so its results are candidates for
                // reuse and the keys have to tell them apart.
                next.adoptCache(graph);
            } else {
                expose(graph, bind, c.then);
            }
            EXPECT_EQ(strandChannelValues((rebuilt ? next : graph).evaluate(bind, {})), c.expected);
        }
    }
}

// "MaybeStrands": two strands of two points, or nothing with "none".
class MaybeStrandsOp : public Operator {
public:
    std::string typeName() const override { return "MaybeStrands"; }
    std::vector<Port> inputs() const override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("none", false)}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        // An empty value, unlike a strand set with no strands, is what makes the bypassed node
        // downstream have nothing to pass on.
        if (params().getBool("none", false))
            return {};
        return std::shared_ptr<const StrandSet>(graphtest::makeStrands(2, 2));
    }
};

// "Grow": "count" strands of two points, whatever it is given.
class GrowOp : public Operator {
public:
    std::string typeName() const override { return "Grow"; }
    std::vector<Port> inputs() const override { return {Port{"in", PortType::Strands, true, {}}}; }
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("count", 3LL)}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        const auto count = static_cast<uint64_t>(params().getInt("count", 3));
        return std::shared_ptr<const StrandSet>(graphtest::makeStrands(count, 2));
    }
};

// Counts a missing strand set as 0, so an evaluation that yields nothing fails the comparison in
// the test.
uint64_t strandCountOf(const PortValue& value) {
    const auto strands = sharedInput<StrandSet>(value);
    return strands ? strands->strandCount() : 0;
}

// Whether a bypassed node passes its input on or runs is known only once its input has been
// evaluated. The steps switch between the two, so the keys of the node and of its consumer must
// follow the case that applies.
TEST(GraphKeyBypass, ABypassedNodeFedNothingIsKeyedByItsParameters) {
    graphtest::registerTestTypes();
    // maybe -> grow (bypassed) -> after, every node named so that a rebuilt graph adopts them.
    const auto build = [](Graph& graph) {
        const uint32_t maybe = graph.addNode(std::make_unique<MaybeStrandsOp>());
        const uint32_t grow = graph.addNode(std::make_unique<GrowOp>());
        const uint32_t after = graph.addNode("Offset");
        graph.connect(maybe, grow, 0);
        graph.connect(grow, after, 0);
        graph.setBypass(grow, true);
        graph.setNodeName(maybe, "maybe");
        graph.setNodeName(grow, "grow");
        graph.setNodeName(after, "after");
    };
    // Ids count up from 1 in the order build() adds the nodes, so these hold for every graph it
    // makes.
    constexpr uint32_t maybe = 1, grow = 2, after = 3;
    struct Step {
        bool none;
        long long count;
        bool rebuilt; // a new graph adopting the previous one's results
        uint64_t strands;
    };
    // With "none" set, grow has nothing to pass on and runs, so the result has "count" strands: 3,
    // then 5. In the third step maybe gives its 2 strands, grow passes them on, and the count of 5
    // plays no part. The fourth step returns to running with 7, and the last two repeat both cases
    // across a rebuild.
    const Step steps[] = {
        {true, 3, false, 3}, {true, 5, false, 5}, {false, 5, false, 2},
        {true, 7, false, 7}, {true, 9, true, 9},  {false, 4, true, 2},
    };
    Graph graph;
    build(graph);
    for (const Step& step : steps) {
        SCOPED_TRACE("count " + std::to_string(step.count) + (step.none ? ", fed nothing" : "") +
                     (step.rebuilt ? ", rebuilt" : ""));
        if (step.rebuilt) {
            Graph next;
            build(next);
            // Makes the new graph match the old one before adopting, so that the step's change of
            // parameters comes after the adoption.
            next.nodeOperator(grow).params() = graph.nodeOperator(grow).params();
            next.adoptCache(graph);
            graph = std::move(next);
        }
        graph.nodeOperator(maybe).params().set("none", step.none);
        graph.nodeOperator(grow).params().set("count", step.count);
        // The consumer is evaluated before grow itself, so it must get the right strands without
        // grow having been asked for first.
        EXPECT_EQ(strandCountOf(graph.evaluate(after, {})), step.strands);
        EXPECT_EQ(strandCountOf(graph.evaluate(grow, {})), step.strands);
        // Once settled, an unchanged graph runs nothing.
        const uint64_t runs = graph.nodeEvaluations;
        graph.evaluate(after, {});
        EXPECT_EQ(graph.nodeEvaluations, runs);
    }
}

// For this operator a pin to version 1 must leave the whole key map as it was without a pin, so
// setting it throws no cached results away. A pin to 2 must give the node another key.
TEST_F(GraphKeys, PinningTheLatestVersionKeysLikeNoPin) {
    const auto unpinned = keys();
    graph.nodeOperator(middle).pinnedVersion = 1;
    EXPECT_EQ(keys(), unpinned);
    graph.nodeOperator(middle).pinnedVersion = 2;
    EXPECT_NE(keys().at(middle), unpinned.at(middle));
}

TEST_F(GraphKeys, EachOutputOfASourceKeysApart) {
    Graph g;
    const uint32_t strands = g.addNode("Source");
    const uint32_t split = g.addNode("Split");
    const uint32_t first = g.addNode("CurvesShift");
    const uint32_t second = g.addNode("CurvesShift");
    const uint32_t again = g.addNode("CurvesShift");
    g.connect(strands, split, 0);
    // The last argument picks the output of the split: first and again read output 0, second reads
    // output 1.
    g.connect(split, first, 0, 0);
    g.connect(split, second, 0, 1);
    g.connect(split, again, 0, 0);
    EvaluationPass pass;
    EXPECT_NE(g.cacheKey(first, {}, pass), g.cacheKey(second, {}, pass));
    EXPECT_EQ(g.cacheKey(first, {}, pass), g.cacheKey(again, {}, pass));
    // The output read enters the consumer's own key, so the two differ there as well, although
    // their type and parameters are equal.
    EXPECT_NE(pass.ownKeys.at(first), pass.ownKeys.at(second));
}

// A scale of 1 must give the keys of a context that sets no scale, while 2 must change the key of
// every node. NaN is unequal to everything, 1 included, so it has to count as a scale other than
// one.
TEST_F(GraphKeys, OnlyAScaleOtherThanOneEntersTheKeys) {
    const auto plain = keys();
    struct Case {
        double scale;
        bool same;
    };
    for (const Case& c : {Case{1.0, true}, Case{2.0, false},
                          Case{std::numeric_limits<double>::quiet_NaN(), false}}) {
        SCOPED_TRACE(c.scale);
        EvalContext context;
        context.scale = c.scale;
        const auto scaled = keys(context);
        for (const auto& [id, key] : plain)
            EXPECT_EQ(scaled.at(id) == key, c.same) << id;
    }
}

TEST_F(GraphKeys, NodeContextsTakeThePassResolution) {
    EvalContext context;
    context.segments = 12;
    EvaluationPass pass;
    // While the pass holds no resolutions, the segments of the caller's context stand.
    EXPECT_EQ(nodeContext(middle, context, pass).segments, 12);
    pass.resolutions[source] = StrandResolution{20, last};
    EXPECT_EQ(nodeContext(source, context, pass).segments, 20);
    // Once the pass holds a resolution for some node, a node without an entry gets 0 and not the
    // caller's 12.
    EXPECT_EQ(nodeContext(middle, context, pass).segments, 0);
}

} // namespace
} // namespace velloran
