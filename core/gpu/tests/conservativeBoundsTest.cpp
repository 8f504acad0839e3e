/*
 * Checks the box that conservativeBounds predicts for strands after a list of nodes, without
 * running those nodes. The box starts as that of the start strands and grows by the farthest each
 * node can move a point. Most tests use hand-made nodes on two upright strands, so the growth can
 * be worked out by hand. The last one plans a real chain and asks that every point of the CPU's
 * result lies inside the box.
 */
#include "gpu/conservativeBounds.h"

#include "gpu/ClumpInputs.h"
#include "gpu/DragPreview.h"
#include "gpu/LookKind.h"
#include "gpu/LookRun.h"
#include "gpu/plannerQueries.h"
#include "gpuFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>

namespace velloran::gpu {
namespace {

using gputest::upright;

LookNode nodeOf(LookKind kind) {
    LookNode node;
    node.kind = kindNumber(kind);
    return node;
}

void expectBox(const LookBounds& b, const Vec3f& min, const Vec3f& max, const char* what) {
    EXPECT_TRUE(b.valid) << what;
    EXPECT_NEAR(b.min.x, min.x, 1e-5f) << what;
    EXPECT_NEAR(b.min.y, min.y, 1e-5f) << what;
    EXPECT_NEAR(b.min.z, min.z, 1e-5f) << what;
    EXPECT_NEAR(b.max.x, max.x, 1e-5f) << what;
    EXPECT_NEAR(b.max.y, max.y, 1e-5f) << what;
    EXPECT_NEAR(b.max.z, max.z, 1e-5f) << what;
}

// Two strands: the box (0, 0, 0) to (1, 0, 1).
const auto start = upright({3, 3});

TEST(ConservativeBoundsTest, EmptyStartStrandsHaveNoBox) {
    const LookBounds b = conservativeBounds({nodeOf(LookKind::Noise)}, {}, {}, StrandSet(), 1.0f);
    // The box of no strands is all zeros, which looks like a box at the origin, so callers have to
    // check valid first.
    EXPECT_FALSE(b.valid);
    EXPECT_EQ(b.min.x, 0.0f);
    EXPECT_EQ(b.max.z, 0.0f);
}

TEST(ConservativeBoundsTest, NodesThatMoveNoPointKeepTheStartBox) {
    std::vector<LookNode> nodes;
    for (const LookKind kind :
         {LookKind::Length, LookKind::Width, LookKind::Blend, LookKind::MeshCut}) {
        nodes.push_back(nodeOf(kind));
        // Values this large would show at once if one of these kinds were treated as moving points
        // outwards.
        nodes.back().values = {5.0f, 5.0f, 5.0f, 5.0f};
    }
    expectBox(conservativeBounds(nodes, {}, {}, *start, 1.0f), {0, 0, 0}, {1, 0, 1}, "shaping");
}

TEST(ConservativeBoundsTest, NoiseGrowsByItsAmplitudeRampAndReach) {
    LookNode noise = nodeOf(LookKind::Noise);
    // The box grows by 1.5 on every side, which is 2 * 0.5 * 1.5: the amplitude, the larger of the
    // two ramp keys and a fixed factor. Taking the smaller key would give only 0.75.
    noise.values[0] = 2.0f;
    noise.ramp.keys = {{0.0f, 0.5f}, {1.0f, 0.25f}};
    expectBox(conservativeBounds({noise}, {}, {}, *start, 1.0f), {-1.5f, -1.5f, -1.5f},
              {2.5f, 1.5f, 2.5f}, "noise");
}

TEST(ConservativeBoundsTest, AClumpThatCanRepelGrowsByTheRepelRadius) {
    for (const float mappedMin : {0.5f, -0.5f}) {
        LookNode clump = nodeOf(LookKind::Clump);
        clump.values[0] = 1.0f;
        // The repel radius is a float stored by its bits in an integer flag word.
        clump.flags[0] = std::bit_cast<uint32_t>(0.25f);
        MappedValues mapped;
        mapped.fields.resize(1);
        mapped.fields[0].slots[0].mode = 1;
        // There is one value per strand. The second decides the case: a single negative strength
        // is enough for the clump to push strands away.
        mapped.fields[0].slots[0].values =
            std::make_shared<const std::vector<float>>(std::vector<float>{1.0f, mappedMin});
        const LookBounds b = conservativeBounds({clump}, mapped, {}, *start, 1.0f);
        // A clump that only pulls keeps points between existing ones and leaves the box as it was.
        // One that can repel may push them out by the radius, 0.25 on every side.
        const float d = mappedMin < 0.0f ? 0.25f : 0.0f;
        expectBox(b, {-d, -d, -d}, {1 + d, d, 1 + d}, mappedMin < 0 ? "repels" : "only pulls");
    }
}

TEST(ConservativeBoundsTest, ATransformAboutAPivotIncludesItsCube) {
    LookNode transform = nodeOf(LookKind::Transform);
    transform.values[0] = 1.0f;
    transform.flags[0] = 1;
    const Vec3f pivot{3.0f, 0.0f, 0.0f};
    // The pivot travels as float bits in words 4 to 6 of extra.
    transform.extra[4] = std::bit_cast<uint32_t>(pivot.x);
    transform.extra[5] = std::bit_cast<uint32_t>(pivot.y);
    transform.extra[6] = std::bit_cast<uint32_t>(pivot.z);
    // The farthest corner of the start box from the pivot is (0, 0, 1).
    const float r = std::sqrt(10.0f);
    // However the strands are turned about the pivot, no point gets farther from it than the
    // farthest corner, here sqrt(9 + 0 + 1). The result is therefore the cube of that half-width
    // around the pivot.
    expectBox(conservativeBounds({transform}, {}, {}, *start, 1.0f), {3 - r, -r, -r}, {3 + r, r, r},
              "pivot");
}

TEST(ConservativeBoundsTest, TheCpuResultOfAnInterpolatedChainLiesInside) {
    gputest::EvaluatedGroom groom(gputest::chainText(
        {{"clump", "Clump", {{"count", 6}}}, {"noise", "Noise", {{"amplitude", 0.3}}}}, true));
    DragPreview preview;
    const GraphDocument& doc = groom.doc();
    LookRun run;
    std::string reason;
    // The dragged amplitude equals the one in the graph, so the plan describes the same noise that
    // the CPU has already evaluated.
    ASSERT_TRUE(preview.begin(
        groom.session, [&doc] { return cachedStrands(doc, doc.output); },
        {{"interpolate", {{"limitDistance", 0.0}}}, {"noise", {{"amplitude", 0.3}}}},
        PlanMode::Drag, run, reason))
        << reason;
    // The plan must begin with the Interpolate, or the box would start from strands that are
    // already interpolated and its growth for that kind would go untested.
    ASSERT_EQ(run.plan.nodes.front().kind, kindNumber(LookKind::Interpolate));
    const LookBounds b =
        conservativeBounds(run.plan.nodes, run.plan.mapped, run.plan.inputs, *run.start, 1.0f);
    ASSERT_TRUE(b.valid);
    const auto shown = cachedStrands(doc, doc.output);
    // Without any points the loop below would pass and prove nothing.
    ASSERT_GT(shown->pointCount(), 0u);
    for (const Vec3f& p : shown->points.get()) {
        EXPECT_TRUE(p.x >= b.min.x && p.y >= b.min.y && p.z >= b.min.z) << p.x << " " << p.y;
        EXPECT_TRUE(p.x <= b.max.x && p.y <= b.max.y && p.z <= b.max.z) << p.x << " " << p.y;
    }
}

} // namespace
} // namespace velloran::gpu
