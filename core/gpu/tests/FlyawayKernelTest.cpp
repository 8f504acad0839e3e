/*
 * Runs the Flyaway operator on the CPU and the flyaway kernel on the GPU from the same settings
 * and compares the strands. One Strays value feeds both flyawayOp and flyawayNode, so the two
 * sides can differ only in how they compute. The CPU's choice of strays is read from a strand
 * channel, the GPU's from which strands came back changed. The other tests pin single settings
 * whose result can be told from the input points alone, or with the CPU's help for a limited node.
 */
#include "../../operators/tests/operatorFixtures.h"
#include "cleanupKernelFixtures.h"
#include "gpu/LookKind.h"
#include "graph/ScalarField.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran::gpu {
namespace {

using FlyawayKernel = cleanuptest::KernelTest;

// The member order matters: the case table below fills this struct by position.
struct Strays {
    double fraction = 0.5;
    double stray = 0.4;
    double frequency = 1.5;
    double start = 0.25;
    double standOut = 0.5;
    double lengthen = 0.15;
    long long seed = 0;
};

std::unique_ptr<Operator> flyawayOp(const Strays& p) {
    return optest::makeOperator("Flyaway", {{"fraction", p.fraction},
                                            {"stray", p.stray},
                                            {"frequency", p.frequency},
                                            {"start", p.start},
                                            {"standOut", p.standOut},
                                            {"lengthen", p.lengthen},
                                            {"seed", p.seed}});
}

// The node's dispatch on `strandCount` uploaded strands, its second records in its second block.
cleanuptest::OneNode flyawayNode(const Strays& p, uint64_t strandCount) {
    cleanuptest::OneNode node;
    node.kernel = cleanuptest::flyawayKernel;
    node.kind = kindNumber(LookKind::Flyaway);
    node.seed = static_cast<uint64_t>(p.seed);
    // The block's order is not the struct's: stray comes before fraction here. The mapped case
    // below relies on it when it overwrites value[0] and value[1].
    node.block.value = {float(p.stray), float(p.fraction), float(p.frequency), float(p.start)};
    node.block.value2 = {float(p.standOut), float(p.lengthen), 0.0f, 0.0f};
    node.block.flag[0] = 1;
    // Counted in records, with strandCount records to a block, so it must come from the uploaded
    // strand count even when the node handles fewer strands.
    node.block.table[2] = static_cast<uint32_t>((cleanuptest::firstBlock + 1) * strandCount);
    cleanuptest::setFlyawaySeeds(node.block, node.seed);
    return node;
}

// Per strand whether the CPU made it a stray.
std::vector<bool> cpuStrays(const StrandSet& result) {
    // Without the channel the loop does not run and no strand counts as a stray.
    const std::vector<float>* marks = result.strandChannel("flyaway");
    std::vector<bool> strays(result.strandCount(), false);
    for (uint64_t s = 0; marks && s < strays.size(); ++s)
        strays[s] = (*marks)[s] == 1.0f;
    return strays;
}

// The kernel returns points and no marks, so a strand counts as a stray as soon as its points are
// not an exact copy of the input.
std::vector<bool> gpuStrays(const StrandSet& input, const std::vector<Vec3f>& gpu, uint64_t count) {
    std::vector<bool> strays(count, false);
    for (uint64_t s = 0; s < count; ++s)
        strays[s] = !cleanuptest::copiedExactly(input, gpu, s);
    return strays;
}

// Gives 48 strands of 2 to 14 points in a scattered order, such as 2, 9 and 3 for the first three.
// Strand 5 would get 11 points but is cut to a single one, the case with no segment to bend; the
// tests below name it by that number.
std::vector<uint64_t> mixedCounts() {
    std::vector<uint64_t> counts;
    for (int i = 0; i < 48; ++i)
        counts.push_back(i == 5 ? 1 : 2 + (i * 7) % 13);
    return counts;
}

TEST_F(FlyawayKernel, MatchesTheCpuStrandForStrand) {
    const auto strands = cleanuptest::tuft(mixedCounts());
    struct Case {
        const char* what;
        Strays p;
        bool mapped;
    };
    const Case cases[] = {
        {"defaults", {}, false},
        {"all strays, stretched and standing out", {1.0, 0.8, 3.0, 0.0, 0.9, 0.6, 7}, false},
        {"late and wild", {0.3, 1.5, 0.5, 0.7, 0.0, 0.0, 123}, false},
        {"stray and fraction mapped per strand", {0.6, 0.5, 1.5, 0.1, 0.3, 0.2, 4}, true},
    };
    for (const Case& c : cases) {
        const auto op = flyawayOp(c.p);
        cleanuptest::OneNode node = flyawayNode(c.p, strands->strandCount());
        if (c.mapped) {
            // The fields have to be set before the ScalarFields are made from the same params,
            // since those are what the node's values are sampled from.
            op->params().setField("stray", std::make_shared<optest::IndexField>(30, false, true));
            op->params().setField("fraction",
                                  std::make_shared<optest::IndexField>(90, false, true));
            const ScalarField stray(op->params(), "stray", nullptr, nullptr);
            const ScalarField fraction(op->params(), "fraction", nullptr, nullptr);
            const auto count = static_cast<uint32_t>(strands->strandCount());
            // All stray values go first and all fraction values after them, so strand s has its
            // stray at s and its fraction at count + s. The 0 and count in block.field are these
            // two starts: 0 and 48 for this tuft.
            for (uint32_t s = 0; s < count; ++s)
                node.fields.push_back(stray.atStrand(*strands, s));
            for (uint32_t s = 0; s < count; ++s)
                node.fields.push_back(fraction.atStrand(*strands, s));
            // The per-strand numbers now come from the fields, so the constants that flyawayNode
            // took from p are replaced by 1.
            node.block.value[0] = node.block.value[1] = 1.0f;
            node.block.field = {1, 0, 1, count};
        }
        const auto cpu = optest::evaluateOn(*op, strands);
        const auto gpu = cleanuptest::runNode(*engine, strands, node);
        const std::vector<bool> strays = cpuStrays(*cpu);
        EXPECT_EQ(gpuStrays(*strands, gpu, strands->strandCount()), strays) << c.what;
        const auto chosen = std::count(strays.begin(), strays.end(), true);
        // Equal masks would prove little if both were empty, so each case must pick at least three
        // strays.
        EXPECT_GT(chosen, 2) << c.what;
        cleanuptest::expectLikeCpu(*strands, *cpu, gpu, c.what);
    }
}

// A fraction of 1.5 lies above the full range and must act as "all". Strand 5 is still expected
// unchanged, because its only point is its root.
TEST_F(FlyawayKernel, TheFractionPicksNoneOrAll) {
    const auto strands = cleanuptest::tuft(mixedCounts());
    for (const double fraction : {0.0, 1.5}) {
        Strays p;
        p.fraction = fraction;
        const auto cpu = optest::evaluateOn(*flyawayOp(p), strands);
        const auto gpu = cleanuptest::runNode(*engine, strands, flyawayNode(p, 48));
        const std::vector<bool> strays = gpuStrays(*strands, gpu, 48);
        EXPECT_EQ(strays, cpuStrays(*cpu)) << fraction;
        for (uint64_t s = 0; s < 48; ++s)
            EXPECT_EQ(strays[s], fraction > 1.0 && s != 5) << fraction << " strand " << s;
    }
}

// With no lengthening and a start at the root, each point after the root must move, and only along
// the strand's first segment.
TEST_F(FlyawayKernel, StandingOutFullyMovesAlongTheRootDirection) {
    const auto strands = cleanuptest::tuft(mixedCounts());
    Strays p;
    p.fraction = 1.0;
    p.standOut = 1.0;
    p.lengthen = 0.0;
    p.start = 0.0;
    const auto gpu = cleanuptest::runNode(*engine, strands, flyawayNode(p, 48));
    for (uint64_t s = 0; s < 48; ++s) {
        const Vec3f* in = strands->strandPoints(s);
        const uint64_t n = strands->strandPointCount(s);
        // A strand of one point has no in[1] to take a direction from.
        if (n < 2)
            continue;
        const Vec3f dir = normalized(in[1] - in[0]);
        // The kernel's points are one flat array, in which strand s begins at its offset.
        const uint64_t b = strands->offsets.get()[s];
        for (uint64_t j = 1; j < n; ++j) {
            const Vec3f moved = gpu[b + j] - in[j];
            EXPECT_GT(length(moved), 0.0f) << s << " " << j;
            // As dir has unit length, the cross product's length is the part of the move across
            // it. The bound grows with the move and has a small floor for rounding: a move of 0.1
            // may stray by 2e-6.
            EXPECT_LT(length(cross(moved, dir)), 1e-5f * length(moved) + 1e-6f)
                << "strand " << s << " point " << j << " moved " << cleanuptest::describe(moved);
        }
    }
}

TEST_F(FlyawayKernel, ATwoPointStrandMovesOnlyItsTip) {
    const auto strands = cleanuptest::tuft({2, 2, 2});
    Strays p;
    p.fraction = 1.0;
    const auto gpu = cleanuptest::runNode(*engine, strands, flyawayNode(p, 3));
    for (uint64_t s = 0; s < 3; ++s) {
        // With two points to each strand, the root of strand s is at 2 * s and its tip at 2 * s +
        // 1.
        EXPECT_EQ(cleanuptest::describe(gpu[2 * s]),
                  cleanuptest::describe(strands->strandPoints(s)[0]));
        EXPECT_GT(length(gpu[2 * s + 1] - strands->strandPoints(s)[1]), 1e-3f) << s;
    }
}

TEST_F(FlyawayKernel, ALimitedNodeReadsItsOwnStrandsLengthening) {
    // Three of eight strands: each lengthening factor is read from the node's second block
    // at the strand, not at a record shifted by the limit.
    const auto strands = cleanuptest::tuft(std::vector<uint64_t>(8, 9));
    Strays p;
    p.fraction = 1.0;
    p.lengthen = 0.8;
    p.start = 0.5;
    p.seed = 11;
    cleanuptest::OneNode node = flyawayNode(p, 8);
    // Set after flyawayNode has placed the second block for all 8 strands. Were the block placed
    // by the limit, it would start at a multiple of 3 and other records would be read as
    // lengthening.
    node.strandLimit = 3;
    const auto gpu = cleanuptest::runNode(*engine, strands, node);
    const auto cpu = optest::evaluateOn(*flyawayOp(p), strands);
    // The last argument keeps the comparison to the 3 strands the node handled; the CPU evaluated
    // all 8.
    cleanuptest::expectLikeCpu(*strands, *cpu, gpu, "limited to 3 of 8", 3);
}

} // namespace
} // namespace velloran::gpu
