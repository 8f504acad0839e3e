/*
 * Checks the integer arithmetic behind the grid, first through probe kernels that convert single
 * values, then through the sums that a first pass splats from hand-laid segments. Masses are
 * 64-bit fixed-point numbers held in two words, with 2^32 units for one cell of volume. A sample's
 * mass is split over the eight corners of its cell, while its moments go whole to one node, so the
 * two are rounded separately and their totals can differ.
 */
#include "hairGridFixtures.h"

#include "gpu/KernelNames.h"
#include "gpu/LookEngine.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace velloran::gpu {
namespace {

using test::HairGridProbe;
using test::HairGridTest;

// Puts the value's bits in the first word of a probe item; the other seven are zero.
std::array<uint32_t, 8> item(float v) { return {std::bit_cast<uint32_t>(v)}; }

TEST_F(HairGridProbe, OrderedFloatsKeepTheirOrderAndComeBack) {
    // -0 and 0 compare equal as floats but have different bits, so their keys must differ and keep
    // this order.
    const float values[] = {-1e30f, -1.0f, -0.0f, 0.0f, 1e-30f, 1e30f};
    std::vector<std::array<uint32_t, 8>> items;
    for (const float v : values)
        items.push_back(item(v));
    const std::vector<uint32_t> out = probe(0, items);
    // Each item gives eight words back: the sortable key first, then the float decoded from it.
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(out[8 * i + 1], items[i][0]) << values[i] << " comes back bit for bit";
        if (i > 0) {
            EXPECT_LT(out[8 * (i - 1)], out[8 * i]) << values[i - 1] << " below " << values[i];
        }
    }
}

TEST_F(HairGridProbe, FixedPointRoundsToTheNearestUnitAndDropsWhatIsNoMass) {
    struct Case {
        float mass;
        uint64_t fixed;
    };
    // Halves round up, as 2.5 to 3 shows. 8388607.5 is the last float with a fraction, since from
    // 2^23 on floats are whole numbers. The values from 2^32 up need the high word.
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-5.0f, 0},
        {-std::numeric_limits<float>::infinity(), 0},
        {0.0f, 0},
        {0.4f, 0},
        {0.5f, 1},
        {2.5f, 3},
        {8388607.5f, 8388608},
        {8388608.0f, 8388608},
        {0x1p32f, uint64_t{1} << 32},
        {0x1.8p40f, uint64_t{3} << 39},
        {6e9f, 6000000000},
    };
    std::vector<std::array<uint32_t, 8>> items;
    for (const Case& c : cases)
        items.push_back(item(c.mass));
    const std::vector<uint32_t> out = probe(1, items);
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(uint64_t{out[8 * i + 1]} << 32 | out[8 * i], cases[i].fixed) << cases[i].mass;
}

// Splats of hand-laid segments, read after the first pass's splat.
class HairGridSplat : public HairGridTest {
protected:
    test::HairGridResult splat(const std::vector<std::pair<Vec3f, Vec3f>>& segments, double h,
                               double section) {
        // Each of these tests uses segments half a cell long, which carry one sample at their
        // middle. With h = 1 its volume is `section` x 0.5.
        const auto strands = test::segmentStrands(segments);
        const HairGridInputs inputs = test::handGrid(*strands, h, 2, section);
        sequence = test::prepareHairGrid(*engine, strands, nullptr, node, inputs);
        test::executeHairGrid(*engine, sequence, 0,
                              test::commandOf(sequence, kernel::SelfCollideNode));
        return test::readHairGrid(*engine, sequence);
    }
    // Sum e of every active node, by lattice node.
    test::LatticeWords sums(const test::HairGridResult& r) {
        return test::byLattice(r, sequence.reserve, r.sums, 24);
    }

    const LookNode node = test::selfCollideNode(1.0f, 0.3, Ramp(1.0f));
    test::HairGridSequence sequence;
};

// Sum e lies in words 2e (low) and 2e + 1 (high). Sum 0 is the mass shared among the corners, sum
// 1 the mass moment.
uint64_t pair64(const std::vector<uint32_t>& w, int e) {
    return uint64_t{w[static_cast<std::size_t>(2 * e + 1)]} << 32 |
           w[static_cast<std::size_t>(2 * e)];
}

TEST_F(HairGridSplat, OneCellOfVolumeIsTwoToTheThirtyTwo) {
    // One sample at (0.25, 0.5, 0.75), where the corner weights are exact, standing for area 2
    // x length 0.5 = volume 1.
    const test::HairGridResult r = splat({{{0.25f, 0.5f, 0.5f}, {0.25f, 0.5f, 1.0f}}}, 1.0, 2.0);
    const test::LatticeWords s = sums(r);
    uint64_t total = 0;
    uint64_t moment = 0;
    int corners = 0;
    for (const std::vector<uint32_t>& w : s.words) {
        total += pair64(w, 0);
        corners += pair64(w, 0) != 0 ? 1 : 0;
        moment += pair64(w, 1);
    }
    EXPECT_EQ(corners, 8);
    // Allows one unit of rounding for each of the eight corners.
    EXPECT_NEAR(static_cast<double>(total), 0x1p32, 8.0);
    EXPECT_EQ(moment, uint64_t{1} << 32) << "the mass moment in one piece";
}

TEST_F(HairGridSplat, SumsCarryIntoTheHighWord) {
    // Three strands' samples of 0.6 x 2^32 each on the lattice node (0, 0, 0).
    const std::pair<Vec3f, Vec3f> onNode{{0.0f, 0.0f, -0.25f}, {0.0f, 0.0f, 0.25f}};
    // The middle falls exactly on the node, so that corner has weight 1 and the other seven have
    // weight 0.
    const test::HairGridResult r = splat({onNode, onNode, onNode}, 1.0, 1.2);
    const test::LatticeWords s = sums(r);
    // Worked out in float before rounding, because 1.2 has no exact float and a product in double
    // would give other units.
    const auto each =
        static_cast<uint64_t>(std::llround(static_cast<double>(1.2f * 0.5f * 0x1p32f)));
    bool found = false;
    for (std::size_t i = 0; i < s.nodes.size(); ++i) {
        if (s.nodes[i] != std::array<int32_t, 3>{0, 0, 0}) {
            EXPECT_EQ(pair64(s.words[i], 0), 0u);
            continue;
        }
        found = true;
        // Three times 0.6 x 2^32 is 1.8 x 2^32, so the low word overflows once.
        EXPECT_EQ(s.words[i][1], 1u) << "the high word took the carry";
        EXPECT_EQ(pair64(s.words[i], 0), 3 * each);
        EXPECT_EQ(pair64(s.words[i], 1), 3 * each);
    }
    EXPECT_TRUE(found);
}

TEST_F(HairGridSplat, AMassBelowOneUnitIsDropped) {
    // One sample at the centre of a cell: each corner takes an eighth, the moments the whole.
    struct Case {
        double mass; // in fixed-point units
        uint64_t moment;
    };
    for (const Case c : {Case{0.4, 0}, Case{0.6, 1}, Case{12.0, 12}}) {
        // Dividing by the length of 0.5 and scaling by 2^-32 makes the sample's mass come out at
        // `c.mass` units.
        const test::HairGridResult r =
            splat({{{0.5f, 0.5f, 0.25f}, {0.5f, 0.5f, 0.75f}}}, 1.0, c.mass / 0.5 * 0x1p-32);
        // The block is marked from the sample's position, so it is active even when the mass
        // rounds to 0.
        EXPECT_EQ(r.gridWords[15], 1u) << "the grid is laid";
        uint64_t corners = 0;
        uint64_t moments = 0;
        for (const std::vector<uint32_t>& w : sums(r).words) {
            corners += pair64(w, 0);
            moments += pair64(w, 1);
        }
        // A corner needs half a unit to count, so the whole sample needs 4. A mass of 0.6 gives
        // each corner 0.075, which is dropped, yet its moment rounds to 1. With 12 each corner
        // gets 1.5 and rounds to 2, so the corners add up to 16 while the moment stays 12.
        EXPECT_EQ(corners,
                  c.mass >= 4.0 ? static_cast<uint64_t>(std::llround(c.mass / 8.0)) * 8 : 0)
            << c.mass;
        EXPECT_EQ(moments, c.moment) << c.mass;
    }
}

} // namespace
} // namespace velloran::gpu
