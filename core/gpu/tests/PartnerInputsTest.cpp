/*
 * Checks what buildPartnerInputs prepares for steps that need more than their input strands:
 * reference lengths, tangle partners or neighbours. Each test sets up a small graph with cached
 * outputs and operator state, lowers its single step, and reads either the packed words or the
 * exact refusal text. Lowering again through the same LookInputs shows whether unchanged sources
 * give back the same object.
 */
#include "gpu/PartnerInputs.h"

#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookNodeInputs.h"
#include "gpuFixtures.h"
#include "graph/Operator.h"
#include "guides/GuideSet.h"
#include "operators/TangleOp.h"
#include "operators/TangleState.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

namespace velloran::gpu {
namespace {

using gputest::TestGraph;
using gputest::upright;

// start (cached strands) -> node, the node the chain's only step.
struct PartnerGraph {
    TestGraph g;
    uint32_t start = 0;
    uint32_t node = 0;
    std::vector<LookStep> steps;
    // The nodes whose output the run itself moves; a reference found among them is refused, as its
    // cached strands would not follow the run.
    std::set<uint32_t> runNodes;
    LookInputs cache;

    PartnerGraph(LookKind kind, const std::string& type, std::shared_ptr<const StrandSet> strands) {
        start = g.add("start", "Scatter");
        node = g.add("node", type);
        g.link(start, node);
        g.output(node);
        g.cache(start, std::move(strands));
        // The step can be made only now, as it holds the id that add gave the node.
        steps = {LookStep{kindNumber(kind), node}};
    }

    bool lower(LookNodeInputs& inputs, std::string& reason) {
        PartnerStep step;
        // The step only points at the fixture's lists, so a test may change runNodes between two
        // calls and the next lower sees it.
        step.steps = &steps;
        step.stepIndex = 0;
        step.runNodes = &runNodes;
        return buildPartnerInputs(cache, g.doc, step, inputs, reason);
    }

    void set(const std::string& param, ParamValue value) {
        g.doc.graph.nodeOperator(node).params().set(param, std::move(value));
    }
};

// Strands of the point counts with ids from 1; strand i's points 0.5 apart.
std::shared_ptr<StrandSet> withIds(const std::vector<uint64_t>& counts,
                                   const std::vector<uint64_t>& ids, float step = 0.5f) {
    auto strands = upright(counts, step);
    // Replaces the whole id list, so there must be one id for each entry in counts.
    strands->ids.mutate(strands->arrayMutex) = ids;
    return strands;
}

TEST(PartnerInputsTest, RestoreLengthReferences) {
    struct Case {
        const char* what;
        std::vector<uint64_t> counts;
        std::vector<uint64_t> ids;
        std::shared_ptr<StrandSet> reference; // null: unconnected
        std::string mode;
        // One word per point. A strand's first word is the whole length of its reference, or -1
        // for none; each later word is the length of the segment ending in that point.
        std::vector<float> restLengths; // empty: no inputs
        // Four words per strand: the reference's first segment as x, y, z, then 0.
        std::vector<float> firstSegments;
    };
    // In the resampled case the five reference points lie 0.25 apart, 1.0 in all. Spread over the
    // strand's three points that makes two segments of 0.5, hence 1.0, 0.5, 0.5. References are
    // matched by id, so id 7 finds none among references that hold only id 1.
    const std::vector<Case> cases = {
        {"even needs no reference", {3}, {1}, nullptr, "even", {}, {}},
        {"unconnected", {3}, {1}, nullptr, "segments", {}, {}},
        {"same point count",
         {3},
         {1},
         withIds({3}, {1}, 0.25f),
         "segments",
         {0.5f, 0.25f, 0.25f},
         {0.0f, 0.0f, 0.25f, 0.0f}},
        {"one point strand and absent id",
         {1, 3},
         {1, 7},
         withIds({3}, {1}),
         "segments",
         {-1.0f, -1.0f, 0.0f, 0.0f},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"resampled from five points, stored length first",
         {3},
         {4},
         withIds({5}, {4}, 0.25f),
         "segments",
         {1.0f, 0.5f, 0.5f},
         {0.0f, 0.0f, 0.5f, 0.0f}},
        {"one point reference is no reference",
         {3},
         {1},
         withIds({1}, {1}),
         "segments",
         {-1.0f, 0.0f, 0.0f},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PartnerGraph p(LookKind::RestoreLength, "RestoreLength", withIds(c.counts, c.ids));
        p.set("mode", c.mode);
        if (c.reference) {
            const uint32_t reference = p.g.add("reference", "Scatter");
            // The reference goes into input 1, beside the strands.
            p.g.link(reference, p.node, 1);
            p.g.cache(reference, c.reference);
        }
        LookNodeInputs inputs;
        std::string reason;
        ASSERT_TRUE(p.lower(inputs, reason)) << c.what << ": " << reason;
        // A missing or unneeded reference is no refusal: lowering succeeds and leaves restore
        // empty.
        if (c.restLengths.empty()) {
            EXPECT_FALSE(inputs.restore) << c.what;
            continue;
        }
        ASSERT_TRUE(inputs.restore) << c.what;
        const auto& lengths = *inputs.restore->restLengths;
        ASSERT_EQ(lengths.size(), c.restLengths.size()) << c.what;
        for (std::size_t k = 0; k < lengths.size(); ++k)
            EXPECT_NEAR(lengths[k], c.restLengths[k], 1e-5f) << c.what << " point " << k;
        const auto& segments = *inputs.restore->firstSegments;
        ASSERT_EQ(segments.size(), c.firstSegments.size()) << c.what;
        for (std::size_t k = 0; k < segments.size(); ++k)
            EXPECT_NEAR(segments[k], c.firstSegments[k], 1e-5f) << c.what << " word " << k;
        const float longest = *std::max_element(c.restLengths.begin(), c.restLengths.end());
        // Where the first word is -1 no strand of that case has a reference, and longest is 0.
        // Otherwise the largest word is the whole length, since no single segment exceeds it.
        EXPECT_NEAR(inputs.longest, c.restLengths[0] < 0 ? 0.0f : longest, 1e-5f) << c.what;

        LookNodeInputs again;
        ASSERT_TRUE(p.lower(again, reason)) << reason;
        // The same object comes back, not an equal copy.
        EXPECT_EQ(again.restore, inputs.restore) << c.what << ": reused";
    }
}

// The one graph goes through its states in order: reference linked but not cached, cached but
// moved by the run, then replaced by a guide set, which is accepted.
TEST(PartnerInputsTest, RestoreLengthRefusals) {
    PartnerGraph p(LookKind::RestoreLength, "RestoreLength", withIds({3}, {1}));
    const uint32_t reference = p.g.add("reference", "Scatter");
    p.g.link(reference, p.node, 1);
    LookNodeInputs inputs;
    std::string reason;
    EXPECT_FALSE(p.lower(inputs, reason));
    EXPECT_EQ(reason, "node's reference is not evaluated");
    p.g.cache(reference, withIds({3}, {1}));
    p.runNodes = {reference};
    EXPECT_FALSE(p.lower(inputs, reason));
    EXPECT_EQ(reason, "node's reference is made from what the run moves, through nodes the GPU "
                      "does not run (the CPU's)");

    auto guides = std::make_shared<GuideSet>();
    // The guide's id 1 matches the strand's id, and its two points lie 2 apart, which is the
    // length expected below.
    guides->addGuide(1, {{0, 0, 0}, {0, 0, 2}});
    p.runNodes.clear();
    p.g.doc.graph.node(reference).cachedOutputs = {
        PortValue{std::shared_ptr<const GuideSet>(guides)}};
    ASSERT_TRUE(p.lower(inputs, reason)) << reason;
    EXPECT_EQ((*inputs.restore->restLengths)[0], 2.0f) << "a guide set is indexed by guide id";
    EXPECT_EQ(inputs.longest, 2.0f);

    PartnerGraph none(LookKind::RestoreLength, "RestoreLength", nullptr);
    EXPECT_FALSE(none.lower(inputs, reason));
    EXPECT_EQ(reason, "not evaluated");
}

TEST(PartnerInputsTest, TanglePairs) {
    // Strand 0 and 2 pick each other, 1 picks 0, 3 picks past the strands, 4 none.
    auto strands = withIds({2, 2, 2, 2, 2}, {30, 20, 10, 40, 50});
    PartnerGraph p(LookKind::Tangle, "Tangle", strands);
    // The node's own result is the same strand set that the state is stored with below.
    p.g.cache(p.node, strands);
    auto state = std::make_shared<TangleState>();
    // Partner 5 is one past the last strand index, 4, so it has to be treated like -1.
    state->partner = {2, 0, 0, 5, -1};
    state->spanRandom = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    auto& op = dynamic_cast<TangleOp&>(p.g.doc.graph.nodeOperator(p.node));
    op.setCachedState(strands, state);

    LookNodeInputs inputs;
    std::string reason;
    ASSERT_TRUE(p.lower(inputs, reason)) << reason;
    ASSERT_TRUE(inputs.tangle);
    const std::vector<uint32_t>& pairs = *inputs.tangle->pairs;
    // Five strands of four words each.
    ASSERT_EQ(pairs.size(), 20u);
    const auto word = [&](std::size_t s, std::size_t w) {
        // Words 1 and 2 hold floats as raw bits in an integer list; word 0 is the partner's index
        // and is read as it stands.
        return std::bit_cast<float>(pairs[4 * s + w]);
    };
    EXPECT_EQ(pairs[0], 2u);
    // Strands 0 and 2 chose each other and must share one random value, or their two sides would
    // disagree. It comes from the smaller id: strand 2 has id 10 against 30, so both get
    // spanRandom[2], 0.3.
    EXPECT_EQ(word(0, 1), 0.3f) << "strand 2 has the smaller id";
    EXPECT_EQ(word(0, 2), 0.5f);
    EXPECT_EQ(pairs[8], 0u);
    EXPECT_EQ(word(2, 1), 0.3f);
    EXPECT_EQ(word(2, 2), 0.5f);
    EXPECT_EQ(pairs[4], 0u);
    EXPECT_EQ(word(1, 1), 0.2f) << "a one-sided pick keeps its own value";
    // Word 2 is 0.5 for each strand of a mutual pair and 1.0 where only one strand chose the
    // other.
    EXPECT_EQ(word(1, 2), 1.0f);
    for (const std::size_t s : {3u, 4u}) {
        EXPECT_EQ(pairs[4 * s], noPartner) << s;
        EXPECT_EQ(pairs[4 * s + 1], 0u) << s;
        EXPECT_EQ(pairs[4 * s + 2], 0u) << s;
    }
    EXPECT_EQ(pairs[3], 0u);

    LookNodeInputs again;
    ASSERT_TRUE(p.lower(again, reason)) << reason;
    EXPECT_EQ(again.tangle, inputs.tangle) << "the same strands and partners are reused";

    // Once the state is gone the step refuses, although the same cache lowered it a moment ago.
    op.setCachedState(strands, nullptr);
    EXPECT_FALSE(p.lower(again, reason));
    EXPECT_EQ(reason, "node keeps no partners for its result");
}

// The operator was never given a state, so the strands alone are not enough to lower the step.
TEST(PartnerInputsTest, BlendNeighborsWithoutStateRefuses) {
    PartnerGraph p(LookKind::BlendNeighbors, "BlendNeighbors", withIds({3}, {1}));
    LookNodeInputs inputs;
    std::string reason;
    EXPECT_FALSE(p.lower(inputs, reason));
    EXPECT_EQ(reason, "node keeps no neighbours for its result");
}

} // namespace
} // namespace velloran::gpu
