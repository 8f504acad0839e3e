/*
 * Checks how SessionGraph carries rest-pose measurements onto instances of the session's current
 * strands. A one-node graph supplies the rest strands, and evaluateWithInputs looks up each
 * instance's strand there by id, returning a copy with restDistance and restLength filled in, or
 * the strands it was given when nothing needs the rest pose. The tests count evaluations twice, in
 * the operator through restRuns and in the graph through graphRuns, to show when the rest result
 * is reused. The current strands are longer than the rest ones, so measuring the wrong set would
 * give a different number.
 */
#include "session/SessionGraph.h"

#include "graph/EvalContext.h"
#include "graph/Operator.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <atomic>

namespace velloran {
namespace {

// Shared by all tests in this file, so a test that compares the count sets it to zero first.
std::atomic<int> restRuns{0};

// Straight strands along z: id 1 of length 2 (at time 0; longer later), id 2 of one point.
class RestStrandsOp final : public Operator {
public:
    std::string typeName() const override { return "SessionGraphTestStrands"; }
    std::vector<Port> inputs() const override { return {}; }
    uint64_t contextHash(const EvalContext& context) const override {
        // Time goes into the hash because the strand length depends on it; without it, results for
        // different times could be taken for one another.
        return hashCombine(uint64_t{7}, context.time);
    }
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>&) override {
        ++restRuns;
        // The length tells which time was evaluated: 2 at time 0, but 5 at time 3.
        const float length = 2.0f + static_cast<float>(context.time);
        auto strands = std::make_shared<StrandSet>();
        strands->addStrand(1, {{0, 0, 0}, {0, 0, length / 2}, {0, 0, length}}, {}, {});
        strands->addStrand(2, {{1, 0, 0}}, {}, {});
        return std::shared_ptr<const StrandSet>(std::move(strands));
    }
};

GraphDocument restDocument() {
    GraphDocument document;
    document.output = document.graph.addNode(std::make_unique<RestStrandsOp>());
    // The node gets a name besides being the output, so tests can ask for it by that name or for
    // one that is not in the map.
    document.nodeIds["strands"] = document.output;
    return document;
}

// The session's current strands: the rest strands stretched, carrying these instances.
std::shared_ptr<const StrandSet> currentStrands(InstanceSpecList specs) {
    auto strands = std::make_shared<StrandSet>();
    // This strand is 5 long, against 2 at rest. Strands 2 and 99, which some instances name, are
    // absent here.
    strands->addStrand(1, {{0, 0, 0}, {0, 0, 5}}, {}, {});
    auto instances = std::make_shared<InstanceSet>();
    instances->specs = std::move(specs);
    strands->instances = std::move(instances);
    return strands;
}

InstanceSpec spec(uint64_t strand, float t, bool pinned, bool fitted) {
    InstanceSpec s;
    // restDistance and restLength are left at their defaults, which the tests read as -1, meaning
    // not measured.
    s.strandId = strand;
    s.t = t;
    s.pinToRest = pinned;
    s.fitStrand = fitted;
    return s;
}

TEST(SessionGraph, StrandsWithoutShapeFollowingInstancesComeBackWithoutARestRun) {
    SessionGraph graph(restDocument(), nullptr);
    const auto plain = currentStrands({spec(1, 0.5f, false, false)});
    EXPECT_EQ(graph.evaluateWithInputs(plain, "", {}, EvalContext{}), plain);
    // This instance is pinned and would need the rest pose, but the graph has no node of that
    // name, so the input pointer comes back and no run is counted.
    const auto unknownNode = currentStrands({spec(1, 0.5f, true, false)});
    EXPECT_EQ(graph.evaluateWithInputs(unknownNode, "nope", {}, EvalContext{}), unknownNode);
    EXPECT_EQ(graph.graphRuns(), 0u);
}

TEST(SessionGraph, InstancesTakeTheirStrandsRestLength) {
    SessionGraph graph(restDocument(), nullptr);
    // Pinning asks for restDistance and fitting for restLength. The first instance sits at 1.5, is
    // clamped to 1 and gets 1 * 2 = 2; the last is fitted but not pinned, so it gets a length of 2
    // and no distance.
    const auto strands = currentStrands({spec(1, 1.5f, true, false), spec(2, 0.5f, true, true),
                                         spec(99, 0.5f, true, true), spec(1, 0.25f, false, true)});
    EvalContext context;
    // The session is at time 3, where the rest strand would be 5 long. The expected 2 shows that
    // the rest graph is evaluated at time 0.
    context.time = 3.0;
    const auto carried = graph.evaluateWithInputs(strands, "strands", {}, context);
    ASSERT_NE(carried, strands);
    const InstanceSpecList& specs = carried->instances->specs;
    EXPECT_FLOAT_EQ(specs[0].restDistance, 2.0f) << "position clamped to the tip";
    EXPECT_FLOAT_EQ(specs[1].restDistance, 0.0f) << "a one-point strand";
    EXPECT_FLOAT_EQ(specs[1].restLength, 0.0f);
    EXPECT_FLOAT_EQ(specs[2].restDistance, -1.0f) << "a strand the rest pose lacks";
    EXPECT_FLOAT_EQ(specs[2].restLength, -1.0f);
    EXPECT_FLOAT_EQ(specs[3].restLength, 2.0f);
    EXPECT_FLOAT_EQ(specs[3].restDistance, -1.0f) << "not pinned: left as it was";
    EXPECT_EQ(strands->instances->specs[0].restDistance, -1.0f) << "the input is not changed";
    EXPECT_EQ(graph.graphRuns(), 1u);

    EXPECT_EQ(graph.evaluateWithInputs(strands, "", {}, context), carried)
        << "same strands and rest result: the same carried object";
}

TEST(SessionGraph, WithCachingOffTheRestResultIsReused) {
    SessionGraph graph(restDocument(), nullptr);
    graph.setCaching(false);
    const auto strands = currentStrands({spec(1, 1.0f, true, false)});
    restRuns = 0;
    // Two identical requests must cost one run even with caching off, so the graph has to hold its
    // last rest result apart from that setting.
    graph.evaluateWithInputs(strands, "", {}, EvalContext{});
    graph.evaluateWithInputs(strands, "", {}, EvalContext{});
    EXPECT_EQ(restRuns.load(), 1);
    EXPECT_EQ(graph.graphRuns(), 1u);

    SessionInputs other;
    // The operator reads no controls, yet the changed inputs alone are enough to make the graph
    // evaluate again.
    other.controls["c"] = 1.0f;
    graph.evaluateWithInputs(strands, "", other, EvalContext{});
    EXPECT_EQ(restRuns.load(), 2) << "other inputs: evaluated again";
}

TEST(SessionGraph, AReplacementAdoptsTheOldCache) {
    const auto strands = currentStrands({spec(1, 1.0f, true, false)});
    restRuns = 0;
    SessionGraph first(restDocument(), nullptr);
    first.evaluateWithInputs(strands, "", {}, EvalContext{});
    // Each restDocument call builds its own operator object, so the cached result has to be found
    // by what the node is and not by its address. The old graph must still be alive while the new
    // one takes its cache over.
    SessionGraph second(restDocument(), &first);
    const auto carried = second.evaluateWithInputs(strands, "", {}, EvalContext{});
    EXPECT_EQ(restRuns.load(), 1) << "the rest result came across with the cache";
    EXPECT_FLOAT_EQ(carried->instances->specs[0].restDistance, 2.0f);
    EXPECT_EQ(second.graphRuns(), 0u);
}

} // namespace
} // namespace velloran
