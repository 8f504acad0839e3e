/*
 * Runs the Jiggle kernel on single nodes and compares the strands it makes with the CPU operator
 * or with geometry worked out by hand. The comparison test evaluates the operator on SwungScalp,
 * caches that result in a graph, lets lowerJiggle derive the lag buffers from it and feeds those
 * to the kernel, so it covers the lowering and the kernel together. The two tests after it write
 * the lag words themselves, which isolates the kernel's own rules for copying and turning. In all
 * of them buffer0 holds the strand lags and buffer1 the triangle responses.
 */
#include "../../operators/tests/operatorFixtures.h"
#include "cleanupKernelFixtures.h"
#include "gpu/JiggleInputs.h"
#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "gpuFixtures.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/ScalarField.h"
#include "mesh/ScalpMesh.h"
#include "strands/ScalpHistory.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace velloran::gpu {
namespace {

using JiggleKernel = cleanuptest::KernelTest;

cleanuptest::OneNode jiggleNode(std::vector<uint32_t> strandLags,
                                std::vector<uint32_t> triangleLags, float strength,
                                const Ramp* profile) {
    cleanuptest::OneNode node;
    node.kernel = cleanuptest::jiggleKernel;
    node.kind = kindNumber(LookKind::Jiggle);
    node.block.value[0] = strength;
    // Only the pointer is kept, so the ramp must outlive the run of the returned node.
    node.ramp = profile;
    node.buffer0 = std::move(strandLags);
    node.buffer1 = std::move(triangleLags);
    node.bindings.aux0 = cleanuptest::nodeBuffer0;
    node.bindings.aux1 = cleanuptest::nodeBuffer1;
    return node;
}

// A strip of eight triangles in the plane z = 0 that swung and slid along x over the frames
// before; strands rise from its triangles with leans of their own, one off the scalp and one of
// a single point.
struct SwungScalp {
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<StrandSet> strands = std::make_shared<StrandSet>();
    GraphInputs graphInputs;
    EvalContext context;

    SwungScalp() {
        std::vector<Vec3f> points;
        std::vector<ScalpMesh::Triangle> triangles;
        // Five columns of two points: even indices lie on y = 0 and odd ones on y = 0.3. The
        // column pair k = 1 therefore gives the triangles {2, 4, 3} and {3, 4, 5}, which share the
        // edge 3-4.
        for (int k = 0; k <= 4; ++k)
            points.insert(points.end(), {{0.25f * float(k), 0, 0}, {0.25f * float(k), 0.3f, 0}});
        for (int k = 0; k < 4; ++k) {
            triangles.push_back({2 * k, 2 * k + 2, 2 * k + 1});
            triangles.push_back({2 * k + 1, 2 * k + 2, 2 * k + 3});
        }
        scalp = std::make_shared<const ScalpMesh>(points, triangles);
        std::vector<std::vector<Vec3f>> frames;
        for (int f = 1; f <= 6; ++f) {
            // Larger f lies further back in time. At f = 6 the strip is turned by -0.48 radians,
            // shifted by -0.3 along x and raised by 0.72 along z; the squared term makes the speed
            // along z change from frame to frame.
            const float a = -0.08f * float(f);
            std::vector<Vec3f> frame = points;
            for (Vec3f& p : frame)
                p = {std::cos(a) * p.x - std::sin(a) * p.y - 0.05f * float(f),
                     std::sin(a) * p.x + std::cos(a) * p.y, p.z + 0.02f * float(f * f)};
            frames.push_back(std::move(frame));
        }
        graphInputs.set("scalp", scalp, 1);
        graphInputs.set("scalpHistory", makeScalpHistory(1.0 / 24.0, frames, {}), 2);
        context.inputs = &graphInputs;
        context.time = 10.0 / 24.0;
        for (int t = 0; t < 10; ++t) {
            // Strand 8 wraps round to triangle 0. Strand 9 names no triangle, so its base is given
            // directly, at y = 0.5 and thus beyond the strip's edge at 0.3.
            const StrandRoot root{t == 9 ? -1 : t % 8, 0.2f + 0.05f * float(t % 3), 0.3f};
            const Vec3f base = t == 9 ? Vec3f{0.5f, 0.5f, 0} : scalp->positionAt(root);
            std::vector<Vec3f> shape;
            // Between 3 and 7 points, so strands of different lengths sit side by side in the
            // point buffer; strand 4 alone has a single point and hence no chord to turn.
            const int count = t == 4 ? 1 : 3 + t % 5;
            for (int j = 0; j < count; ++j) {
                const float k = float(j);
                shape.push_back(base + Vec3f{0.02f * k * float(t % 4), 0.015f * k * k, 0.1f * k});
            }
            strands->addStrand(400 + t, shape, {}, root);
        }
    }
};

TEST_F(JiggleKernel, MatchesTheCpuFromTheLoweredLags) {
    const Ramp rigid(1.0f);
    Ramp tips;
    tips.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    struct Case {
        const char* what;
        double strength;
        const Ramp* profile;
        bool mapped;
    };
    const Case cases[] = {
        {"rigid", 1.0, &rigid, false},
        {"tips lag more", 0.7, &tips, false},
        {"strong", 3.0, &tips, false},
        {"strength mapped per strand", 1.0, &tips, true},
    };
    for (const Case& c : cases) {
        SwungScalp swung;
        gputest::TestGraph g;
        const uint32_t start = g.add("start", "Scatter");
        const uint32_t jiggle = g.add("jiggle", "Jiggle");
        g.link(start, jiggle);
        Operator& op = g.doc.graph.nodeOperator(jiggle);
        op.params().set("strength", c.strength);
        op.params().set("profile", *c.profile);
        cleanuptest::OneNode node = jiggleNode({}, {}, float(c.strength), c.profile);
        if (c.mapped) {
            op.params().setField("strength", std::make_shared<optest::IndexField>(5, false, true));
            // Reads the mapped strength through the same parameter set the CPU operator uses, one
            // value per strand in strand order, so both sides work from the same map.
            const ScalarField strength(op.params(), "strength", nullptr, nullptr);
            for (uint64_t s = 0; s < swung.strands->strandCount(); ++s)
                node.fields.push_back(strength.atStrand(*swung.strands, s));
            node.block.value[0] = 1.0f;
            node.block.field = {1, 0, 0, 0};
        }
        // The evaluation has to come before the lowering, which takes the scalp's motion from the
        // cached result.
        const auto cpu = optest::evaluateOn(op, swung.strands, &swung.context);
        g.cache(start, swung.strands);
        g.cache(jiggle, cpu);

        LookNode planned;
        planned.kind = kindNumber(LookKind::Jiggle);
        planned.node = jiggle;
        // The operator's own frequency and damping are not set here, so these two must equal the
        // values it evaluates with; otherwise the lowered lags would belong to another spring than
        // the CPU's.
        const auto frequency = std::bit_cast<std::array<uint32_t, 2>>(2.0);
        const auto damping = std::bit_cast<std::array<uint32_t, 2>>(0.3);
        planned.extra = {frequency[0], frequency[1], damping[0], damping[1]};
        planned.flags[0] = 12;
        LookInputs cache;
        LookNodeInputs inputs;
        std::string reason;
        ASSERT_TRUE(lowerJiggle(cache, g.doc, planned, inputs, reason)) << reason;
        node.buffer0 = cleanuptest::floatWords(*inputs.jiggle->strandLags);
        node.buffer1 = cleanuptest::floatWords(*inputs.jiggle->triangleLags);

        const auto gpu = cleanuptest::runNode(*engine, swung.strands, node, swung.scalp.get());
        cleanuptest::expectLikeCpu(*swung.strands, *cpu, gpu, c.what);
        for (uint64_t s = 0; s < swung.strands->strandCount(); ++s)
            EXPECT_EQ(cleanuptest::copiedExactly(*swung.strands, gpu, s), s == 4 || s == 9)
                << c.what << ": only the one-point strand and the one off the scalp stay";
    }
}

std::vector<uint32_t> lagWords(Vec3f lag, uint32_t triangle) {
    using cleanuptest::floatBits;
    // The triangle goes in as a plain integer, not as converted float bits. 0xFFFFFFFF is -1 as a
    // signed index and stands for a strand without a root triangle.
    return {floatBits(lag.x), floatBits(lag.y), floatBits(lag.z), triangle};
}

// One triangle without a response of its own.
const std::vector<uint32_t> stillTriangle(12, 0u);

TEST_F(JiggleKernel, NothingToTurnByCopies) {
    const auto strands = gputest::upright({4, 1, 4, 4});
    std::vector<uint32_t> lags;
    // The first two strands do have a sideways lag and are copied for want of a triangle or a
    // second point. The last has a lag of 2 along z, which is also the strand's direction, so
    // adding it to the chord leaves the direction as it was.
    for (const auto& words : {lagWords({1, 0, 0}, 0xFFFFFFFFu), lagWords({1, 0, 0}, 0),
                              lagWords({0, 0, 0}, 0), lagWords({0, 0, 2}, 0)})
        lags.insert(lags.end(), words.begin(), words.end());
    const Ramp one(1.0f);
    const auto gpu =
        cleanuptest::runNode(*engine, strands, jiggleNode(lags, stillTriangle, 1.0f, &one));
    const char* what[] = {"no root triangle", "one point", "no lag", "a lag along the chord"};
    for (uint64_t s = 0; s < 4; ++s)
        EXPECT_TRUE(cleanuptest::copiedExactly(*strands, gpu, s)) << what[s];
}

TEST_F(JiggleKernel, AFullProfileTurnsTheStrandRigidlyTowardItsLag) {
    // A straight strand of three unit segments up z, lagging one unit along x (plus the
    // triangle's response to its chord, along y).
    const auto strands = gputest::upright({4}, 1.0f);
    std::vector<uint32_t> triangle(12, 0u);
    // Word 3 marks the triangle as having a response; it is zero in stillTriangle. Rows start
    // every four words, so word 6 is the z entry of row 1.
    triangle[3] = cleanuptest::floatBits(1.0f);
    triangle[6] = cleanuptest::floatBits(0.5f); // row 1 . chord = 0.5 x 3 along y
    const Ramp one(1.0f);
    const auto gpu = cleanuptest::runNode(*engine, strands,
                                          jiggleNode(lagWords({1, 0, 0}, 0), triangle, 1.0f, &one));
    const Vec3f across{1.0f, 1.5f, 0.0f};
    // The chord (0, 0, 3) plus the offset gives (1, 1.5, 3), whose length is 3.5. The strand turns
    // onto that direction but keeps its unit segments, so its tip lies 3 from the root and not
    // 3.5.
    const Vec3f ray = normalized(Vec3f{0, 0, 3} + across);
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(length(gpu[j] - ray * float(j)), 0.0f, 2e-6f)
            << j << " " << cleanuptest::describe(gpu[j]);
    const float angle = std::acos(dot(ray, Vec3f{0, 0, 1}));
    EXPECT_NEAR(angle, std::atan2(length(across), 3.0f), 1e-6f);
}

} // namespace
} // namespace velloran::gpu
