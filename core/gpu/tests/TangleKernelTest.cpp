/*
 * Runs the tangle kernel on small strand sets and compares the moved points with the CPU
 * operator's result or with positions worked out by hand. Each strand has a four-word pair record;
 * tangleNode() packs these records and the span settings into a node that runNode() executes. The
 * first test obtains its pairs from buildPartnerInputs(), after the CPU result has been cached in
 * the graph. The others write the records directly, which lets them isolate phase, weight, reach
 * and missing partners.
 */
#include "../../operators/tests/operatorFixtures.h"
#include "cleanupKernelFixtures.h"
#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/PartnerInputs.h"
#include "gpuFixtures.h"
#include "graph/ScalarField.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <set>

namespace velloran::gpu {
namespace {

using TangleKernel = cleanuptest::KernelTest;

// The defaults pull at full strength with no reach limit, since a reach of 0 means unlimited. On a
// three-point strand with phase 0 they affect just the middle point.
struct TangleSpan {
    float strength = 1.0f;
    float start = 0.25f;
    float span = 0.5f;
    float reach = 0.0f;
};

cleanuptest::OneNode tangleNode(std::vector<uint32_t> pairs, const TangleSpan& span) {
    cleanuptest::OneNode node;
    node.kernel = cleanuptest::tangleKernel;
    node.kind = kindNumber(LookKind::Tangle);
    // The order is fixed: strength sits in slot 0, which the mapped case later overrides with one
    // value per strand.
    node.block.value = {span.strength, span.start, span.span, span.reach};
    node.buffer0 = std::move(pairs);
    node.bindings.aux0 = cleanuptest::nodeBuffer0;
    return node;
}

// The buffer holds integers, so phase and weight travel as their float bits. The fourth word pads
// the record to four words, and records follow strand order.
std::vector<uint32_t> pairWords(uint32_t partner, float phase, float weight) {
    return {partner, cleanuptest::floatBits(phase), cleanuptest::floatBits(weight), 0u};
}

// Strands of roots 0.12 apart on a 5 x 4 grid, of 2 to 9 points and one of a single point,
// each rising with a lean of its own.
std::shared_ptr<StrandSet> matted() {
    auto strands = std::make_shared<StrandSet>();
    for (int i = 0; i < 20; ++i) {
        // Column is i % 5 and row is the integer quotient i / 5, so strand 7 stands at column 2,
        // row 1.
        const Vec3f root{0.12f * float(i % 5), 0.12f * float(i / 5), 0.0f};
        // The remainder runs from 0 to 7, giving 2 to 9 points: strand 0 gets 2, strand 3 gets 2 +
        // 15 % 8 = 9. Strand 7 is the exception with a single point.
        const int count = i == 7 ? 1 : 2 + (i * 5) % 8;
        std::vector<Vec3f> points;
        for (int j = 0; j < count; ++j) {
            const float k = float(j);
            points.push_back(root +
                             Vec3f{0.02f * k * float(i % 3), -0.015f * k * float(i % 2), 0.1f * k});
        }
        // Ids fall as indices rise, from 9000 down to 8791, so code that confused ids with indices
        // or relied on ascending ids would show up.
        strands->addStrand(9000 - 11 * uint64_t(i), points, {}, StrandRoot{});
    }
    return strands;
}

TEST_F(TangleKernel, MatchesTheCpuOnItsOwnPairing) {
    const auto strands = matted();
    struct Case {
        const char* what;
        double start, span, reach, strength;
        bool mappedStrength;
    };
    const Case cases[] = {
        {"defaults", 0.3, 0.4, 0.25, 0.8, false},
        {"no reach limit", 0.3, 0.4, 0.0, 0.8, false},
        {"a wide span near the tip", 0.7, 0.8, 0.3, 1.0, false},
        {"strength mapped per strand", 0.1, 0.3, 0.0, 1.0, true},
    };
    for (const Case& c : cases) {
        gputest::TestGraph g;
        const uint32_t start = g.add("start", "Scatter");
        const uint32_t node = g.add("node", "Tangle");
        g.link(start, node);
        g.output(node);
        Operator& op = g.doc.graph.nodeOperator(node);
        for (const optest::Setting& setting : {optest::Setting{"fraction", 1.0},
                                               {"start", c.start},
                                               {"span", c.span},
                                               {"reach", c.reach},
                                               {"strength", c.strength},
                                               {"sameClump", false},
                                               {"regionChannel", std::string()},
                                               {"seed", 5LL}})
            op.params().set(setting.name, setting.value);
        if (c.mappedStrength)
            op.params().setField("strength",
                                 std::make_shared<optest::IndexField>(25.0f, false, true));
        // The CPU result has to be computed and cached before buildPartnerInputs() runs, since the
        // graph given to it holds both the input strands and this node's result.
        const auto cpu = optest::evaluateOn(op, strands);
        g.cache(start, strands);
        g.cache(node, cpu);
        const std::vector<LookStep> steps = {LookStep{kindNumber(LookKind::Tangle), node}};
        const std::set<uint32_t> runNodes;
        PartnerStep step;
        // The step keeps pointers to the local vector and set, which must stay alive through the
        // call. The empty set means that no node is marked as part of the run.
        step.steps = &steps;
        step.runNodes = &runNodes;
        LookInputs cache;
        LookNodeInputs inputs;
        std::string reason;
        ASSERT_TRUE(buildPartnerInputs(cache, g.doc, step, inputs, reason)) << reason;

        cleanuptest::OneNode tangle =
            tangleNode(*inputs.tangle->pairs,
                       {float(c.strength), float(c.start), float(c.span), float(c.reach)});
        if (c.mappedStrength) {
            const ScalarField strength(op.params(), "strength", nullptr, nullptr);
            tangle.block.value[0] = 1.0f;
            // The 1 in the first slot marks strength as mapped. The values are pushed in strand
            // order, one per strand, and come from the same field the CPU operator was given.
            tangle.block.field = {1, 0, 0, 0};
            for (uint64_t s = 0; s < strands->strandCount(); ++s)
                tangle.fields.push_back(strength.atStrand(*strands, s));
        }
        const auto gpu = cleanuptest::runNode(*engine, strands, tangle);
        cleanuptest::expectLikeCpu(*strands, *cpu, gpu, c.what);
        // Counts strands that differ from the input at all. More than 5 of the 20 must move,
        // otherwise a kernel that did nothing could pass on small tolerances.
        uint64_t pulled = 0;
        for (uint64_t s = 0; s < strands->strandCount(); ++s) {
            pulled += cleanuptest::copiedExactly(*strands, gpu, s) ? 0 : 1;
            const uint64_t b = strands->offsets.get()[s];
            // Starting at 1 leaves the single-point strand without segments. For the others, the
            // pull may bend a strand but must keep each segment's length within 1e-6.
            for (uint64_t j = 1; j < strands->strandPointCount(s); ++j)
                EXPECT_NEAR(length(gpu[b + j] - gpu[b + j - 1]),
                            length(strands->strandPoints(s)[j] - strands->strandPoints(s)[j - 1]),
                            1e-6f)
                    << c.what << ": strand " << s << " segment " << j;
        }
        EXPECT_GT(pulled, 5u) << c.what;
    }
}

TEST_F(TangleKernel, WithoutPartnerOrPointsOrSpanNothingMoves) {
    const auto strands = gputest::upright({4, 1, 4});
    std::vector<uint32_t> pairs = pairWords(noPartner, 0.0f, 0.0f);
    // These records belong to strands 1 and 2, not to 0 and 1: strand 1 is paired with 0, and
    // strand 2 with the one-point strand 1.
    for (const uint32_t partner : {0u, 1u}) {
        const std::vector<uint32_t> words = pairWords(partner, 0.3f, 1.0f);
        pairs.insert(pairs.end(), words.begin(), words.end());
    }
    const auto gpu = cleanuptest::runNode(*engine, strands, tangleNode(pairs, {}));
    EXPECT_TRUE(cleanuptest::copiedExactly(*strands, gpu, 0)) << "no partner";
    EXPECT_TRUE(cleanuptest::copiedExactly(*strands, gpu, 1)) << "one point";
    EXPECT_FALSE(cleanuptest::copiedExactly(*strands, gpu, 2)) << "pulled to its partner";
    // Strand 2 moved in the run above with the same pairs, start and strength, so its standing
    // still here is due to the zero span.
    const auto still = cleanuptest::runNode(*engine, strands, tangleNode(pairs, {1, 0.25f, 0, 0}));
    EXPECT_TRUE(cleanuptest::copiedExactly(*strands, still, 2)) << "span 0";
}

TEST_F(TangleKernel, ASpanPastTheTipCentresAtTheTip) {
    const auto strands = gputest::upright({9, 9});
    const auto run = [&](float start, float phase) {
        std::vector<uint32_t> pairs = pairWords(1, phase, 1.0f);
        // The second strand still needs a record, even without a partner, because the buffer is
        // read per strand.
        const std::vector<uint32_t> none = pairWords(noPartner, 0, 0);
        pairs.insert(pairs.end(), none.begin(), none.end());
        return cleanuptest::runNode(*engine, strands, tangleNode(pairs, {1, start, 0.4f, 0}));
    };
    // Half of the 0.4 span is 0.2, so start 0.8 reaches 1 and leaves the phase no room. Start 0.2
    // only reaches 0.4, and there the phase changes the result.
    EXPECT_EQ(run(0.8f, 0.0f), run(0.8f, 0.9f)) << "start + half >= 1: the centre is 1";
    EXPECT_NE(run(0.2f, 0.0f), run(0.2f, 0.9f)) << "the phase places the centre";
}

// Strand 0 straight up from the origin, strand 1 beside it `gap` away along x.
std::shared_ptr<StrandSet> sideBySide(float gap) {
    // Each call builds a fresh set, so two calls with the same gap give equal strands, and one can
    // serve as the reference for a run on the other.
    auto strands = gputest::upright({3, 3});
    std::vector<Vec3f>& points = strands->mutablePoints();
    for (int j = 3; j < 6; ++j)
        points[j].x = gap;
    return strands;
}

TEST_F(TangleKernel, TheReachHoldsFarPartnersBack) {
    std::vector<uint32_t> pairs = pairWords(1, 0.0f, 1.0f);
    const std::vector<uint32_t> none = pairWords(noPartner, 0, 0);
    pairs.insert(pairs.end(), none.begin(), none.end());
    const auto pull = [&](float gap, float reach) {
        return cleanuptest::runNode(*engine, sideBySide(gap),
                                    tangleNode(pairs, {1, 0.25f, 0.5f, reach}));
    };
    EXPECT_FALSE(cleanuptest::copiedExactly(*sideBySide(100), pull(100, 0), 0))
        << "reach 0 pulls at any distance";
    EXPECT_TRUE(cleanuptest::copiedExactly(*sideBySide(1), pull(1, 1), 0))
        << "a gap at the reach is not pulled";
    // The gap of 0.4 lies below half the reach, 0.5, so the result must equal the unlimited pull
    // exactly, not just closely.
    EXPECT_EQ(pull(0.4f, 1), pull(0.4f, 0)) << "a gap below half the reach is held fully";
}

TEST_F(TangleKernel, TheCentreMovesTheWayItsPairShares) {
    // Three points, only the middle one inside the span; after the re-lay the middle point lies
    // on the ray from the root through where the pull put it, one unit out.
    struct Case {
        const char* what;
        std::vector<uint64_t> partnerCounts;
        bool mutual;
        // The point the pull aims at, before segment lengths are restored; the test normalizes it
        // to get the final position.
        Vec3f pulledTo;
    };
    const Case cases[] = {
        {"one-sided, all the way", {3, 3}, false, {1, 0, 1}},
        {"mutual, half way each", {3, 3}, true, {0.5f, 0, 1}},
        {"a one-point partner stands at its point", {3, 1}, false, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        auto strands = gputest::upright(c.partnerCounts, 1.0f);
        std::vector<Vec3f>& points = strands->mutablePoints();
        for (std::size_t j = 3; j < points.size(); ++j)
            points[j].x = 1.0f;
        // A mutual pair gives each side weight 0.5, so both middle points meet at x = 0.5 instead
        // of trading places.
        std::vector<uint32_t> pairs = pairWords(1, 0.0f, c.mutual ? 0.5f : 1.0f);
        const std::vector<uint32_t> back =
            c.mutual ? pairWords(0, 0.0f, 0.5f) : pairWords(noPartner, 0, 0);
        pairs.insert(pairs.end(), back.begin(), back.end());
        const auto gpu = cleanuptest::runNode(*engine, strands, tangleNode(pairs, {}));
        // The root is at the origin and segments are 1 long, so the restored point is the unit
        // vector towards the target: (1, 0, 1) becomes about (0.707, 0, 0.707), and (0.5, 0, 1)
        // about (0.447, 0, 0.894).
        const Vec3f expected = normalized(c.pulledTo);
        EXPECT_NEAR(length(gpu[1] - expected), 0.0f, 1e-6f)
            << c.what << ": " << cleanuptest::describe(gpu[1]);
        // The tip is outside the span but follows the middle point, keeping its own segment one
        // unit long.
        EXPECT_NEAR(length(gpu[2] - gpu[1]), 1.0f, 1e-6f) << c.what;
    }
}

} // namespace
} // namespace velloran::gpu
