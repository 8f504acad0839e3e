/*
 * Checks the message that names the node where non-finite points begin. The search reads results
 * cached in the graph, so chain evaluates its document before returning it, and the same graph
 * without caching can only give the general text.
 */
#include "session/nonFiniteMessage.h"

#include "graph/EvalContext.h"
#include "graph/GraphDocument.h"
#include "graph/Operator.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

// A strand, with a NaN point when `bad`; with an input it passes that through unless bad.
class PointsOp final : public Operator {
public:
    PointsOp(bool bad, bool hasInput) : bad_(bad), hasInput_(hasInput) {}
    std::string typeName() const override { return "NonFiniteTestPoints"; }
    std::vector<Port> inputs() const override {
        if (!hasInput_)
            return {};
        return {Port{"in", PortType::Strands, true, {}}};
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        // A bad node ignores its input and makes its own NaN strand, so in the chain both "a" and
        // "b" are sources of bad points.
        if (!bad_ && !inputs.empty())
            return inputs.front();
        auto strands = std::make_shared<StrandSet>();
        const float z = bad_ ? std::numeric_limits<float>::quiet_NaN() : 1.0f;
        strands->addStrand(1, {{0, 0, 0}, {0, 0, z}}, {}, {});
        return std::shared_ptr<const StrandSet>(std::move(strands));
    }

private:
    bool bad_;
    bool hasInput_;
};

// a (bad source) -> b (bad again) -> c (passes through): the output is c.
GraphDocument chain(bool caching) {
    GraphDocument document;
    Graph& graph = document.graph;
    // Caching has to be chosen before the evaluation below, whose stored results are what the
    // message is worked out from.
    graph.setCaching(caching);
    const uint32_t a = graph.addNode(std::make_unique<PointsOp>(true, false));
    const uint32_t b = graph.addNode(std::make_unique<PointsOp>(true, true));
    const uint32_t c = graph.addNode(std::make_unique<PointsOp>(false, true));
    graph.connect(a, b, 0);
    graph.connect(b, c, 0);
    document.nodeIds = {{"a", a}, {"b", b}, {"c", c}};
    document.output = c;
    graph.evaluateStrands(c, EvalContext{});
    return document;
}

TEST(nonFiniteMessage, NamesTheFurthestUpstreamNodeWithBadCachedStrands) {
    // All three nodes hold NaN points here: "c" passes them on and "b" makes its own, but "a" lies
    // furthest upstream and is the one to name.
    GraphDocument cached = chain(true);
    EXPECT_EQ(nonFiniteMessage(&cached),
              "node 'a' makes the strands have points that are not numbers (NaN or infinite)");
}

TEST(nonFiniteMessage, WithoutCachedResultsNamesNoNode) {
    const std::string unnamed =
        "the strands have points that are not numbers (NaN or infinite): a node before the "
        "output made them";
    // The NaN points were made here too, but no result was kept to trace them by. A null document
    // and an empty one end in the same text.
    GraphDocument uncached = chain(false);
    EXPECT_EQ(nonFiniteMessage(&uncached), unnamed);
    EXPECT_EQ(nonFiniteMessage(nullptr), unnamed);
    GraphDocument empty;
    EXPECT_EQ(nonFiniteMessage(&empty), unnamed);
}

} // namespace
} // namespace velloran
