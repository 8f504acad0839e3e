/*
 * Checks how a Flow step is lowered into the inputs for the GPU: a block of words per root, an
 * array of flow influences and a distance table for the scalp. FlowGraph caches a strand set,
 * evaluates the Flow node over a chosen scalp and flow field, and calls buildPartnerInputs through
 * lower. Lowering depends on that earlier evaluation, so the tests vary what was evaluated, what
 * is absent and what changed between two calls on the same graph.
 */
#include "gpu/FlowInputs.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/PartnerCacheEntry.h"
#include "gpu/PartnerInputs.h"
#include "gpuFixtures.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/Operator.h"
#include "guides/FlowField.h"
#include "guides/FlowSet.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/sharedDistanceField.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>

namespace velloran::gpu {
namespace {

using gputest::rootedOn;
using gputest::TestGraph;

// Two roots on faces 0 and 1, one without a face and one on face 7. The tests ask isValidRoot
// which of them count, so good and bad roots go through the same lowering.
const std::vector<StrandRoot> roots = {{0, 0.2f, 0.3f}, {1, 0.5f, 0.1f}, {-1, 0, 0}, {7, 0, 0}};

// start (cached strands) -> flow, the chain's only step; the Flow evaluated over a scalp and a
// flow field so that it keeps them for its result.
struct FlowGraph {
    TestGraph g;
    uint32_t start = 0;
    uint32_t node = 0;
    std::vector<LookStep> steps;
    std::set<uint32_t> runNodes;
    // Lives as long as the graph, so a second lower call can reuse what the first one built.
    LookInputs cache;
    std::shared_ptr<const StrandSet> strands;

    explicit FlowGraph(std::shared_ptr<const StrandSet> input) {
        start = g.add("start", "Scatter");
        node = g.add("flow", "Flow");
        g.link(start, node);
        g.output(node);
        setStrands(std::move(input));
        steps = {LookStep{kindNumber(LookKind::Flow), node}};
    }

    // Replaces just the start node's cached result. The Flow node keeps its old one until evaluate
    // is called again, so a test that changes the strands calls both, in this order.
    void setStrands(std::shared_ptr<const StrandSet> input) {
        strands = std::move(input);
        g.cache(start, strands);
    }

    void evaluate(const std::shared_ptr<const ScalpMesh>& scalp,
                  const std::shared_ptr<const FlowField>& flow) {
        GraphInputs inputs;
        if (scalp)
            inputs.set("scalp", PortValue{scalp}, 1);
        if (flow)
            inputs.set("flow", PortValue{flow}, 2);
        EvalContext context;
        context.inputs = &inputs;
        const PortValue out =
            g.doc.graph.nodeOperator(node).evaluate(context, {PortValue{strands}});
        g.cache(node, sharedInput<StrandSet>(out));
    }

    bool lower(const std::shared_ptr<const ScalpMesh>& groomScalp, LookNodeInputs& inputs,
               std::string& reason) {
        PartnerStep step;
        step.steps = &steps;
        step.stepIndex = 0;
        step.runNodes = &runNodes;
        step.runScalp = groomScalp.get();
        step.groomScalp = groomScalp;
        return buildPartnerInputs(cache, g.doc, step, inputs, reason);
    }
};

std::shared_ptr<const FlowField> flowOf(const ScalpMesh& scalp, std::size_t arrows,
                                        std::size_t sinks) {
    FlowSet set;
    for (std::size_t k = 0; k < arrows; ++k) {
        // Pins alternate between faces 0 and 1, and u stays below 0.5, so with v = 0.25 they lie
        // inside their triangle for any k: k = 65 gives face 1 and u = 0.5 / 64. Places repeat,
        // which lets a test ask for thousands of arrows.
        const float t = float(k % 64) / 64.0f;
        set.pins.push_back({StrandRoot{int32_t(k % 2), t * 0.5f, 0.25f}, {1.0f, 0.0f, 0.0f}});
    }
    for (std::size_t k = 0; k < sinks; ++k)
        set.sinks.push_back({StrandRoot{int32_t(k % 2), 0.3f, 0.3f}, 70.0f, 0.5f + float(k)});
    return std::make_shared<const FlowField>(set, scalp);
}

float floatAt(const std::vector<uint32_t>& words, std::size_t k) {
    return std::bit_cast<float>(words[k]);
}

// The field table the Flow should carry: the band of 0.0025 E to the reach, E = 2 on the plane.
std::shared_ptr<const std::vector<uint32_t>>
planeTable(const std::shared_ptr<const ScalpMesh>& plane) {
    // With E = 2 the cell is 0.005 and the reach 0.250251, a little over 0.25. The table is
    // compared by pointer, so both numbers must match what the lowering asks for, or a different
    // table could come back.
    const float cell = 0.0025f * 2.0f;
    const float reach = 0.125f * 2.0f * 1.001f + 0.000001f;
    return meshDistanceField(plane, cell, reach, DistanceFieldOptions{0.0f, 4})
        ->bandCells(cell, reach);
}

TEST(FlowPartnerInputsTest, RootsFlowDataAndFieldTableMatchTheFlowField) {
    const auto plane = brushtest::flatPlane();
    const auto flow = flowOf(*plane, 3, 2);
    FlowGraph f(rootedOn(*plane, roots, 4));
    f.evaluate(plane, flow);
    LookNodeInputs inputs;
    std::string reason;
    ASSERT_TRUE(f.lower(plane, inputs, reason)) << reason;
    ASSERT_TRUE(inputs.flow);
    const FlowInputs& in = *inputs.flow;
    EXPECT_TRUE(in.hasFlow);
    EXPECT_EQ(in.scalpField, planeTable(plane)) << "a seamless scalp's table as the field gives it";

    const std::vector<uint32_t>& words = *in.roots;
    // Twelve words per root, in three groups of four: face, u, v and 0; the normal and 0; the flow
    // direction and 0. An invalid root has -1 as its face and zeros in the other eleven words.
    ASSERT_EQ(words.size(), 12 * roots.size());
    for (std::size_t s = 0; s < roots.size(); ++s) {
        const uint32_t* w = words.data() + 12 * s;
        if (!plane->isValidRoot(roots[s])) {
            EXPECT_EQ(std::bit_cast<int32_t>(w[0]), -1) << s;
            for (std::size_t k = 1; k < 12; ++k)
                EXPECT_EQ(w[k], 0u) << s << " word " << k;
            continue;
        }
        const Vec3f normal = plane->normalAt(roots[s]);
        const Vec3f direction = flow->directionAt(*plane, roots[s], normal);
        EXPECT_EQ(std::bit_cast<int32_t>(w[0]), roots[s].face) << s;
        EXPECT_EQ(floatAt(words, 12 * s + 1), roots[s].u) << s;
        EXPECT_EQ(floatAt(words, 12 * s + 2), roots[s].v) << s;
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(floatAt(words, 12 * s + 4 + k), (&normal.x)[k]) << s << " normal " << k;
            EXPECT_EQ(floatAt(words, 12 * s + 8 + k), (&direction.x)[k]) << s << " flow " << k;
        }
        EXPECT_EQ(w[3] | w[7] | w[11], 0u) << s;
    }

    std::vector<float> expected;
    // Influences are groups of four floats: one per scalp vertex, then two per arrow, then two per
    // sink. Here that is 4 + 6 + 4 = 14 groups or 56 floats, with the arrows starting at float 16
    // and the sinks at 40.
    const auto group = [&](const Vec3f& v, float w) {
        expected.insert(expected.end(), {v.x, v.y, v.z, w});
    };
    for (const Vec3f& v : flow->vertexDirections())
        group(v, 0.0f);
    for (std::size_t k = 0; k < 3; ++k) {
        group(flow->pinPositions()[k], 0.0f);
        group(flow->pinDirections()[k], 0.0f);
    }
    for (std::size_t k = 0; k < 2; ++k) {
        group(flow->sinkPositions()[k], flow->sinkRadii()[k]);
        group(flow->sinkNormals()[k], flow->sinkAngles()[k]);
    }
    EXPECT_EQ(in.vertexCount, 4);
    EXPECT_EQ(in.arrowCount, 3);
    EXPECT_EQ(in.sinkCount, 2u);
    EXPECT_EQ(*in.influences, expected);
}

TEST(FlowPartnerInputsTest, WithoutFlowFieldOrScalp) {
    const auto plane = brushtest::flatPlane();
    struct Case {
        const char* what;
        bool scalp;
    };
    for (const Case c : {Case{"no flow field", true}, Case{"no flow field and no scalp", false}}) {
        FlowGraph f(rootedOn(*plane, roots, 3));
        f.evaluate(c.scalp ? plane : nullptr, nullptr);
        LookNodeInputs inputs;
        std::string reason;
        // The plane is passed even in the case evaluated without a scalp. The inputs must follow
        // what the node was evaluated with, so there the roots come out as -1 and no table is
        // attached.
        ASSERT_TRUE(f.lower(plane, inputs, reason)) << c.what << ": " << reason;
        const FlowInputs& in = *inputs.flow;
        EXPECT_FALSE(in.hasFlow) << c.what;
        EXPECT_EQ(in.vertexCount, 0) << c.what;
        EXPECT_EQ(in.arrowCount, 0) << c.what;
        EXPECT_EQ(in.sinkCount, 0u) << c.what;
        EXPECT_EQ(*in.influences, std::vector<float>{0.0f}) << c.what;
        EXPECT_EQ(bool(in.scalpField), c.scalp) << c.what;
        for (std::size_t s = 0; s < roots.size(); ++s) {
            const uint32_t* w = in.roots->data() + 12 * s;
            const bool onScalp = c.scalp && plane->isValidRoot(roots[s]);
            EXPECT_EQ(std::bit_cast<int32_t>(w[0]), onScalp ? roots[s].face : -1)
                << c.what << " " << s;
            EXPECT_EQ(w[8] | w[9] | w[10], 0u) << c.what << ": no direction without flow";
        }
    }
}

TEST(FlowPartnerInputsTest, ArrowAndSinkLimits) {
    const auto plane = brushtest::flatPlane();
    struct Case {
        std::size_t arrows;
        std::size_t sinks;
        bool lowers;
    };
    // Each limit is tried at its last accepted count and one above it, then both at once, which
    // shows that arrows and sinks do not share one limit.
    const std::vector<Case> cases = {
        {4096, 0, true}, {4097, 0, false}, {0, 256, true}, {0, 257, false}, {4096, 256, true}};
    for (const Case& c : cases) {
        FlowGraph f(rootedOn(*plane, roots, 3));
        const auto flow = flowOf(*plane, c.arrows, c.sinks);
        // Makes sure the field kept each pin and sink, so that the counts under test are the ones
        // the lowering sees.
        ASSERT_EQ(flow->pinPositions().size(), c.arrows);
        ASSERT_EQ(flow->sinkPositions().size(), c.sinks);
        f.evaluate(plane, flow);
        LookNodeInputs inputs;
        std::string reason;
        EXPECT_EQ(f.lower(plane, inputs, reason), c.lowers) << c.arrows << " / " << c.sinks;
        if (c.lowers) {
            EXPECT_EQ(inputs.flow->arrowCount, int32_t(c.arrows));
            EXPECT_EQ(inputs.flow->sinkCount, c.sinks);
        } else {
            // Too many sinks are refused with this message about arrows as well.
            EXPECT_EQ(reason, "flow: its flow has too many arrows for the GPU (the CPU's)");
            EXPECT_EQ(f.cache.partnerCache.at(f.node)->flow, nullptr) << "the entry stays empty";
        }
    }
}

TEST(FlowPartnerInputsTest, Refusals) {
    const auto plane = brushtest::flatPlane();
    std::string reason;
    LookNodeInputs inputs;

    // The start node holds a null strand set here, whereas the stateless graph below has strands
    // but a Flow node that was not evaluated.
    FlowGraph unevaluated(nullptr);
    EXPECT_FALSE(unevaluated.lower(plane, inputs, reason));
    EXPECT_EQ(reason, "not evaluated");

    FlowGraph stateless(rootedOn(*plane, roots, 3));
    EXPECT_FALSE(stateless.lower(plane, inputs, reason));
    EXPECT_EQ(reason, "flow keeps no flow for its result");

    // The copy has the same content key but is another object: the lowering looks for the very
    // scalp the node was evaluated over, so equal content is not enough.
    const auto twin = std::make_shared<const ScalpMesh>(*plane);
    ASSERT_EQ(twin->contentKey(), plane->contentKey());
    FlowGraph other(rootedOn(*plane, roots, 3));
    other.evaluate(twin, flowOf(*twin, 2, 0));
    EXPECT_FALSE(other.lower(plane, inputs, reason));
    EXPECT_EQ(reason, "flow: the scalp it lays its strands over is not at hand");

    std::vector<Vec3f> lifted = plane->points();
    for (Vec3f& point : lifted)
        point.y += 0.01f;
    // Lies 0.01 above its rest pose, which is the plane's own points. It is evaluated and lowered
    // as the same object, so the refusal comes from the deformation and not from a scalp that
    // cannot be found.
    auto moved = std::make_shared<ScalpMesh>(plane->withPoints(lifted));
    moved->setRestPoints(plane->points());
    const std::shared_ptr<const ScalpMesh> deformed = moved;
    FlowGraph bent(rootedOn(*plane, roots, 3));
    bent.evaluate(deformed, flowOf(*deformed, 2, 0));
    EXPECT_FALSE(bent.lower(deformed, inputs, reason));
    EXPECT_EQ(reason, "flow: its scalp is deformed away from its rest pose (the CPU's)");
    EXPECT_FALSE(inputs.flow) << "no refusal hands out inputs";
}

TEST(FlowPartnerInputsTest, ReusedByIdentityAndRebuiltOnARealChange) {
    const auto plane = brushtest::flatPlane();
    const auto flow = flowOf(*plane, 2, 1);
    FlowGraph f(rootedOn(*plane, roots, 3));
    f.evaluate(plane, flow);
    LookNodeInputs first;
    std::string reason;
    ASSERT_TRUE(f.lower(plane, first, reason)) << reason;

    LookNodeInputs second;
    ASSERT_TRUE(f.lower(plane, second, reason)) << reason;
    EXPECT_EQ(second.flow, first.flow) << "the same strands and flow field";

    f.setStrands(rootedOn(*plane, roots, 5));
    f.evaluate(plane, flow);
    LookNodeInputs moved;
    ASSERT_TRUE(f.lower(plane, moved, reason)) << reason;
    EXPECT_NE(moved.flow, first.flow) << "new strands";
    // Both sets have the same four roots, so each entry holds 48 words although it was rebuilt.
    EXPECT_EQ(moved.flow->roots->size(), first.flow->roots->size());
    EXPECT_EQ(moved.flow->scalpField, first.flow->scalpField) << "the table is kept per scalp";

    // Strands and scalp stay as they were; another flow field alone is enough for a new entry,
    // while the table, which belongs to the scalp, is still shared.
    f.evaluate(plane, flowOf(*plane, 3, 1));
    LookNodeInputs redrawn;
    ASSERT_TRUE(f.lower(plane, redrawn, reason)) << reason;
    EXPECT_NE(redrawn.flow, moved.flow) << "another flow field";
    EXPECT_EQ(redrawn.flow->arrowCount, 3);
    EXPECT_EQ(redrawn.flow->scalpField, first.flow->scalpField);
}

} // namespace
} // namespace velloran::gpu
