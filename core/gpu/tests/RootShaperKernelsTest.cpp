/*
 * Runs the Bend, Direction, Transform and Displace kernels on strands rooted on a sphere or a flat
 * plane and compares them with the CPU operators. A test sets parameters on a OneNode and passes
 * it to shape, which plans the node, builds its root frames, dispatches the kernel and evaluates
 * the CPU side. Parameters must be set before that call, because the plan is taken inside it.
 * Beside the comparison, several tests check a result that can be worked out by hand, which would
 * also catch an error common to both sides.
 */
#include "GLTestSupport.h"
#include "shaperKernelFixtures.h"

#include "../../brush/tests/brushFixtures.h"
#include "../../operators/tests/operatorFixtures.h"
#include "gpu/KernelNames.h"
#include "gpu/LookKind.h"
#include "gpu/LookSlots.h"
#include "gpu/RootInputs.h"
#include "gpu/StrandData.h"
#include "graph/ParamSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>

namespace velloran::gpu {
namespace {

using shapertest::NodeDispatch;

// Radians per degree: the node parameters are in degrees, std::sin and std::cos take radians.
constexpr float kDegree = 0.017453292f;

// Both results of one root-shaper node on the same strands.
struct Shaped {
    std::shared_ptr<const StrandSet> cpu;
    // One flat list in strand order. The tests index it with the input's offsets, which works
    // because these nodes keep the point counts.
    std::vector<Vec3f> gpu;
};

class RootShaperKernels : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before an engine is built.
        if (HasFatalFailure())
            return;
        engine = shapertest::engineWith(
            {kernel::Bend, kernel::Direction, kernel::Transform, kernel::Displace});
    }
    void TearDown() override {
        // The engine is released before the base class takes down what its SetUp made, the reverse
        // of the order in SetUp.
        engine.reset();
        GLTest::TearDown();
    }

    // The node planned and dispatched as its row says (aux0 the root frames), and evaluated on
    // the CPU; `limit` strands when not 0, `extra` before the dispatch.
    Shaped shape(shapertest::OneNode& one, int kernel, uint64_t limit = 0,
                 const std::function<void(NodeDispatch&)>& extra = {}) {
        LookNode node = one.plan();
        // The limit is set on the planned node and not on the operator, so the CPU result still
        // covers the whole set. A test that passes a limit must restrict its comparison too.
        node.strandLimit = limit;
        LookNodeInputs inputs;
        std::string reason;
        EXPECT_TRUE(
            buildRootInputs(one.cache, one.graph.doc, one.node, one.scalp.get(), inputs, reason))
            << reason;
        NodeDispatch run(*engine, node, one.strands, one.scalp.get());
        const std::vector<float>& frames = *inputs.root->frames;
        // The size is in bytes, four for each float.
        run.nodeBuffer(0, frames.data(), 4 * frames.size());
        // Comes after the frames are in place and before the dispatch, so extra can change the
        // block or add buffers. The CPU side does not see such a change.
        if (extra)
            extra(run);
        LookBindings bindings;
        // Has to name the node buffer filled above, number 0.
        bindings.aux0 = slot::nodeBuffer(0, 0);
        return {one.cpu(),
                run.runPoints(kernel, shapertest::strandGroups(run.strandCount), bindings)};
    }

    std::unique_ptr<LookEngine> engine;
};

// Straight strands of n points rooted on the flat plane's first triangle, one per direction.
std::shared_ptr<StrandSet> straightStrands(const std::vector<Vec3f>& directions, uint64_t n) {
    const auto plane = brushtest::flatPlane();
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < directions.size(); ++i) {
        // All strands share one root, so they differ in direction and id alone.
        const StrandRoot root{0, 0.3f, 0.3f};
        std::vector<Vec3f> points;
        for (uint64_t j = 0; j < n; ++j)
            points.push_back(plane->positionAt(root) + directions[i] * (0.1f * float(j)));
        // The points are 0.1 apart for a unit direction; a longer vector would spread them in
        // proportion. The ids start at 300.
        strands->addStrand(300 + i, points, std::vector<float>(n, 0.01f), root);
    }
    return strands;
}

// Twelve strands and 109 points, from a single point up to 33. Tests pick strands by index: strand
// 4 is expected off the scalp and strand 5, with 16 points, is long enough to follow a rising
// field. Reordering the counts would change what those tests cover.
const std::vector<uint64_t> kMixedCounts = {1, 2, 3, 5, 8, 16, 16, 7, 33, 4, 12, 2};

// Direction from a strand's first point to its last, read from a kernel's result with the offsets
// of its input. The strand needs two distinct end points, or there is no direction to normalise.
Vec3f chordOf(const std::vector<Vec3f>& points, const StrandSet& strands, uint64_t s) {
    const uint64_t begin = strands.offsets.get()[s];
    return normalized(points[begin + strands.strandPointCount(s) - 1] - points[begin]);
}

void expectSameAsInput(const StrandSet& input, const std::vector<Vec3f>& gpu) {
    shapertest::expectPointsEqual(input, gpu);
}

TEST_F(RootShaperKernels, BendMatchesTheCpuForEveryTarget) {
    const auto sphere = shapertest::uvSphere();
    for (const char* along : {"normal", "tangent", "direction"}) {
        shapertest::OneNode bend("Bend", kindNumber(LookKind::Bend),
                                 shapertest::sphereStrands(kMixedCounts, *sphere), sphere);
        bend.params().set("along", std::string(along));
        bend.params().set("angle", 55.0);
        // With start at 0.2 and end at 0.7 the turn is spread over a middle part of the strand, so
        // segments before, inside and after that range are compared.
        bend.params().set("start", 0.2);
        bend.params().set("end", 0.7);
        bend.params().set("randomness", 0.6);
        // About 1.06 long, so a difference in how the two sides treat the vector's length can
        // show.
        bend.params().set("direction", Vec3f{0.3f, 0.2f, -1.0f});
        bend.params().set("seed", 4LL);
        const Shaped out = shape(bend, kernel::Bend);
        SCOPED_TRACE(along);
        shapertest::expectPointsNear(*out.cpu, out.gpu);
    }
}

TEST_F(RootShaperKernels, BendCopiesWithoutAngleOrChord) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = shapertest::sphereStrands(kMixedCounts, *sphere);
    shapertest::OneNode flat("Bend", kindNumber(LookKind::Bend), strands, sphere);
    // The strands themselves could be bent; the zero angle alone makes this a copy, and the
    // comparison is exact.
    flat.params().set("angle", 0.0);
    expectSameAsInput(*strands, shape(flat, kernel::Bend).gpu);

    // A strand that comes back to its root has no chord to bend.
    auto loop = std::make_shared<StrandSet>();
    const Vec3f root = sphere->positionAt({3, 0.3f, 0.3f});
    // The last point is the very same value as the first, so the chord is exactly zero although
    // the strand has length.
    loop->addStrand(9, {root, root + Vec3f{0.1f, 0.2f, 0.0f}, root + Vec3f{0.2f, 0.0f, 0.1f}, root},
                    {}, StrandRoot{3, 0.3f, 0.3f});
    shapertest::OneNode closed("Bend", kindNumber(LookKind::Bend), loop, sphere);
    // Not zero, so that the copy must come from the missing chord and not from the angle.
    closed.params().set("angle", 70.0);
    expectSameAsInput(*loop, shape(closed, kernel::Bend).gpu);
}

TEST_F(RootShaperKernels, BendNeverTurnsPastTheTarget) {
    // Leans 30 degrees from the plane's normal (0, 1, 0) towards x. A turn by the full 120 degrees
    // would carry the chord 90 degrees past the normal, to (-1, 0, 0).
    const Vec3f tilted{std::sin(30.0f * kDegree), std::cos(30.0f * kDegree), 0.0f};
    const auto strands = straightStrands({tilted}, 6);
    shapertest::OneNode bend("Bend", kindNumber(LookKind::Bend), strands, brushtest::flatPlane());
    bend.params().set("angle", 120.0);
    bend.params().set("end", 0.0); // every segment turns by the whole angle
    const Shaped out = shape(bend, kernel::Bend);
    shapertest::expectPointsNear(*out.cpu, out.gpu);
    const Vec3f chord = chordOf(out.gpu, *strands, 0);
    EXPECT_NEAR(chord.x, 0.0f, 1e-5f) << "turned by 30 degrees onto the normal, not 120";
    EXPECT_NEAR(chord.y, 1.0f, 1e-6f);
}

TEST_F(RootShaperKernels, BendAlongTheNormalOfAStrandOnIt) {
    // One strand along the normal and one against it. In both cases the cross product of chord and
    // target is zero and gives no axis to turn about.
    const auto strands = straightStrands({{0, 1, 0}, {0, -1, 0}}, 5);
    shapertest::OneNode bend("Bend", kindNumber(LookKind::Bend), strands, brushtest::flatPlane());
    bend.params().set("angle", 40.0);
    bend.params().set("end", 0.0);
    const Shaped out = shape(bend, kernel::Bend);
    shapertest::expectPointsNear(*out.cpu, out.gpu);
    // About the binormal (0, 0, 1) by -40 degrees: the plane has no texture directions, so the
    // frame's tangent is the direction parameter (1, 0, 0).
    const Vec3f chord = chordOf(out.gpu, *strands, 0);
    // The first strand already lies on its target, yet it is turned away by the whole 40 degrees,
    // to about (0.643, 0.766, 0). The limit of the test before does not apply in this case.
    EXPECT_NEAR(chord.x, std::sin(40.0f * kDegree), 1e-6f);
    EXPECT_NEAR(chord.y, std::cos(40.0f * kDegree), 1e-6f);
    EXPECT_NEAR(chord.z, 0.0f, 1e-6f);
    // Strand 1 starts at point 5. It must come back bit for bit, not turned about some arbitrary
    // axis.
    const uint64_t against = strands->offsets.get()[1];
    for (uint64_t j = 0; j < 5; ++j)
        EXPECT_EQ(out.gpu[against + j], strands->strandPoints(1)[j])
            << "against the normal, point " << j;
}

TEST_F(RootShaperKernels, DirectionMatchesTheCpu) {
    const auto sphere = shapertest::uvSphere();
    for (const char* along : {"tangent", "direction"}) {
        shapertest::OneNode aim("Direction", kindNumber(LookKind::Direction),
                                shapertest::sphereStrands(kMixedCounts, *sphere), sphere);
        aim.params().set("along", std::string(along));
        aim.params().set("inclination", 60.0);
        aim.params().set("roll", 25.0);
        aim.params().set("strength", 0.7);
        // With both random ranges on, the kernel agrees with the CPU only if it draws the same
        // numbers for each strand.
        aim.params().set("inclinationRandom", 15.0);
        aim.params().set("rollRandom", 40.0);
        aim.params().set("direction", Vec3f{1.0f, 0.5f, 0.0f});
        aim.params().set("seed", 11LL);
        const Shaped out = shape(aim, kernel::Direction);
        SCOPED_TRACE(along);
        shapertest::expectPointsNear(*out.cpu, out.gpu);
    }
}

TEST_F(RootShaperKernels, DirectionLeavesRootsOffTheScalpAndStopsAtFullStrength) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = shapertest::sphereStrands(kMixedCounts, *sphere);
    // Keeps the points of the first pass for the second, so strength 1 must come before 2 in the
    // list below.
    std::vector<Vec3f> full;
    for (const double strength : {1.0, 2.0}) {
        shapertest::OneNode aim("Direction", kindNumber(LookKind::Direction), strands, sphere);
        aim.params().set("inclination", 80.0);
        aim.params().set("strength", strength);
        const Shaped out = shape(aim, kernel::Direction);
        shapertest::expectPointsNear(*out.cpu, out.gpu);
        // Strand 4 starts at point 11 and has 8 points. Without a frame there is nothing to aim
        // by, so its points must equal the input exactly, whatever the strength.
        const uint64_t off = strands->offsets.get()[4];
        for (uint64_t j = 0; j < strands->strandPointCount(4); ++j)
            EXPECT_EQ(out.gpu[off + j], strands->strandPoints(4)[j])
                << "off the scalp, point " << j;
        if (strength == 1.0)
            full = out.gpu;
        else
            EXPECT_EQ(out.gpu, full) << "a strength above 1 acts as 1";
    }
}

TEST_F(RootShaperKernels, TransformMatchesTheCpuInBothSpaces) {
    const auto sphere = shapertest::uvSphere();
    for (const char* space : {"strand", "world"}) {
        shapertest::OneNode move("Transform", kindNumber(LookKind::Transform),
                                 shapertest::sphereStrands(kMixedCounts, *sphere), sphere);
        move.params().set("space", std::string(space));
        move.params().set("translate", Vec3f{0.1f, -0.2f, 0.05f});
        // Turns about two axes together with a scale and an offset: these steps do not commute, so
        // applying them in another order than the CPU would move the points.
        move.params().set("rotate", Vec3f{20.0f, 0.0f, -35.0f});
        move.params().set("scale", 1.3);
        move.params().set("pivot", Vec3f{0.2f, 0.9f, -0.1f});
        move.params().set("translateRandom", Vec3f{0.05f, 0.0f, 0.1f});
        move.params().set("rotateRandom", Vec3f{10.0f, 30.0f, 0.0f});
        move.params().set("scaleRandom", 0.4);
        move.params().set("seed", 3LL);
        const Shaped out = shape(move, kernel::Transform);
        SCOPED_TRACE(space);
        shapertest::expectPointsNear(*out.cpu, out.gpu);
    }
}

TEST_F(RootShaperKernels, AnIdentityTransformCopies) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = shapertest::sphereStrands(kMixedCounts, *sphere);
    shapertest::OneNode still("Transform", kindNumber(LookKind::Transform), strands, sphere);
    // flags[1] is how the plan marks the identity. It is checked first because the exact
    // comparison below relies on the kernel copying; turning and scaling by neutral values could
    // still round.
    ASSERT_NE(still.plan().flags[1], 0u) << "the defaults are the identity";
    shapertest::expectPointsEqual(*strands, shape(still, kernel::Transform).gpu);
}

TEST_F(RootShaperKernels, TransformInWorldSpaceTurnsAboutThePivot) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = shapertest::sphereStrands(kMixedCounts, *sphere);
    // Lies away from the roots, so turning about a root or the origin would not pass the distance
    // check below.
    const Vec3f pivot{0.3f, 1.2f, -0.4f};
    shapertest::OneNode move("Transform", kindNumber(LookKind::Transform), strands, sphere);
    move.params().set("space", std::string("world"));
    move.params().set("rotate", Vec3f{35.0f, -50.0f, 70.0f});
    move.params().set("pivot", pivot);
    const Shaped out = shape(move, kernel::Transform);
    shapertest::expectPointsNear(*out.cpu, out.gpu);
    const std::vector<Vec3f>& in = strands->points.get();
    // The scale is left at its default and there is no translation, so the node is a pure
    // rotation: it keeps each point's distance to the pivot. This check does not depend on the CPU
    // result.
    for (std::size_t p = 0; p < in.size(); ++p)
        EXPECT_NEAR(length(out.gpu[p] - pivot), length(in[p] - pivot), 2e-6f) << "point " << p;
}

TEST_F(RootShaperKernels, TransformScaledBelowZeroCollapsesOntoTheOffset) {
    // The node's scale randomness stops at 1, where 1 + r2.z never falls below 0: the block's
    // is set to 5 here, and the strands it would scale below zero must land where scale 0
    // puts them, never turned inside out.
    const auto sphere = shapertest::uvSphere();
    const auto strands = shapertest::sphereStrands(kMixedCounts, *sphere);
    shapertest::OneNode flat("Transform", kindNumber(LookKind::Transform), strands, sphere);
    flat.params().set("translate", Vec3f{0.0f, 0.1f, 0.0f});
    flat.params().set("scale", 0.0);
    // Scale 0 on the CPU gives the expected places: every point of a strand at its root plus the
    // offset.
    const std::shared_ptr<const StrandSet> collapsed = flat.cpu();
    shapertest::OneNode move("Transform", kindNumber(LookKind::Transform), strands, sphere);
    move.params().set("translate", Vec3f{0.0f, 0.1f, 0.0f});
    move.params().set("scaleRandom", 1.0);
    move.params().set("seed", 21LL);
    const LookNode node = move.plan();
    // Confirms that value 1 of the plan is the scale randomness, since the dispatch below
    // overwrites that entry by its index.
    ASSERT_EQ(node.values[1], 1.0f);
    // The same kind and seed as the planned node, so the numbers drawn here are the ones the
    // kernel reads. A different seed in either place would sort the strands wrongly.
    const StrandDataLayout layout = strandDataLayout({StrandDataNode{node.kind, node.seed}});
    const std::vector<uint32_t> data =
        fillStrandData(strands->ids.get(), std::vector<Vec3f>(strands->strandCount()),
                       std::vector<uint8_t>(strands->strandCount()),
                       {StrandDataNode{node.kind, node.seed}}, layout);
    // out.cpu is left unused: the 5 reaches the block alone, so the CPU result belongs to a
    // randomness of 1.
    const Shaped out =
        shape(move, kernel::Transform, 0, [](NodeDispatch& run) { run.block.value[1] = 5.0f; });
    int below = 0;
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        // Records have four words and lie in blocks as long as the strand count. The + 1 picks the
        // node's second block, and word 2 of a record is its z.
        const uint64_t r2 = (layout.firstBlocks[0] + 1) * strands->strandCount() + s;
        // The scale is 1 + 5z, so a strand goes below zero when z is under -0.2: z = -0.5 gives
        // -1.5, while z = -0.1 gives 0.5.
        const bool scaledAway = 1.0f + 5.0f * std::bit_cast<float>(data[4 * r2 + 2]) < 0.0f;
        below += scaledAway ? 1 : 0;
        const uint64_t begin = strands->offsets.get()[s];
        for (uint64_t j = 0; j < strands->strandPointCount(s); ++j) {
            const Vec3f want = collapsed->strandPoints(s)[j];
            if (scaledAway) {
                EXPECT_NEAR(out.gpu[begin + j].x, want.x, 1e-6f)
                    << "strand " << s << " point " << j;
                EXPECT_NEAR(out.gpu[begin + j].y, want.y, 1e-6f)
                    << "strand " << s << " point " << j;
                EXPECT_NEAR(out.gpu[begin + j].z, want.z, 1e-6f)
                    << "strand " << s << " point " << j;
            } else if (j > 0) {
                // Measured from the strand's own moved root, so the offset cancels out. The root
                // is skipped, its distance to itself being 0. This keeps a kernel that collapsed
                // everything from passing.
                EXPECT_GT(length(out.gpu[begin + j] - out.gpu[begin]), 1e-3f)
                    << "strand " << s << " point " << j << " scaled by more than 0";
            }
        }
    }
    // Without such a strand the checks above would pass and prove nothing, for example after a
    // change of seed or counts.
    EXPECT_GT(below, 0) << "the fixture needs a strand scaled below zero";
}

TEST_F(RootShaperKernels, ALimitedTransformDrawsItsOwnStrandsNumbers) {
    const auto sphere = shapertest::uvSphere();
    // Neighbouring strands have different point counts, so mixing up two strands also shows in the
    // layout of the points.
    const auto strands = shapertest::sphereStrands({3, 5, 4, 6, 2, 5, 7, 3}, *sphere);
    shapertest::OneNode move("Transform", kindNumber(LookKind::Transform), strands, sphere);
    move.params().set("rotateRandom", Vec3f{40.0f, 60.0f, 80.0f});
    move.params().set("scaleRandom", 0.8);
    move.params().set("seed", 5LL);
    // Dispatches three of the eight strands. The random numbers lie in blocks one strand count
    // long, so reading them with a count other than the one they were filled with would give a
    // strand another's numbers.
    const Shaped out = shape(move, kernel::Transform, 3);
    shapertest::expectPointsNear(*out.cpu, out.gpu, 3);
}

TEST_F(RootShaperKernels, DisplaceMatchesTheCpuAlongNormalAndDirection) {
    const auto sphere = shapertest::uvSphere();
    for (const char* along : {"normal", "direction"}) {
        const auto strands = shapertest::sphereStrands(kMixedCounts, *sphere);
        shapertest::OneNode push("Displace", kindNumber(LookKind::Displace), strands, sphere);
        push.params().set("along", std::string(along));
        push.params().set("distance", 0.15);
        // About 2.24 long and not a unit vector, so the distance comes out like the CPU's only if
        // both treat the length alike.
        push.params().set("direction", Vec3f{0.0f, 2.0f, 1.0f});
        const Shaped out = shape(push, kernel::Displace);
        SCOPED_TRACE(along);
        shapertest::expectPointsNear(*out.cpu, out.gpu);
        for (uint64_t s = 0; s < strands->strandCount(); ++s) {
            // An empty strand has no first point to read. The counts used here have none, so the
            // guard matters when they change.
            if (strands->strandPointCount(s) > 0) {
                EXPECT_EQ(out.gpu[strands->offsets.get()[s]], strands->strandPoints(s)[0])
                    << "the root of strand " << s << " moved";
            }
        }
    }
}

TEST_F(RootShaperKernels, DisplaceByAPerPointFieldPushesPointByPoint) {
    const auto sphere = shapertest::uvSphere();
    const auto strands = shapertest::sphereStrands(kMixedCounts, *sphere);
    shapertest::OneNode push("Displace", kindNumber(LookKind::Displace), strands, sphere);
    push.params().set("distance", 0.2);
    // Set so that the growth checked at the end comes from the field and not from the profile.
    push.params().set("profile", Ramp(1.0f));
    const auto field = std::make_shared<const optest::IndexField>(8.0f, true, true);
    // This reaches the CPU operator; the kernel gets the same field as the sampled values below.
    push.params().setField("distance", field);
    // One value per point, strand by strand, in the order the points are stored in. A skipped
    // point would shift the values of those after it.
    std::vector<float> values;
    for (uint64_t s = 0; s < strands->strandCount(); ++s)
        for (uint64_t j = 0; j < strands->strandPointCount(s); ++j)
            values.push_back(field->atPoint(*strands, s, j));
    // shape does not upload the field's values itself, so they are mapped in the extra step, just
    // before the dispatch.
    const Shaped out =
        shape(push, kernel::Displace, 0, [&](NodeDispatch& run) { run.mapSlot(0, 2, values); });
    shapertest::expectPointsNear(*out.cpu, out.gpu);
    // Strand 5 starts at point 19 and has 16 points.
    const uint64_t begin = strands->offsets.get()[5];
    // Starting from 0 requires that point 1 moves at all; from there each push must be larger than
    // the one before.
    float before = 0.0f;
    for (uint64_t j = 1; j < strands->strandPointCount(5); ++j) {
        const float push = length(out.gpu[begin + j] - strands->strandPoints(5)[j]);
        EXPECT_GT(push, before) << "point " << j << " of a field rising along the strand";
        before = push;
    }
}

} // namespace
} // namespace velloran::gpu
