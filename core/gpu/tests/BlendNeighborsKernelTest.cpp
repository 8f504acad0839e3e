/*
 * Runs the kernel that blends strands toward their neighbours and compares it with the CPU
 * operator or with results worked out by hand. In the CPU comparison the operator finds the
 * neighbours, and its cached state is packed into the kernel's two node buffers, so both sides
 * blend the same neighbours with the same weights. The other tests write that state themselves for
 * a pair of strands, where the second follows the first, and need no scalp.
 */
#include "../../operators/tests/operatorFixtures.h"
#include "cleanupKernelFixtures.h"
#include "gpu/LookKind.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "mesh/ScalpMesh.h"
#include "operators/BlendNeighborsOp.h"
#include "operators/BlendNeighborsSearch.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran::gpu {
namespace {

using BlendNeighborsKernel = cleanuptest::KernelTest;

// A scalp of separate triangles 0.3 apart along x, triangle t facing normals[t].
std::shared_ptr<const ScalpMesh> facetedScalp(const std::vector<Vec3f>& normals) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    for (std::size_t t = 0; t < normals.size(); ++t) {
        const Vec3f n = normalized(normals[t]);
        const Vec3f corner{0.3f * float(t), 0.0f, 0.0f};
        // Any direction across n will do, but the cross product with x fades to nothing as n nears
        // x, so y takes over there.
        const Vec3f u = std::fabs(n.x) < 0.9f ? normalized(cross(n, Vec3f{1, 0, 0}))
                                              : normalized(cross(n, Vec3f{0, 1, 0}));
        // Taken before the corners are added, so that it is the index of the first of them.
        const auto first = static_cast<int32_t>(points.size());
        // The edges u and n x u make a triangle whose winding faces along n. No corner is shared
        // with another triangle, so each one has its normal to itself.
        points.insert(points.end(), {corner, corner + 0.1f * u, corner + 0.1f * cross(n, u)});
        triangles.push_back({first, first + 1, first + 2});
    }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

// A strand on each triangle, of the given point counts in turn, rising along its normal with
// a bend of its own.
std::shared_ptr<StrandSet> facetedStrands(const ScalpMesh& scalp,
                                          const std::vector<uint64_t>& counts) {
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t t = 0; t < scalp.triangles().size(); ++t) {
        // Equal weights put the root at the middle of the triangle.
        const StrandRoot root{static_cast<int32_t>(t), 1.0f / 3.0f, 1.0f / 3.0f};
        const Vec3f base = scalp.positionAt(root);
        const Vec3f n = scalp.normalAt(root);
        const uint64_t count = counts[t % counts.size()];
        std::vector<Vec3f> points;
        for (uint64_t j = 0; j < count; ++j) {
            const float k = float(j);
            // The terms vanish at k = 0, so the first point is exactly the root. The sideways bend
            // depends on t % 3, which keeps nearby strands from having the same shape.
            points.push_back(base + n * (0.1f * k) +
                             Vec3f{0.01f * k * k * float(t % 3), 0.004f * k, 0.002f * k * k});
        }
        strands->addStrand(700 + t, points, {}, root);
    }
    return strands;
}

// The neighbour words and normals of the state as the plan preparation lays them out.
void setNeighbours(cleanuptest::OneNode& node, const BlendNeighborsState& state) {
    // The offsets have one element more than there are strands, so they must not be empty.
    const auto n = static_cast<uint32_t>(state.offsets.size() - 1);
    node.buffer0.clear();
    // Each strand gets two words: where its neighbour pairs start, counted in words from the start
    // of the buffer, and how many there are. The n header pairs come first, hence the added n. For
    // offsets 0, 0, 1 the headers are 4, 0 and 4, 1, and the single pair sits in words 4 and 5.
    for (uint32_t s = 0; s < n; ++s)
        node.buffer0.insert(node.buffer0.end(),
                            {2 * (state.offsets[s] + n), state.offsets[s + 1] - state.offsets[s]});
    // The weights go in as float bits, since the buffer holds whole words.
    for (std::size_t e = 0; e < state.neighbours.size(); ++e)
        node.buffer0.insert(node.buffer0.end(),
                            {state.neighbours[e], cleanuptest::floatBits(state.weights[e])});
    node.buffer1.clear();
    // The fourth word pads each normal to four words.
    for (const Vec3f& normal : state.rootNormals)
        node.buffer1.insert(node.buffer1.end(),
                            {cleanuptest::floatBits(normal.x), cleanuptest::floatBits(normal.y),
                             cleanuptest::floatBits(normal.z), 0u});
}

// The neighbours are copied into the node's buffers, so the state may be a temporary. The profile
// is kept as a pointer and has to live until the node has run.
cleanuptest::OneNode blendNode(const BlendNeighborsState& state, float strength,
                               bool preserveLength, const Ramp* profile) {
    cleanuptest::OneNode node;
    node.kernel = cleanuptest::blendNeighborsKernel;
    node.kind = kindNumber(LookKind::BlendNeighbors);
    node.block.value[0] = strength;
    node.block.flag[0] = preserveLength ? 1u : 0u;
    node.ramp = profile;
    node.bindings.aux0 = cleanuptest::nodeBuffer0;
    node.bindings.aux1 = cleanuptest::nodeBuffer1;
    setNeighbours(node, state);
    return node;
}

struct Evaluated {
    std::shared_ptr<const StrandSet> result;
    std::shared_ptr<const BlendNeighborsState> state;
};

Evaluated evaluateOnScalp(Operator& op, std::shared_ptr<const StrandSet> strands,
                          std::shared_ptr<const ScalpMesh> scalp) {
    // The context points at these local inputs, so both must stay in place until the evaluation is
    // done.
    GraphInputs inputs;
    inputs.set("scalp", std::move(scalp), 1);
    EvalContext context;
    context.inputs = &inputs;
    Evaluated out;
    out.result = optest::evaluateOn(op, std::move(strands), &context);
    // The state is looked up for the result just computed. A fatal assertion cannot be used in a
    // function that returns a value, so the caller checks the state before using it.
    EXPECT_TRUE(blendNeighborsCachedState(op, out.result, out.state));
    return out;
}

TEST_F(BlendNeighborsKernel, MatchesTheCpuWithTurnsResamplingAndProfiles) {
    // Normals turned about x, one opposite the first and two alike.
    std::vector<Vec3f> normals;
    for (int t = 0; t < 12; ++t)
        normals.push_back({0.0f, std::sin(0.45f * float(t)), std::cos(0.45f * float(t))});
    // Triangles 5 and 6 lie side by side and face opposite ways.
    normals[5] = {0, 0, -1};
    normals[6] = {0, 0, 1};
    const auto scalp = facetedScalp(normals);
    Ramp falling;
    falling.keys = {{0.0f, 0.2f}, {0.6f, 1.0f}, {1.0f, 0.4f}};
    const Ramp one(1.0f);
    struct Case {
        const char* what;
        std::vector<uint64_t> counts;
        double strength;
        bool preserveLength;
        const Ramp* profile;
    };
    // Mixed counts make strands blend with neighbours of other lengths in points, while the case
    // with a single count lets the profile come from a table.
    const Case cases[] = {
        {"five and seven points", {5, 7, 5, 6}, 1.0, false, &one},
        {"keeping the length", {5, 7, 5, 6}, 0.7, true, &one},
        {"common count with a profile table", {6}, 0.8, true, &falling},
        {"resampled along a profile", {7, 4, 9}, 0.5, false, &falling},
    };
    for (const Case& c : cases) {
        const auto strands = facetedStrands(*scalp, c.counts);
        const auto op =
            optest::makeOperator("BlendNeighbors", {{"strength", c.strength},
                                                    {"preserveLength", c.preserveLength},
                                                    {"profile", *c.profile},
                                                    {"neighbors", 3LL},
                                                    {"regionChannel", std::string()}});
        const Evaluated cpu = evaluateOnScalp(*op, strands, scalp);
        // Has to stop the test here, as the state is dereferenced to build the node.
        ASSERT_TRUE(cpu.state) << c.what;
        const auto gpu = cleanuptest::runNode(
            *engine, strands, blendNode(*cpu.state, float(c.strength), c.preserveLength, c.profile),
            scalp.get());
        cleanuptest::expectLikeCpu(*strands, *cpu.result, gpu, c.what);
    }
}

// Strand 1 blends toward strand 0 alone, with weight 1.
BlendNeighborsState towardFirst(Vec3f normal0, Vec3f normal1) {
    BlendNeighborsState state;
    // Strand 0 spans no entries and strand 1 spans entry 0.
    state.offsets = {0, 0, 1};
    state.neighbours = {0};
    state.weights = {1.0f};
    state.rootNormals = {normal0, normal1};
    return state;
}

// The second strand's points follow the first's in the output, so the tests read them from index
// 5, or from 7 when the first has seven points.
std::shared_ptr<StrandSet> pair(const std::vector<Vec3f>& first, const std::vector<Vec3f>& second) {
    auto strands = std::make_shared<StrandSet>();
    strands->addStrand(1, first, {}, StrandRoot{});
    strands->addStrand(2, second, {}, StrandRoot{});
    return strands;
}

// Starts at the origin, so its points are also their offsets from the root.
const std::vector<Vec3f> bent = {
    {0, 0, 0}, {0.1f, 0.2f, 1}, {0.3f, 0.5f, 2}, {0.6f, 0.9f, 2.5f}, {1, 1, 3}};
// Four segments of length 1, evenly spaced, with the root at x = 5.
const std::vector<Vec3f> straight = {{5, 0, 0}, {5, 0, 1}, {5, 0, 2}, {5, 0, 3}, {5, 0, 4}};

TEST_F(BlendNeighborsKernel, NoNeighboursOrNoStrengthCopies) {
    const auto strands = pair(bent, straight);
    const Ramp one(1.0f);
    const BlendNeighborsState alone = emptyBlendNeighbors(2);
    const BlendNeighborsState linked = towardFirst({0, 0, 1}, {0, 0, 1});
    struct Case {
        const char* what;
        const BlendNeighborsState* state;
        float strength;
    };
    for (const Case& c : {Case{"no neighbours", &alone, 1.0f}, Case{"strength 0", &linked, 0.0f},
                          Case{"negative strength", &linked, -0.5f}}) {
        // Length keeping is on, so rescaling must not disturb the copied points either. A negative
        // strength counts as none.
        const auto gpu =
            cleanuptest::runNode(*engine, strands, blendNode(*c.state, c.strength, true, &one));
        for (uint64_t s = 0; s < 2; ++s)
            EXPECT_TRUE(cleanuptest::copiedExactly(*strands, gpu, s)) << c.what << " " << s;
    }
}

TEST_F(BlendNeighborsKernel, AnOppositeNormalTurnsTheNeighbourHalfWayRound) {
    // Opposite normals have a zero cross product, which gives no axis to turn about, so the kernel
    // has to choose one.
    const auto strands = pair(bent, straight);
    const Ramp one(1.0f);
    // From (0, 0, 1) to (0, 0, -1): half a turn about the y axis, anyPerpendicular of +z.
    const auto gpu = cleanuptest::runNode(
        *engine, strands, blendNode(towardFirst({0, 0, 1}, {0, 0, -1}), 1.0f, false, &one));
    for (int j = 0; j < 5; ++j) {
        const Vec3f o = bent[j];
        // With strength and weight both 1, the strand becomes the turned neighbour set on its own
        // root. The half turn negates x and z: the tip (1, 1, 3) lands at (5 - 1, 1, -3) = (4, 1,
        // -3).
        const Vec3f expected = straight[0] + Vec3f{-o.x, o.y, -o.z};
        EXPECT_NEAR(length(gpu[5 + j] - expected), 0.0f, 1e-6f)
            << j << " " << cleanuptest::describe(gpu[5 + j]);
    }
}

TEST_F(BlendNeighborsKernel, ANeighbourOfOtherCountIsResampledByArcLength) {
    const std::vector<Vec3f> seven = {{0, 0, 0},    {0, 0, 0.5f}, {0, 0.3f, 0.9f}, {0, 0.8f, 1},
                                      {0, 1.4f, 1}, {0.5f, 2, 1}, {1, 2.5f, 1.2f}};
    const auto strands = pair(seven, straight);
    const Ramp one(1.0f);
    const auto gpu = cleanuptest::runNode(
        *engine, strands, blendNode(towardFirst({0, 0, 1}, {0, 0, 1}), 1.0f, false, &one));
    // The blended strand keeps its own five points, so the seven are resampled to five. They start
    // at the origin and can be added to the root directly.
    const std::vector<Vec3f> five = resamplePolyline(seven.data(), 7, 5, 1.0f);
    for (int j = 0; j < 5; ++j)
        EXPECT_NEAR(length(gpu[7 + j] - (straight[0] + five[j])), 0.0f, 1e-6f)
            << j << " " << cleanuptest::describe(gpu[7 + j]);
}

TEST_F(BlendNeighborsKernel, AZeroProfileKeepsThePoint) {
    const auto strands = pair(bent, straight);
    Ramp dip;
    dip.linear = true;
    // Falls to 0 halfway. Of five evenly spaced points, the third sits at 0.5 and keeps its place,
    // and the last sits at 1 and follows the neighbour.
    dip.keys = {{0.0f, 1.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}};
    const auto gpu = cleanuptest::runNode(
        *engine, strands, blendNode(towardFirst({0, 0, 1}, {0, 0, 1}), 1.0f, false, &dip));
    // Index 7 is the third point of the second strand, which starts at 5.
    EXPECT_NEAR(length(gpu[7] - straight[2]), 0.0f, 1e-6f) << cleanuptest::describe(gpu[7]);
    EXPECT_NEAR(length(gpu[9] - (straight[0] + bent[4])), 0.0f, 1e-6f) << "the tip blends fully";
}

TEST_F(BlendNeighborsKernel, KeepingTheLengthScalesBackUnlessTheBlendHasNone) {
    const Ramp one(1.0f);
    const auto strands = pair(bent, straight);
    // Half of each shape blended together has a length other than 4, so only the scaling brings it
    // back to the straight strand's four segments of 1.
    const auto kept = cleanuptest::runNode(
        *engine, strands, blendNode(towardFirst({0, 0, 1}, {0, 0, 1}), 0.5f, true, &one));
    EXPECT_NEAR(polylineLength(kept.data() + 5, 5), 4.0f, 4e-6f);

    // A neighbour all at its root blends the strand onto its root: nothing to scale back.
    const auto collapsed = pair(std::vector<Vec3f>(5, Vec3f{2, 2, 2}), straight);
    const auto gpu = cleanuptest::runNode(
        *engine, collapsed, blendNode(towardFirst({0, 0, 1}, {0, 0, 1}), 1.0f, true, &one));
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(cleanuptest::describe(gpu[5 + j]), cleanuptest::describe(straight[0])) << j;
}

} // namespace
} // namespace velloran::gpu
