/*
 * Runs the RestoreLength kernel on small strand sets and compares the points with the CPU
 * operator's or with positions worked out by hand. restoreNode turns a mode and a Reference into
 * the flags and buffers of one dispatch; for an uploaded reference it goes through lowerReference,
 * which builds a small graph and takes the tables that buildPartnerInputs makes from it. deformed
 * supplies an input that differs from its own rest shape, so that a kernel that merely copied its
 * input would show up. The strand numbers used in the tests are tied to the point counts and to
 * what deformed does to strands 2 and 3.
 */
#include "../../operators/tests/operatorFixtures.h"
#include "cleanupKernelFixtures.h"
#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/PartnerInputs.h"
#include "gpuFixtures.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <set>

namespace velloran::gpu {
namespace {

using RestoreLengthKernel = cleanuptest::KernelTest;

// The two ways the kernel gets its reference. With uploaded, buffers 0 and 1 hold the tables from
// lowerReference; with earlierNode, buffer 0 holds bare points and flag[1] tells the kernel so.
enum class Reference { uploaded, earlierNode };

// The number goes into flag[0]. "segments" has no test of its own: any string other than "scale"
// and "even" gives 0.
uint32_t modeNumber(const std::string& mode) {
    return mode == "scale" ? 1u : mode == "even" ? 2u : 0u;
}

// The RestoreLength node's uploaded reference, lowered as the planner does.
std::shared_ptr<const RestoreInputs> lowerReference(std::shared_ptr<const StrandSet> strands,
                                                    std::shared_ptr<const StrandSet> reference) {
    gputest::TestGraph g;
    const uint32_t start = g.add("start", "Scatter");
    const uint32_t node = g.add("node", "RestoreLength");
    const uint32_t source = g.add("reference", "Scatter");
    g.link(start, node);
    // The reference goes into input 1, beside the strands linked just above.
    g.link(source, node, 1);
    g.output(node);
    g.cache(start, std::move(strands));
    g.cache(source, std::move(reference));
    const std::vector<LookStep> steps = {LookStep{kindNumber(LookKind::RestoreLength), node}};
    const std::set<uint32_t> runNodes;
    // The step holds plain pointers to steps and runNodes, so both locals must stay alive until
    // buildPartnerInputs returns.
    PartnerStep step;
    step.steps = &steps;
    step.runNodes = &runNodes;
    LookInputs cache;
    LookNodeInputs inputs;
    std::string reason;
    // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that returns
    // void.
    EXPECT_TRUE(buildPartnerInputs(cache, g.doc, step, inputs, reason)) << reason;
    return inputs.restore;
}

// The node's dispatch: in mode "even" without a reference, else with the uploaded one or with
// the reference's points standing for an earlier node's result (same strands).
cleanuptest::OneNode restoreNode(const std::string& mode, Reference from,
                                 std::shared_ptr<const StrandSet> input,
                                 std::shared_ptr<const StrandSet> reference) {
    cleanuptest::OneNode node;
    node.kernel = cleanuptest::restoreLengthKernel;
    node.kind = kindNumber(LookKind::RestoreLength);
    node.block.flag[0] = modeNumber(mode);
    node.block.flag[1] = from == Reference::earlierNode ? 1u : 0u;
    // Leaves before the reference is touched, so this mode may be given a null one. No node buffer
    // is bound either.
    if (mode == "even")
        return node;
    node.bindings.aux0 = cleanuptest::nodeBuffer0;
    if (from == Reference::earlierNode) {
        // The points go up as raw words, three per point: 4 points make 12 words. No offsets or
        // ids go with them, so the reference must have the same strands and point counts as the
        // input.
        const std::vector<Vec3f>& points = reference->points.get();
        const auto* words = reinterpret_cast<const uint32_t*>(points.data());
        node.buffer0.assign(words, words + 3 * points.size());
        return node;
    }
    const auto restore = lowerReference(std::move(input), std::move(reference));
    // The order matters to the kernel: rest lengths in buffer 0, bound as aux0 above, and first
    // segments in buffer 1, bound as aux1. The earlier-node path leaves aux1 unbound.
    node.buffer0 = cleanuptest::floatWords(*restore->restLengths);
    node.buffer1 = cleanuptest::floatWords(*restore->firstSegments);
    node.bindings.aux1 = cleanuptest::nodeBuffer1;
    return node;
}

// The strands after a deformer: stretched unevenly, bent, one strand collapsed onto its root and
// one with a point on top of the one before.
std::shared_ptr<StrandSet> deformed(const StrandSet& rest) {
    // Works on a copy, since the caller goes on using rest as the reference.
    auto strands = std::make_shared<StrandSet>(rest);
    std::vector<Vec3f>& points = strands->mutablePoints();
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        const Vec3f root = points[offsets[s]];
        for (uint64_t j = offsets[s] + 1; j < offsets[s + 1]; ++j) {
            // k counts points from the root. On strand 3 the offset from the root grows by 1.3, on
            // strands 0, 4 and 8 by nothing; the bend then adds (0.12, -0.04, 0) at k = 2. The
            // root itself is skipped and stays put.
            const float k = float(j - offsets[s]);
            points[j] = root + (points[j] - root) * (1.0f + 0.1f * float(s % 4)) +
                        Vec3f{0.03f * k * k, -0.02f * k, 0.0f};
        }
    }
    // Strand 3 loses its whole length. This and the next step overwrite what the loop did, so they
    // must follow it, and they need at least four strands with three points or more in strand 2.
    for (uint64_t j = offsets[3]; j < offsets[4]; ++j)
        points[j] = points[offsets[3]];
    // Strand 2 gets one segment of zero length in its middle, which has no direction of its own.
    points[offsets[2] + 2] = points[offsets[2] + 1];
    return strands;
}

TEST_F(RestoreLengthKernel, MatchesTheCpuInEveryMode) {
    // Strand 5 has a single point and strand 7 is the one whose id is changed below; the checks at
    // the end name both by index, so keep them in place when changing the counts.
    const std::vector<uint64_t> counts = {6, 6, 5, 8, 2, 1, 6, 7, 12, 3};
    const auto rest = optest::wavyStrands(counts);
    const auto input = deformed(*rest);
    // A reference of other point counts (resampled) and one id missing (no reference).
    auto resampled = optest::wavyStrands({9, 4, 5, 8, 2, 1, 11, 7, 5, 3});
    // Strand 7 keeps its 7 points, so the changed id, and not a different count, is what leaves it
    // without a partner.
    resampled->ids.mutate(resampled->arrayMutex)[7] = 1;
    struct Case {
        const char* what;
        std::string mode;
        Reference from;
        std::shared_ptr<const StrandSet> reference;
    };
    // The resampled set is paired with the uploaded path alone: its point counts differ from the
    // input's on strands 0, 1, 6 and 8, which bare points from an earlier node could not express.
    const Case cases[] = {
        {"segments, uploaded", "segments", Reference::uploaded, rest},
        {"segments, resampled", "segments", Reference::uploaded, resampled},
        {"segments, earlier node", "segments", Reference::earlierNode, rest},
        {"scale, uploaded", "scale", Reference::uploaded, rest},
        {"scale, resampled", "scale", Reference::uploaded, resampled},
        {"scale, earlier node", "scale", Reference::earlierNode, rest},
        {"even", "even", Reference::uploaded, nullptr},
    };
    for (const Case& c : cases) {
        const auto op = optest::makeOperator("RestoreLength", {{"mode", c.mode}});
        const auto cpu = optest::evaluatePairOn(*op, input, c.reference);
        const auto gpu =
            cleanuptest::runNode(*engine, input, restoreNode(c.mode, c.from, input, c.reference));
        cleanuptest::expectLikeCpu(*input, *cpu, gpu, c.what);
        // Works in both directions: strand 7 must be an exact copy with the resampled reference
        // and must differ from the input with rest. Mode "even" is left out because it respaces a
        // strand without needing a reference.
        if (c.mode != "even") {
            EXPECT_EQ(cleanuptest::copiedExactly(*input, gpu, 7), c.reference == resampled)
                << c.what << ": a strand without reference is copied";
        }
        // A single point has no segment to restore, so strand 5 comes back unchanged in each of
        // the modes.
        EXPECT_TRUE(cleanuptest::copiedExactly(*input, gpu, 5)) << c.what << ": one point";
    }
}

TEST_F(RestoreLengthKernel, EvenSpacingReadsNoReferenceAndKeepsAPointLikeStrandAtItsRoot) {
    auto input = gputest::upright({4, 3});
    // Points 0 to 3 are the first strand and 4 to 6 the second. The first gets segments of 0.1,
    // 0.9 and 2, a length of 3 in all, so even spacing puts its points 1 apart.
    std::vector<Vec3f>& points = input->mutablePoints();
    points[1] = {0.0f, 0.0f, 0.1f};
    points[2] = {0.0f, 0.0f, 1.0f};
    points[3] = {0.0f, 0.0f, 3.0f};
    for (int j = 5; j < 7; ++j)
        points[j] = points[4];
    // Garbage where a reference would be: mode 2 binds none and reads none.
    cleanuptest::OneNode node = restoreNode("even", Reference::uploaded, input, nullptr);
    // The word is a float NaN. If it entered a length it would spread into the points, and the
    // comparisons below would fail.
    node.buffer0.assign(64, 0x7FC00000u);
    const auto gpu = cleanuptest::runNode(*engine, input, node);
    const std::vector<Vec3f> expected = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}};
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(length(gpu[j] - expected[j]), 0.0f, 1e-6f) << cleanuptest::describe(gpu[j]);
    for (int j = 4; j < 7; ++j)
        EXPECT_EQ(cleanuptest::describe(gpu[j]), cleanuptest::describe(points[4])) << j;
}

TEST_F(RestoreLengthKernel, PointsOnThePreviousPlacedPointGoOnAlongItsSegment) {
    // Point 1 on the root takes the reference's first segment; point 2 on the placed point 1
    // goes on along the segment placed before it.
    auto input = gputest::upright({4});
    // Point 2 of the input lies exactly where point 1 will be placed, not where point 1 is in the
    // input. The case arises only because directions are taken from the placed points, so the
    // points must be handled from the root outward.
    input->mutablePoints() = {{0, 0, 0}, {0, 0, 0}, {0, 0.6f, 0.8f}, {1, 0, 2}};
    auto reference = gputest::upright({4});
    // The three segments are 1 long each and the first points along (0, 0.6, 0.8). Point 1
    // therefore lands there, and point 2 one more unit along the same line, at (0, 1.2, 1.6).
    reference->mutablePoints() = {{0, 0, 0}, {0, 0.6f, 0.8f}, {0, 0.6f, 1.8f}, {0, 0.6f, 2.8f}};
    const std::vector<Vec3f> expected = {{0, 0, 0}, {0, 0.6f, 0.8f}, {0, 1.2f, 1.6f}};
    for (const Reference from : {Reference::uploaded, Reference::earlierNode}) {
        const auto gpu =
            cleanuptest::runNode(*engine, input, restoreNode("segments", from, input, reference));
        const auto op = optest::makeOperator("RestoreLength", {{"mode", std::string("segments")}});
        cleanuptest::expectLikeCpu(*input, *optest::evaluatePairOn(*op, input, reference), gpu,
                                   "on the previous point");
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(length(gpu[j] - expected[j]), 0.0f, 1e-6f)
                << j << " " << cleanuptest::describe(gpu[j]);
        // Point 3 goes toward its input point from the placed point 2, one unit on.
        const Vec3f toward = normalized(Vec3f{1, 0, 2} - gpu[2]);
        EXPECT_NEAR(length(gpu[3] - (gpu[2] + toward)), 0.0f, 1e-6f)
            << cleanuptest::describe(gpu[3]);
    }
}

TEST_F(RestoreLengthKernel, ScalingLeavesAStrandOfNoLength) {
    auto input = gputest::upright({3, 3});
    std::vector<Vec3f>& points = input->mutablePoints();
    // Strand 0 has length 0, so no factor can bring it to the reference's length; it has to come
    // back as it was.
    points[1] = points[2] = points[0];
    const auto reference = gputest::upright({3, 3}, 2.0f);
    const auto gpu = cleanuptest::runNode(
        *engine, input, restoreNode("scale", Reference::uploaded, input, reference));
    EXPECT_TRUE(cleanuptest::copiedExactly(*input, gpu, 0));
    // Strand 1 starts at point 3. Its reference has two segments of 2, hence the length of 4; it
    // shows that the collapsed strand does not stop its neighbour from being scaled.
    EXPECT_NEAR(polylineLength(gpu.data() + 3, 3), 4.0f, 1e-6f) << "scaled to the reference";
}

} // namespace
} // namespace velloran::gpu
