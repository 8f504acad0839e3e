/*
 * Checks the GPU passes that charge hair strands, solve for a potential on a sparse grid and bend
 * the strands by it. One test compares with the CPU, first the charge sums and then the finished
 * points. The others hold the result to rules of its own: which nodes are solved for and what the
 * rest contain, what happens without charge, and how far a segment may turn. They read the buffers
 * by word, with ten sum words and a 12-word record per lattice node and three move words per
 * point. A sequence has to be prepared before it is run or its buffers are patched.
 */
#include "hairGridFixtures.h"

#include "../../brush/tests/brushFixtures.h"
#include "../../operators/tests/operatorFixtures.h"
#include "gpu/KernelNames.h"
#include "gpu/LookEngine.h"
#include "gpu/LookSlots.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/ParamSet.h"
#include "mesh/ScalpMesh.h"
#include "operators/ProfileTable.h"
#include "simulation/HairGrid.h"
#include "simulation/HairGridGpuInputs.h"
#include "simulation/HairGridPlan.h"
#include "simulation/StaticOp.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace velloran::gpu {
namespace {

using test::HairGridTest;

class StaticKernels : public HairGridTest {};

// The CPU node's charge along a strand: its factor times the profile between the segment's
// points, times the plan's charge per length.
struct StrandCharge {
    // A reference into the strand set, which therefore has to outlive this struct.
    const std::vector<uint64_t>& ids;
    ProfileTable profile;
    float randomness;
    double charge;

    // Handed to sampleChargedStrands as a plain function, with the address of a StrandCharge as
    // its context. k is the far point of the segment, so it has to be at least 1, and t goes from
    // 0 at point k - 1 to 1 at point k.
    static float along(const void* context, uint64_t s, uint64_t k, uint64_t n, float t) {
        const auto& c = *static_cast<const StrandCharge*>(context);
        // Negative profile values are cut to 0 at the two ends, before the blend. With 0.4 and 0.8
        // at the ends, t = 0.25 gives 0.75 * 0.4 + 0.25 * 0.8 = 0.5. With -1 and 1, t = 0.5 gives
        // 0.5, where cutting after the blend would give 0.
        const float share = (1.0f - t) * std::max(0.0f, c.profile.at(k - 1, n)) +
                            t * std::max(0.0f, c.profile.at(k, n));
        // The random factor goes by the strand's id and not by its index s.
        return static_cast<float>(chargeFactor(c.ids[s], c.randomness) * share * c.charge);
    }
};

TEST_F(StaticKernels, SplatsAndBendsAsTheCpuNodeDoes) {
    const auto strands = test::tuft(50, 40, 16, 0.02f, 0.08f, 0.0f);
    ASSERT_EQ(strands->strandCount(), 2000u);
    const auto scalp = brushtest::flatPlane();
    const auto op = optest::makeOperator("Static", {{"strength", 1.0}});
    const Ramp profile = op->params().getRamp("profile", Ramp(1.0f));
    // Only the strength is set on the CPU operator, so this value has to equal the operator's
    // default for the two results to be comparable.
    const float randomness = 0.5f;
    const HairGridInputs inputs = test::loweredGrid("Static", *strands, scalp);
    const LookNode node = test::staticNode(1.0f, randomness, profile);

    // The sums beside the CPU's grid over the same charged samples.
    HairGridPlan plan;
    ASSERT_TRUE(chooseSplatStrands(*strands, scalp.get(), 8192, staticPlanSeed, plan, 1.0));
    ASSERT_EQ(plan.strandWeight, 1.0);
    const StrandCharge charge{strands->ids.get(), ProfileTable(profile, *strands), randomness,
                              staticStrandCharge(plan)};
    const std::vector<HairSample> samples =
        sampleChargedStrands(*strands, plan, plan.cellSize * 0.5, StrandCharge::along, &charge);
    HairGrid grid;
    grid.cellSize = plan.cellSize;
    ASSERT_TRUE(layHairGrid(samples, 6, 1, grid));
    const HairSplat splat = splatSamples(grid, samples, 4);
    const test::HairGridSequence sequence =
        test::prepareHairGrid(*engine, strands, scalp.get(), node, inputs);
    // The run ends just before StaticReach, so the sums are read as the splat left them.
    test::executeHairGrid(*engine, sequence, 0, test::commandOf(sequence, kernel::StaticReach));
    test::expectSumsOfTheCpu(test::readHairGrid(*engine, sequence), sequence.reserve, grid, splat);

    // The whole node.
    GraphInputs graphInputs;
    // The CPU operator is given the scalp through the graph inputs, the GPU through
    // prepareHairGrid. Both have to see the same mesh.
    graphInputs.set("scalp", scalp, 1);
    EvalContext context;
    context.inputs = &graphInputs;
    const auto cpu = optest::evaluateOn(*op, strands, &context);
    test::executeHairGrid(*engine, sequence);
    const test::HairGridResult done = test::readHairGrid(*engine, sequence);
    const float h = static_cast<float>(inputs.layout->cellSize);
    test::expectPointsOfTheCpu(done.points, *cpu, 0.01f * h);
    // A move of a whole cell is a hundred times the tolerance above, so a GPU that did nothing
    // could not pass.
    EXPECT_GT(test::largestMove(*strands, *cpu), h) << "the tuft puffs out";
}

// Looks for two signs of an untouched strand. The first word of its moves counts the leading
// points left alone and has to equal the strand's length, and the points have to agree with the
// input bit for bit.
void expectUnchanged(const test::HairGridResult& r, const StrandSet& strands, uint64_t s,
                     const char* what) {
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    EXPECT_EQ(r.moves[3 * offsets[s]], offsets[s + 1] - offsets[s]) << what << ": nothing walked";
    for (uint64_t p = offsets[s]; p < offsets[s + 1]; ++p)
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(std::bit_cast<uint32_t>((&r.points[p].x)[a]),
                      std::bit_cast<uint32_t>((&strands.points.get()[p].x)[a]))
                << what << " point " << p;
}

TEST_F(StaticKernels, StrandsWithoutChargeAmountOrSegmentsAreCopied) {
    auto strands = test::tuft(12, 12, 12, 0.02f, 0.08f, 0.0f);
    strands->addStrand(1, {{0.0f, 0.5f, 0.0f}}, {}, StrandRoot{});
    const uint64_t single = strands->strandCount() - 1;
    const HairGridInputs inputs = test::loweredGrid("Static", *strands, nullptr);

    // Strand 0's u = 0 with the randomness 1: a charge of 0.
    const test::HairGridSequence sequence = test::prepareHairGrid(
        *engine, strands, nullptr, test::staticNode(1.0f, 1.0f, Ramp(1.0f)), inputs);
    const uint64_t S = strands->strandCount();
    // The strand data is patched after prepareHairGrid has filled the buffer. It is read back
    // whole, so that the other strands' values survive the upload.
    const std::vector<uint8_t> bytes = engine->readBuffer(slot::strandData, 32 * S);
    std::vector<uint32_t> data(8 * S);
    std::memcpy(data.data(), bytes.data(), bytes.size());
    // The buffer has 8 words a strand, laid out as two runs of 4 * S words, so this is the fourth
    // word of strand 0 in the second run: word 583 for the 145 strands here.
    data[4 * S + 3] = 0;
    engine->upload(slot::strandData, data.data(), 4 * data.size(), false);
    test::executeHairGrid(*engine, sequence);
    const test::HairGridResult r = test::readHairGrid(*engine, sequence);
    expectUnchanged(r, *strands, 0, "no charge");
    expectUnchanged(r, *strands, single, "one point");
    // Strand 1 has 12 points, so a smaller count says that some of them were walked. It shows that
    // there is a field to bend strands, and that strand 0 stays still for want of charge.
    EXPECT_LT(r.moves[3 * strands->offsets.get()[1]], 12u) << "a charged strand bends";

    const test::HairGridResult still = test::dispatchHairGrid(
        *engine, strands, nullptr, test::staticNode(0.0f, 0.5f, Ramp(1.0f)), inputs);
    for (uint64_t s = 0; s < S; ++s)
        expectUnchanged(still, *strands, s, "no amount");
}

// Each lattice node's largest-axis distance to the nearest charged node, capped at `cap`: a
// dense box over the nodes, swept one axis at a time (that distance is separable by axis), so
// that the check stays linear in the nodes even without an optimiser.
std::vector<uint32_t> chebyshevReach(const std::vector<std::array<int32_t, 3>>& nodes,
                                     const std::vector<bool>& charged, uint32_t cap) {
    // The bounds start from the first node, so nodes must not be empty.
    std::array<int32_t, 3> lo = nodes.front(), hi = nodes.front();
    for (const auto& c : nodes)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
    const std::array<int64_t, 3> size = {hi[0] - lo[0] + 1, hi[1] - lo[1] + 1, hi[2] - lo[2] + 1};
    const std::array<int64_t, 3> stride = {1, size[0], size[0] * size[1]};
    const auto cell = [&](const std::array<int32_t, 3>& c) {
        return (c[0] - lo[0]) * stride[0] + (c[1] - lo[1]) * stride[1] + (c[2] - lo[2]) * stride[2];
    };
    // The box also has cells that belong to no node. They have to take part, because the sweeps
    // may lead across them: the distance from (0, 0, 0) to (2, 3, 0) is carried through (2, 0, 0).
    std::vector<uint32_t> reach(static_cast<std::size_t>(size[0] * size[1] * size[2]), cap);
    for (std::size_t n = 0; n < nodes.size(); ++n)
        if (charged[n])
            reach[cell(nodes[n])] = 0;
    // A sweep reads reach and writes swept. Done in place, a cell would see its neighbour's fresh
    // value: with charge at 0, cell 1 becomes 1, and cell 2 would take max(1, 1) = 1 from it where
    // 2 is right.
    std::vector<uint32_t> swept(reach.size());
    for (int a = 0; a < 3; ++a) {
        for (int64_t i = 0; i < static_cast<int64_t>(reach.size()); ++i) {
            // The cell's own coordinate on axis a. The tests against 0 and size[a] below use it to
            // keep a step from running over the box's edge into the next row.
            const int64_t along = i / stride[a] % size[a];
            // Going d cells along this axis costs the larger of d and what the earlier axes
            // needed: 2 along x and then 3 along y make max(3, 2) = 3.
            uint32_t best = reach[i];
            for (int64_t d = 1; d <= cap; ++d) {
                if (along - d >= 0)
                    best = std::min(best, std::max<uint32_t>(d, reach[i - d * stride[a]]));
                if (along + d < size[a])
                    best = std::min(best, std::max<uint32_t>(d, reach[i + d * stride[a]]));
            }
            swept[i] = best;
        }
        reach.swap(swept);
    }
    std::vector<uint32_t> out(nodes.size());
    for (std::size_t n = 0; n < nodes.size(); ++n)
        out[n] = reach[cell(nodes[n])];
    return out;
}

TEST_F(StaticKernels, OnlyNodesNearChargeAreSolvedForAndTheFarFieldHoldsTheRest) {
    const auto strands = test::tuft(12, 12, 12, 0.02f, 0.08f, 0.0f);
    const HairGridInputs inputs = test::loweredGrid("Static", *strands, nullptr);
    const test::HairGridSequence sequence = test::prepareHairGrid(
        *engine, strands, nullptr, test::staticNode(1.0f, 0.5f, Ramp(1.0f)), inputs);
    // Cutting the sequence at GridSor lets the same records be read before and after the solve;
    // the second run goes on from there to the end.
    const std::size_t sor = test::commandOf(sequence, kernel::GridSor);
    test::executeHairGrid(*engine, sequence, 0, sor);
    const test::HairGridResult before = test::readHairGrid(*engine, sequence);
    test::executeHairGrid(*engine, sequence, sor);
    const test::HairGridResult after = test::readHairGrid(*engine, sequence);

    const test::HairGridReserve& reserve = sequence.reserve;
    const uint32_t nodes = 64 * before.activeBlocks(reserve);
    std::vector<std::array<int32_t, 3>> lattice(nodes);
    std::vector<bool> charged(nodes);
    for (uint32_t n = 0; n < nodes; ++n) {
        lattice[n] = before.lattice(reserve, n);
        // A sum is 64 bits in two words, so a node counts as charged if either word is set.
        charged[n] = before.sums[10 * n] != 0 || before.sums[10 * n + 1] != 0;
    }
    // Without charge the reaches would all be 5, and the centre below would be divided by 0.
    ASSERT_NE(std::count(charged.begin(), charged.end(), true), 0);
    // The cap is one step past the 4 within which nodes are solved for, so 5 stands for anything
    // farther.
    const std::vector<uint32_t> reaches = chebyshevReach(lattice, charged, 5);
    // The far field of the whole charge, from grid words 18-25.
    const auto sum = [&](int w) {
        return static_cast<double>(uint64_t{before.gridWords[w + 1]} << 32 | before.gridWords[w]);
    };
    const double h = inputs.layout->cellSize;
    // The sums are densities in fixed point with 32 fraction bits, so 2^-32 and the cell's volume
    // turn their total into a charge.
    const double total = sum(18) * 0x1p-32 * h * h * h;
    // A moment over the whole charge is a mean offset in cells, since their common scale cancels
    // out. Adding the grid's origin, which is signed and may be negative, and multiplying by h
    // gives a position.
    const double centre[3] = {(sum(20) / sum(18) + static_cast<int32_t>(before.gridWords[6])) * h,
                              (sum(22) / sum(18) + static_cast<int32_t>(before.gridWords[7])) * h,
                              (sum(24) / sum(18) + static_cast<int32_t>(before.gridWords[8])) * h};
    int unknowns = 0, fixed = 0;
    for (uint32_t n = 0; n < nodes; ++n) {
        const std::array<int32_t, 3>& c = lattice[n];
        const uint32_t reach = reaches[n];
        ASSERT_EQ(before.records[12 * n + 4], reach)
            << "node " << c[0] << "," << c[1] << "," << c[2];
        const uint32_t flags = before.records[12 * n + 1];
        // Flag 2 marks a node that is solved for, 0 one whose value is fixed in advance.
        EXPECT_EQ(flags, reach <= 4 ? 2u : 0u);
        if (flags != 0) {
            ++unknowns;
            continue;
        }
        ++fixed;
        EXPECT_EQ(after.records[12 * n], before.records[12 * n]) << "the sweeps leave it";
        // The far field is that of a single point charge, total / (4 pi r), with (2h)^2 added to
        // r^2. This keeps it finite near the centre: at distance 0 it is total / (8 pi h).
        double d2 = 4.0 * h * h;
        for (int a = 0; a < 3; ++a)
            d2 += (c[a] * h - centre[a]) * (c[a] * h - centre[a]);
        const double far = total / (4.0 * 3.14159265358979 * std::sqrt(d2));
        EXPECT_NEAR(std::bit_cast<float>(before.records[12 * n]), far, 1e-5 * far);
    }
    // Words 26 and 27 together are the grid's own count of the unknowns and have to match the
    // flags.
    EXPECT_EQ(static_cast<uint32_t>(unknowns), before.gridWords[26] + before.gridWords[27]);
    EXPECT_GT(fixed, 0);
}

TEST_F(StaticKernels, WithoutChargeThereIsNoFarField) {
    const auto strands = test::tuft(8, 8, 12, 0.02f, 0.08f, 0.0f);
    const HairGridInputs inputs = test::loweredGrid("Static", *strands, nullptr);
    const test::HairGridResult r = test::dispatchHairGrid(
        *engine, strands, nullptr, test::staticNode(1.0f, 0.5f, Ramp(0.0f)), inputs);
    EXPECT_GT(r.gridWords[15], 0u);
    // These words are the whole charge and its three moments. The centre is a quotient of the two,
    // which would be 0 / 0 here, so this is the case in which a far field could turn into NaN.
    for (int w = 18; w < 26; ++w)
        EXPECT_EQ(r.gridWords[w], 0u) << "word " << w;
    const uint32_t nodes = 64 * std::min(r.gridWords[15], 256u);
    // The records are compared as integers, so a NaN or a negative zero fails as well. Word 0 is
    // the value held against the far field in the test above.
    for (uint32_t n = 0; n < nodes; ++n)
        for (int w : {0, 5, 6, 7})
            ASSERT_EQ(r.records[12 * n + w], 0u) << "node " << n << " word " << w;
    for (uint64_t s = 0; s < strands->strandCount(); ++s)
        expectUnchanged(r, *strands, s, "no charge anywhere");
}

// The angle between two directions.
float angleOf(const Vec3f& a, const Vec3f& b) { return std::atan2(length(cross(a, b)), dot(a, b)); }

TEST_F(StaticKernels, SegmentsTurnLessThanTheirShareOfHalfATurn) {
    // Turns compose: segment i has turned by at most the sum of its own and the earlier
    // segments' shares of half a turn.
    const auto strands = test::tuft(12, 12, 12, 0.02f, 0.08f, 0.0f);
    const HairGridInputs inputs = test::loweredGrid("Static", *strands, nullptr);
    for (const float strength : {50.0f, 1e6f}) {
        const test::HairGridResult r = test::dispatchHairGrid(
            *engine, strands, nullptr, test::staticNode(strength, 0.5f, Ramp(1.0f)), inputs);
        const std::vector<uint64_t>& offsets = strands->offsets.get();
        const std::vector<Vec3f>& in = strands->points.get();
        for (uint64_t s = 0; s < strands->strandCount(); ++s) {
            float total = 0.0f;
            for (uint64_t p = offsets[s] + 1; p < offsets[s + 1]; ++p)
                total += length(in[p] - in[p - 1]);
            float bound = 0.0f;
            for (uint64_t p = offsets[s] + 1; p < offsets[s + 1]; ++p) {
                // The sum is finite only if its three parts are, since infinities of opposite sign
                // add up to NaN.
                ASSERT_TRUE(std::isfinite(r.points[p].x + r.points[p].y + r.points[p].z))
                    << "strength " << strength << " point " << p;
                const Vec3f before = in[p] - in[p - 1];
                // The bound grows along the strand because a turn carries the later segments with
                // it. With eleven equal segments the third may have turned by 3 pi / 11, about
                // 0.86 radians.
                bound += 3.14159265f * length(before) / total;
                // angleOf works from the cross and dot products through atan2, so the segments
                // need not be of unit length and angles up to pi are told apart.
                EXPECT_LE(angleOf(before, r.points[p] - r.points[p - 1]), bound * 1.0001f + 1e-5f)
                    << "strand " << s << " point " << p;
            }
        }
    }
}

TEST_F(StaticKernels, PullsStayUnderFourTenthsOfTheStrandsLength) {
    // A two-point strand pulled by m across turns by π tanh(4 m / (π length)): under a huge
    // charge, pulls capped at 0.4 of the length turn it by at most π tanh(1.6 / π).
    const auto strands = test::tuft(12, 12, 2, 0.02f, 0.2f, 0.0f);
    const HairGridInputs inputs = test::loweredGrid("Static", *strands, nullptr);
    const test::HairGridResult r = test::dispatchHairGrid(
        *engine, strands, nullptr, test::staticNode(1e6f, 0.5f, Ramp(1.0f)), inputs);
    // 1.6 / pi is about 0.509 and its tanh 0.469, which makes 1.47 radians, or some 84 degrees.
    // Without the cap the tanh would come close to 1 under this charge and the turn close to pi.
    const float most = 3.14159265f * std::tanh(1.6f / 3.14159265f);
    const std::vector<Vec3f>& in = strands->points.get();
    float largest = 0.0f;
    for (uint64_t s = 0; s < strands->strandCount(); ++s) {
        // With two points a strand, strand s starts at point 2 * s, and its only segment is its
        // whole length.
        const float turned =
            angleOf(in[2 * s + 1] - in[2 * s], r.points[2 * s + 1] - r.points[2 * s]);
        EXPECT_LE(turned, most * 1.0001f) << "strand " << s;
        largest = std::max(largest, turned);
    }
    // Some strand has to turn by more than 0.8 * 1.47 = 1.18 radians, or the bound above would be
    // met by pulls too weak to reach the cap.
    EXPECT_GT(largest, 0.8f * most) << "the pulls are at the cap";
}

} // namespace
} // namespace velloran::gpu
