/*
 * Tests the grid pressure solve by running part of a command sequence and reading the grid buffers
 * back. prepareHairGrid builds the sequence, executeHairGrid runs the commands from one index up
 * to but not including another, and readHairGrid returns the records, equations and counters. Two
 * tests use a grid with a single short segment, where the answer can be worked out by hand. The
 * last one repeats the sweeps on the CPU from the same starting values and compares bits.
 */
#include "hairGridFixtures.h"

#include "../../operators/tests/operatorFixtures.h"
#include "gpu/KernelNames.h"
#include "gpu/LookEngine.h"
#include "graph/ParamSet.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>

namespace velloran::gpu {
namespace {

using test::HairGridTest;

class GridSolve : public HairGridTest {};

float floatOf(uint32_t w) { return std::bit_cast<float>(w); }

// A wall table over nodes -4 .. 5 with one wall entry, below the scalp, at the lattice node.
std::shared_ptr<const std::vector<uint32_t>> wallAt(std::array<int32_t, 3> node) {
    constexpr int32_t first = -4;
    constexpr uint32_t size = 10;
    // Eight header words come first: the first node per axis, the size per axis and two more. Then
    // follows one word per node, where 0xFFFFFFFF means no entry, and the entry's four floats are
    // appended after the table.
    auto words = std::make_shared<std::vector<uint32_t>>(8 + size * size * size, 0xFFFFFFFFu);
    for (int a = 0; a < 3; ++a) {
        (*words)[a] = static_cast<uint32_t>(first);
        (*words)[3 + a] = size;
    }
    (*words)[6] = 1;
    (*words)[7] = 0;
    // x runs fastest: node (1, 0, 0) becomes (5, 4, 4) and lands at 8 + 5 + 10 * (4 + 10 * 4) =
    // 453. The node must lie within -4 .. 5 on each axis, since a lower coordinate wraps around
    // when cast to unsigned.
    const auto r = [&](int a) { return static_cast<uint32_t>(node[a] - first); };
    (*words)[8 + r(0) + size * (r(1) + size * r(2))] = 0;
    for (const float f : {-1.0f, 0.0f, 1.0f, 0.0f})
        words->push_back(std::bit_cast<uint32_t>(f));
    return words;
}

TEST_F(GridSolve, AnUnknownAloneSettlesAtItsSourceOverItsFreeSides) {
    // One sample on the lattice node (0, 0, 0) of half a cell's volume: the only node denser
    // than the packing 0.3; a solid neighbour mirrors it, leaving five sides to share.
    struct Case {
        const char* what;
        bool wall;
        float sides;
    };
    for (const Case c :
         {Case{"all neighbours free", false, 6.0f}, Case{"a solid +x", true, 5.0f}}) {
        const auto strands = test::segmentStrands({{{0.0f, 0.0f, -0.25f}, {0.0f, 0.0f, 0.25f}}});
        HairGridInputs inputs = test::handGrid(*strands, 1.0, 2, 1.0);
        if (c.wall)
            inputs.floor = wallAt({1, 0, 0});
        const LookNode node = test::selfCollideNode(1.0f, 0.3, Ramp(1.0f));
        const test::HairGridSequence sequence =
            test::prepareHairGrid(*engine, strands, nullptr, node, inputs);
        // Stopping at the gradient command means all sweeps have run when the records are read.
        test::executeHairGrid(*engine, sequence, 0,
                              test::commandOf(sequence, kernel::SelfCollideGradient));
        const test::HairGridResult r = test::readHairGrid(*engine, sequence);
        // Words 26 and 27 count the equations of the two colours. Their sum is checked because
        // either colour may hold the single unknown.
        ASSERT_EQ(r.gridWords[26] + r.gridWords[27], 1u) << c.what;
        // Colour 0 fills the list from the front and colour 1 from the back: with 2 reserved
        // blocks the list has 128 places and the first equation of colour 1 is at 127.
        const uint32_t entry = r.gridWords[26] == 1 ? 0 : 64 * sequence.reserve.active - 1;
        // An equation has eight words: its own node, six neighbours starting with -x and +x, and
        // the source as float bits. 0xFFFFFFFE marks a solid neighbour.
        const uint32_t* equation = r.equations.data() + 8 * entry;
        EXPECT_EQ(r.lattice(sequence.reserve, equation[0]), (std::array<int32_t, 3>{0, 0, 0}));
        EXPECT_EQ(equation[2] == 0xFFFFFFFEu, c.wall) << c.what << ": +x";
        EXPECT_NE(equation[1], 0xFFFFFFFEu) << c.what << ": -x";
        const float source = floatOf(equation[7]);
        EXPECT_FLOAT_EQ(source, 0.4f) << "h² (0.5 - 0.3) / 0.5";
        // At rest, 6 phi equals the source plus the neighbours. Free neighbours add 0, so phi =
        // 0.4 / 6 = 0.0667; a solid one adds phi itself, so 5 phi = 0.4 and phi = 0.08.
        EXPECT_NEAR(floatOf(r.records[12 * equation[0]]), source / c.sides, 1e-6f) << c.what;
    }
}

TEST_F(GridSolve, WithoutUnknownsEverySweepReturns) {
    const auto strands = test::segmentStrands({{{0.0f, 0.0f, -0.25f}, {0.0f, 0.0f, 0.25f}}});
    // The last argument is 0.1 where the test above has 1.0, and with that no node is dense enough
    // to become an unknown.
    const HairGridInputs inputs = test::handGrid(*strands, 1.0, 2, 0.1);
    const LookNode node = test::selfCollideNode(1.0f, 0.3, Ramp(1.0f));
    const test::HairGridSequence sequence =
        test::prepareHairGrid(*engine, strands, nullptr, node, inputs);
    test::executeHairGrid(*engine, sequence, 0,
                          test::commandOf(sequence, kernel::SelfCollideGradient));
    const test::HairGridResult r = test::readHairGrid(*engine, sequence);
    EXPECT_EQ(r.gridWords[15], 1u);
    EXPECT_EQ(r.gridWords[26], 0u);
    EXPECT_EQ(r.gridWords[27], 0u);
    // A block has 64 nodes. The raw bits are compared, so even a negative zero would fail.
    for (uint32_t n = 0; n < 64; ++n)
        EXPECT_EQ(r.records[12 * n], 0u) << "node " << n;
}

// The sweeps of the equation list in serial float arithmetic, each colour's equations in the
// given order.
std::vector<float> sweptOnTheCpu(std::vector<float> phi, const std::vector<uint32_t>& equations,
                                 std::vector<uint32_t> colour0, std::vector<uint32_t> colour1,
                                 uint64_t sweeps, float omega) {
    // Even sweeps update colour 0 and odd ones colour 1, in place. The order within a colour can
    // only be free if no equation reads a node that its own colour writes.
    for (uint64_t k = 0; k < sweeps; ++k)
        for (const uint32_t e : (k & 1) == 0 ? colour0 : colour1) {
            const uint32_t* q = equations.data() + 8 * e;
            const float here = phi[q[0]];
            float sum = 0.0f;
            for (int side = 0; side < 6; ++side) {
                // A side without a node adds nothing but still counts in the division by six
                // below.
                if (q[1 + side] == 0xFFFFFFFFu)
                    continue;
                sum += q[1 + side] == 0xFFFFFFFEu ? here : phi[q[1 + side]];
            }
            // With free sides, a source of 0.4 and omega 1.7, phi goes from 0 to 0.113, then to
            // 0.034, closing in on 0.0667 from alternating sides. The order of the additions
            // matters, because the result must match the kernel to the last bit.
            const float mean = (sum + floatOf(q[7])) / 6.0f;
            phi[q[0]] = here + omega * (mean - here);
        }
    return phi;
}

TEST_F(GridSolve, SweepsAreTheSerialSweepsBitForBitInAnyOrder) {
    const auto strands = test::tuft(24, 24, 16, 0.02f, 0.08f, 0.015f);
    struct Case {
        const char* type;
        LookNode node;
        float omega;
    };
    // omega is used only by the CPU sweeps and has to equal the factor the kernel applies for that
    // type.
    const Case cases[] = {{"SelfCollide", test::selfCollideNode(1.0f, 0.3, Ramp(1.0f)), 1.7f},
                          {"Static", test::staticNode(1.0f, 0.5f, Ramp(1.0f)), 1.8f}};
    for (const Case& c : cases) {
        const HairGridInputs inputs = test::loweredGrid(c.type, *strands, nullptr);
        const test::HairGridSequence sequence =
            test::prepareHairGrid(*engine, strands, nullptr, c.node, inputs);
        const std::size_t sor = test::commandOf(sequence, kernel::GridSor);
        // Everything before the sweeps runs first, and reading back here captures their starting
        // values. The next call runs the sweep command alone.
        test::executeHairGrid(*engine, sequence, 0, sor);
        const test::HairGridResult before = test::readHairGrid(*engine, sequence);
        test::executeHairGrid(*engine, sequence, sor, sor + 1);
        const test::HairGridResult after = test::readHairGrid(*engine, sequence);

        const uint32_t nodes = 64 * before.activeBlocks(sequence.reserve);
        // The list is sized by the reserved blocks, not the active ones, so colour 1 counts back
        // from room and not from nodes.
        const uint32_t room = 64 * sequence.reserve.active;
        std::vector<float> phi(nodes);
        for (uint32_t n = 0; n < nodes; ++n)
            phi[n] = floatOf(before.records[12 * n]);
        std::vector<uint32_t> colour0(before.gridWords[26]), colour1(before.gridWords[27]);
        for (uint32_t t = 0; t < colour0.size(); ++t)
            colour0[t] = t;
        for (uint32_t t = 0; t < colour1.size(); ++t)
            colour1[t] = room - 1 - t;
        // Guards against a grid with so few unknowns that the comparison would prove nothing.
        ASSERT_GT(colour0.size() + colour1.size(), 100u) << c.type;
        // The fixed seed makes a failure repeatable.
        std::mt19937 shuffle(7);
        std::shuffle(colour0.begin(), colour0.end(), shuffle);
        std::shuffle(colour1.begin(), colour1.end(), shuffle);
        const std::vector<float> expected = sweptOnTheCpu(phi, before.equations, colour0, colour1,
                                                          sequence.commands[sor].repeat, c.omega);
        int differ = 0;
        // differ grows only on a mismatch, because && skips the increment otherwise. All
        // mismatches are counted but only the first eight are printed.
        for (uint32_t n = 0; n < nodes; ++n)
            if (std::bit_cast<uint32_t>(expected[n]) != after.records[12 * n] && ++differ <= 8)
                ADD_FAILURE() << c.type << " node " << n << ": CPU " << expected[n] << " GPU "
                              << floatOf(after.records[12 * n]);
        EXPECT_EQ(differ, 0) << c.type;
    }
}

} // namespace
} // namespace velloran::gpu
