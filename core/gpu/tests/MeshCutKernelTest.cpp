/*
 * Checks the mesh cut kernel against the CPU operator and against lengths worked out by hand. The
 * tests build strands and a mesh tree, wrap the settings in a node with meshCutNode, run it on the
 * engine and compare the returned points with the input. The output has as many points per strand
 * as the input, so a removed strand shows as all its points on the root and a cut one as a shorter
 * length. decisionOf reads the decision back from the points alone.
 */
#include "../../operators/tests/operatorFixtures.h"
#include "cleanupKernelFixtures.h"
#include "gpu/LookKind.h"
#include "graph/EvalContext.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velloran::gpu {
namespace {

using MeshCutKernel = cleanuptest::KernelTest;

// Without a tree the buffer still gets one zero word, so that there is something to bind, and
// flag[1] tells the kernel that there is no mesh. The words are copied into the node, so bvh need
// not outlive the call.
cleanuptest::OneNode meshCutNode(std::shared_ptr<const std::vector<uint32_t>> bvh, bool keepInside,
                                 float offset) {
    cleanuptest::OneNode node;
    node.kernel = cleanuptest::meshCutKernel;
    node.kind = kindNumber(LookKind::MeshCut);
    node.block.value[0] = offset;
    node.block.flag[0] = keepInside ? 1u : 0u;
    node.block.flag[1] = bvh ? 1u : 0u;
    node.buffer0 = bvh ? *bvh : std::vector<uint32_t>{0u};
    node.bindings.aux0 = cleanuptest::nodeBuffer0;
    return node;
}

// The closed box [lo, hi], each face of its own vertices (so that its normals face out), two
// triangles a face.
std::shared_ptr<const ScalpMesh> box(Vec3f lo, Vec3f hi) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    const Vec3f centre = (lo + hi) * 0.5f;
    const Vec3f half = (hi - lo) * 0.5f;
    const auto axis = [](int a) {
        return Vec3f{a == 0 ? 1.0f : 0.0f, a == 1 ? 1.0f : 0.0f, a == 2 ? 1.0f : 0.0f};
    };
    const auto along = [&](int a) { return a == 0 ? half.x : a == 1 ? half.y : half.z; };
    for (int a = 0; a < 3; ++a) {
        for (const float side : {-1.0f, 1.0f}) {
            // u, v and the outward direction form a right-handed set: for a = 2, u is x and v is
            // y, and x cross y points to +z. On the negative side the swap reverses the winding,
            // so the normal points to -z. Without it three of the six faces would face inward.
            int ua = (a + 1) % 3;
            int va = (a + 2) % 3;
            if (side < 0)
                std::swap(ua, va);
            const Vec3f face = centre + axis(a) * (side * along(a));
            const Vec3f u = axis(ua) * along(ua);
            const Vec3f v = axis(va) * along(va);
            // Taken before the insert, so that it is the index of this face's first corner. Four
            // vertices a face make 24 in all, for 12 triangles.
            const auto first = static_cast<int32_t>(points.size());
            points.insert(points.end(), {face - u - v, face + u - v, face + u + v, face - u + v});
            triangles.push_back({first, first + 1, first + 2});
            triangles.push_back({first, first + 2, first + 3});
        }
    }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

// A strand of the point count from the root, by the step per segment, bent along y.
void addStrand(StrandSet& strands, Vec3f root, Vec3f step, int count, float bend = 0.004f) {
    std::vector<Vec3f> points;
    // The bend grows with the square of j: at the default it moves point 4 by 0.064 along y, so
    // the segments do not lie on one line. Tests that work out a length by hand pass a bend of 0.
    for (int j = 0; j < count; ++j)
        points.push_back(root + step * float(j) + Vec3f{0.0f, bend * float(j * j), 0.0f});
    strands.addStrand(100 + strands.strandCount(), points, {}, StrandRoot{});
}

// Under, beside, inside and on the box [-0.2, 0.6] x [-0.3, 0.5] x [0.6, 1.4].
std::shared_ptr<StrandSet> aroundTheBox() {
    auto strands = std::make_shared<StrandSet>();
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 8; ++k) {
            // The 64 roots spread past the box's sides in x and y, so some strands rise into it
            // and others pass beside it. Where i is 0, 3 or 6 the root is at z = 0.52, just 0.08
            // under the bottom and thus nearer than the offset of 0.15 used later; the others
            // start 0.3 below it. Point counts run from 5 to 10.
            const Vec3f root{-0.55f + 0.21f * float(i) + 0.013f * float(k),
                             -0.65f + 0.19f * float(k) + 0.007f * float(i),
                             i % 3 == 0 ? 0.52f : 0.3f};
            addStrand(*strands, root, {0.011f * float(i % 4), -0.008f * float(k % 3), 0.22f},
                      5 + (i + k) % 6);
        }
    // These roots lie inside at z = 0.9 and the tips reach 1.65, above the top at 1.4, so the
    // strands must cross the surface on their way out.
    for (int i = 0; i < 6; ++i)
        addStrand(*strands, {-0.1f + 0.13f * float(i), -0.2f + 0.11f * float(i), 0.9f},
                  {0.03f, 0.02f * float(i % 2), 0.15f}, 6);
    addStrand(*strands, {0.13f, 0.07f, 0.6f}, {0.01f, 0.02f, -0.2f}, 5); // on the box, outward
    addStrand(*strands, {0.21f, 0.11f, 0.6f}, {0.01f, 0.02f, 0.2f}, 6);  // on the box, inward
    addStrand(*strands, {0.3f, 0.2f, 0.8f}, {0.01f, 0.0f, 0.05f}, 5);    // inside throughout
    // The shortest strands come last: a single point, which has no segment to cross anything, then
    // a single segment from z = 0.3 to 0.8 through the bottom.
    addStrand(*strands, {0.1f, 0.1f, 0.3f}, {0, 0, 0.3f}, 1);
    addStrand(*strands, {0.1f, 0.15f, 0.3f}, {0.01f, 0, 0.5f}, 2);
    return strands;
}

// The values index the counts in CutsWhereTheCpuCuts and are cast back from 0, 1 and 2 there, so
// they must stay consecutive from zero.
enum class Decision { removed, cut, kept };

// Compares without tolerance, so a kept strand must come back unchanged. The order of the tests
// matters for a strand of one point: untouched, it matches both and counts as kept. out points at
// the strand's first output point and must hold as many points as the input strand.
Decision decisionOf(const StrandSet& input, const Vec3f* out, uint64_t s) {
    const uint64_t n = input.strandPointCount(s);
    const Vec3f* in = input.strandPoints(s);
    if (std::equal(in, in + n, out))
        return Decision::kept;
    if (std::all_of(out, out + n, [&](const Vec3f& p) { return p == in[0]; }))
        return Decision::removed;
    return Decision::cut;
}

std::string nameOf(Decision d) {
    return d == Decision::removed ? "removed" : d == Decision::cut ? "cut" : "kept";
}

// Puts the same strands through the CPU operator and the kernel and compares the decision, then
// the length, then the whole result with expectLikeCpu. A wrong decision is thus reported by name
// and not just as a difference of points.
TEST_F(MeshCutKernel, CutsWhereTheCpuCuts) {
    const auto mesh = box({-0.2f, -0.3f, 0.6f}, {0.6f, 0.5f, 1.4f});
    const auto strands = aroundTheBox();
    struct Case {
        const char* what;
        bool inside;
        float offset;
    };
    const Case cases[] = {{"keep outside", false, 0.0f},
                          {"keep outside, offset", false, 0.15f},
                          {"keep inside", true, 0.0f},
                          {"keep inside, offset", true, 0.1f}};
    for (const Case& c : cases) {
        const auto op =
            optest::makeOperator("MeshCut", {{"keep", std::string(c.inside ? "inside" : "outside")},
                                             {"offset", double(c.offset)}});
        EvalContext context;
        const auto cpu = sharedInput<StrandSet>(op->evaluate(
            context, {PortValue{std::shared_ptr<const StrandSet>(strands)}, PortValue{mesh}}));
        const auto gpu =
            cleanuptest::runNode(*engine, strands, meshCutNode(mesh->gpuBvh(), c.inside, c.offset));
        int counts[3] = {0, 0, 0};
        for (uint64_t s = 0; s < strands->strandCount(); ++s) {
            // gpu holds the points of all strands in one array, and b is where this strand begins.
            const uint64_t b = strands->offsets.get()[s];
            const uint64_t n = strands->strandPointCount(s);
            const Decision expected = decisionOf(*strands, cpu->strandPoints(s), s);
            const Decision made = decisionOf(*strands, gpu.data() + b, s);
            ++counts[int(expected)];
            EXPECT_EQ(nameOf(made), nameOf(expected)) << c.what << ": strand " << s;
            // The tolerance scales with the input strand's length, not the kept one, which is 0
            // for a removed strand and would allow no error at all.
            const float total = polylineLength(strands->strandPoints(s), n);
            EXPECT_NEAR(polylineLength(gpu.data() + b, n), polylineLength(cpu->strandPoints(s), n),
                        1e-6f * total)
                << c.what << ": strand " << s << " kept length";
        }
        cleanuptest::expectLikeCpu(*strands, *cpu, gpu, c.what);
        // Guards against passing for want of cases: in each setting the CPU must have removed, cut
        // and kept at least one strand.
        for (int d = 0; d < 3; ++d)
            EXPECT_GT(counts[d], 0) << c.what << ": some strands " << nameOf(Decision(d));
    }
}

// Runs one straight strand of seven points at a time. The strands that get cut rise along z alone,
// so their kept lengths are plain differences of z.
TEST_F(MeshCutKernel, TheCutCases) {
    const auto mesh = box({-0.2f, -0.3f, 0.6f}, {0.6f, 0.5f, 1.4f});
    struct Case {
        const char* what;
        Vec3f root, step;
        bool inside;
        float offset;
        Decision decision;
        float kept; // the kept length; -1: the whole strand
    };
    // Crossing twice: from z = 0.2 the strand meets the bottom at 0.6 after 0.4, and the later
    // crossing at 1.4 does not count. Leaving the hull: from z = 1.0 the top is 0.4 away, and the
    // offset of 0.1 leaves 0.3. Nearer than the offset: from z = 0.5 the bottom is 0.1 away, less
    // than 0.2, so nothing is left and the strand is removed.
    const Case cases[] = {
        {"inside while the outside is kept",
         {0.1f, 0.1f, 1.0f},
         {0, 0.01f, 0.2f},
         false,
         0,
         Decision::removed,
         0},
        {"outside while the inside is kept",
         {0.1f, 0.1f, 0.2f},
         {0, 0.01f, 0.05f},
         true,
         0,
         Decision::removed,
         0},
        {"on the surface, growing out",
         {0.13f, 0.07f, 0.6f},
         {0, 0.01f, -0.2f},
         false,
         0,
         Decision::kept,
         -1},
        {"a crossing nearer than the offset",
         {0.1f, 0.1f, 0.5f},
         {0, 0, 0.2f},
         false,
         0.2f,
         Decision::removed,
         0},
        {"never crossing", {1.1f, 0.1f, 0.2f}, {0, 0.01f, 0.3f}, false, 0, Decision::kept, -1},
        {"crossing twice, cut at the first",
         {0.1f, 0.1f, 0.2f},
         {0, 0, 0.3f},
         false,
         0,
         Decision::cut,
         0.4f},
        {"leaving the hull", {0.1f, 0.1f, 1.0f}, {0, 0, 0.3f}, true, 0.1f, Decision::cut, 0.3f},
    };
    for (const Case& c : cases) {
        StrandSet strands;
        addStrand(strands, c.root, c.step, 7, 0.0f);
        auto shared = std::make_shared<const StrandSet>(strands);
        const auto gpu =
            cleanuptest::runNode(*engine, shared, meshCutNode(mesh->gpuBvh(), c.inside, c.offset));
        EXPECT_EQ(nameOf(decisionOf(strands, gpu.data(), 0)), nameOf(c.decision)) << c.what;
        const float total = polylineLength(strands.strandPoints(0), 7);
        EXPECT_NEAR(polylineLength(gpu.data(), 7), c.kept < 0 ? total : c.kept, 1e-5f) << c.what;
    }
    // With no mesh the strands must come back as they went in. aroundTheBox makes the same strands
    // on each call, so a second set can stand for the input in the comparison.
    const auto none = cleanuptest::runNode(*engine, aroundTheBox(), meshCutNode(nullptr, false, 0));
    const auto strands = aroundTheBox();
    for (uint64_t s = 0; s < strands->strandCount(); ++s)
        EXPECT_TRUE(cleanuptest::copiedExactly(*strands, none, s)) << "no mesh: strand " << s;
}

// A chain tree `depth` inner nodes deep: inner node 2k has the leaf 2k + 1 (a far triangle F)
// and the inner node 2k + 2 as children; the last node 2 depth is the leaf of the triangle C at
// z = 1, which a strand up from the origin crosses.
std::vector<uint32_t> chainTree(uint32_t depth) {
    // The first word is the node count, and the next six are where the sections start. Nodes take
    // two words each and bounds six: at depth 10 there are 21 nodes starting at word 7, the bounds
    // start at 7 + 42 = 49 and the triangle order at 7 + 168 = 175. The last three starts are zero
    // until their sections are reached.
    const uint32_t nodes = 2 * depth + 1;
    std::vector<uint32_t> words = {nodes, 7, 7 + 2 * nodes, 7 + 8 * nodes, 0, 0, 0};
    // Writes two nodes at a time. The inner one holds the index of its first child and a count of
    // zero, the second child being the next index; the leaf holds entry 0 of the triangle order
    // and a count of one.
    for (uint32_t k = 0; k < depth; ++k)
        words.insert(words.end(), {2 * k + 1, 0, 0, 1});
    words.insert(words.end(), {1, 1});
    const auto floats = [&](std::initializer_list<float> values) {
        for (const float v : values)
            words.push_back(cleanuptest::floatBits(v));
    };
    // The bounds follow in node order, inner before leaf. The inner box reaches from x = -3 to 11
    // to hold both F and C, so a strand that crosses C passes through the box of each inner node.
    for (uint32_t k = 0; k < depth; ++k) {
        floats({-3, -3, -1, 11, 3, 3});
        floats({10, 0, 0, 10.5f, 0.5f, 0});
    }
    floats({-2, -2, 1, 2, 3, 1});
    words.insert(words.end(), {0, 1});
    // A section's start is the length so far, so it has to be taken right before that section is
    // appended.
    words[4] = static_cast<uint32_t>(words.size());
    floats({10, 0, 0, 10.5f, 0, 0, 10, 0.5f, 0, -2, -2, 1, 0, 3, 1, 2, -2, 1});
    words[5] = static_cast<uint32_t>(words.size());
    floats({-1, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0, -1});
    words[6] = static_cast<uint32_t>(words.size());
    words.insert(words.end(), {0, 1, 2, 3, 4, 5});
    return words;
}

// The shallow tree is the control: the strand starts at z = 0.1 and is cut at z = 1, which leaves
// 0.9 and shows that the hand-built layout is read as meant. The deep tree holds the same two
// triangles, so the different result comes from its depth.
TEST_F(MeshCutKernel, ATreeDeeperThanTheStacksEndsTheDescent) {
    auto strands = std::make_shared<StrandSet>();
    addStrand(*strands, {0.1f, 0.05f, 0.1f}, {0, 0, 0.5f}, 5, 0.0f);
    const auto shallow = cleanuptest::runNode(
        *engine, strands,
        meshCutNode(std::make_shared<const std::vector<uint32_t>>(chainTree(10)), false, 0));
    EXPECT_EQ(nameOf(decisionOf(*strands, shallow.data(), 0)), nameOf(Decision::cut));
    EXPECT_NEAR(polylineLength(shallow.data(), 5), 0.9f, 1e-5f) << "cut at C";
    // Each level leaves a leaf on the stack: C lies past 48 entries, so neither walk reaches it.
    const auto deep = cleanuptest::runNode(
        *engine, strands,
        meshCutNode(std::make_shared<const std::vector<uint32_t>>(chainTree(60)), false, 0));
    // When the descent ends early no crossing has been found, so the strand comes back whole.
    EXPECT_TRUE(cleanuptest::copiedExactly(*strands, deep, 0));
}

} // namespace
} // namespace velloran::gpu
