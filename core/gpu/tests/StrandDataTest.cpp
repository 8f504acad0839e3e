/*
 * Recomputes per-strand random records on the CPU and compares them with the table from
 * fillStrandData, mostly as raw float bits. The local hash helpers derive the expected draws from
 * a strand id and a node seed. fill() lays out the given nodes and fills the table for four fixed
 * strands, and Table::at() then finds a word by block, strand and position. Because the comparison
 * is on bits, the expected expressions must round exactly as the tested code does.
 */
#include "gpu/StrandData.h"
#include "floatBits.h"
#include "gpu/LookKind.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace velloran::gpu {
namespace {

// The draws written out serially, as the CPU nodes make them.
constexpr uint64_t G = 0x9e3779b97f4a7c15ull;
uint64_t combine(uint64_t x, uint64_t v) { return x ^ (v + G + (x << 6) + (x >> 2)); }
uint64_t splitmix(uint64_t z) {
    z += G;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
// The shift leaves 24 bits, which a float holds exactly, so the result lies in [0, 1) and never
// rounds up to 1.
float unit(uint64_t x) { return static_cast<float>(x >> 40) * 0x1p-24f; }
float u(uint64_t x, uint64_t v) { return unit(splitmix(combine(x, v))); }
// splitmix adds G itself, so k = 0 gives the first output of a generator whose state starts at t,
// and k = 3 the fourth, without stepping through those between.
float draw(uint64_t t, uint64_t k) { return unit(splitmix(t + k * G)); }

using test::floatBits;

struct Table {
    std::vector<uint32_t> words;
    uint64_t strands;
    // Word w of record (block, s).
    uint32_t at(uint64_t block, uint64_t s, int w) const {
        // Records are grouped by block, then strand, four words each: with 4 strands, at(2, 1, 3)
        // reads word 4 * (2 * 4 + 1) + 3 = 39.
        return words[4 * (block * strands + s) + w];
    }
};

// Strands 0 and 2 share id 7 on purpose; the check for equal records relies on it.
const std::vector<uint64_t> kIds = {7, 123456789, 7, 0xfeedfacecafebeefull};

Table fill(const std::vector<StrandDataNode>& nodes, std::vector<uint8_t> onScalp = {}) {
    const std::vector<Vec3f> normals = {{0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    if (onScalp.empty())
        onScalp = {1, 0, 1, 1};
    return Table{fillStrandData(kIds, normals, onScalp, nodes, strandDataLayout(nodes)),
                 kIds.size()};
}

StrandDataNode node(LookKind kind, uint64_t seed) { return StrandDataNode{kindNumber(kind), seed}; }

TEST(StrandData, BlocksFollowTheNodes) {
    const StrandDataLayout layout =
        strandDataLayout({node(LookKind::Length, 0), node(LookKind::Flyaway, 0),
                          node(LookKind::Transform, 0), node(LookKind::Noise, 0)});
    // Block 0 is taken by the root normals, so nodes start at 1. Flyaway and Transform take two
    // blocks each: 1 + 1 + 2 + 2 + 1 = 7.
    EXPECT_EQ(layout.firstBlocks, (std::vector<uint64_t>{1, 2, 4, 6}));
    EXPECT_EQ(layout.blockCount, 7u);
}

TEST(StrandData, RecordsEqualTheSerialDraws) {
    const uint64_t seed = 42;
    // The five nodes share one seed, so what separates their draws is the constant each mixes in.
    // Their blocks are 1, 2, 3 and 4 (Transform), 5 and 6.
    const Table t = fill({node(LookKind::Length, seed), node(LookKind::Noise, seed),
                          node(LookKind::Transform, seed), node(LookKind::Wind, seed),
                          node(LookKind::Clump, seed)});
    for (uint64_t s = 0; s < kIds.size(); ++s) {
        const uint64_t id = kIds[s];
        EXPECT_EQ(t.at(1, s, 0), floatBits(u(id, seed ^ 0x7a11))) << s;
        EXPECT_EQ(t.at(1, s, 1), 0u);
        EXPECT_EQ(t.at(1, s, 3), floatBits(u(id, seed ^ 0x1e46))) << s;

        const uint64_t n = splitmix(splitmix(combine(id, seed)));
        EXPECT_EQ(t.at(2, s, 0), floatBits(1000.0f * draw(n, 3))) << s;
        EXPECT_EQ(t.at(2, s, 2), floatBits(1000.0f * draw(n, 1))) << s;
        EXPECT_EQ(t.at(2, s, 3), floatBits(u(id, seed ^ 0xf822))) << s;

        const uint64_t m = splitmix(combine(id, seed ^ 0x7a45f0));
        EXPECT_EQ(t.at(3, s, 0), floatBits(2.0f * u(m, 0) - 1.0f)) << s;
        EXPECT_EQ(t.at(4, s, 2), floatBits(2.0f * u(m, 6) - 1.0f)) << s;
        EXPECT_EQ(t.at(4, s, 3), 0u); // the second Transform record keeps w = 0

        // Here the seed is hashed first and the id is xored in afterwards, unlike the draws above,
        // which combine the id with the seed.
        EXPECT_EQ(t.at(5, s, 0),
                  floatBits(6.2831855f * unit(splitmix(splitmix(combine(seed, 0xf1e7)) ^ id))));

        // The second Clump draw hashes c again, so both words follow from one id and seed yet
        // differ from each other.
        const uint64_t c = splitmix(combine(id, seed ^ 0x10c4));
        EXPECT_EQ(t.at(6, s, 0), 0u);
        EXPECT_EQ(t.at(6, s, 1), floatBits(unit(c)));
        EXPECT_EQ(t.at(6, s, 2), floatBits(std::sqrt(unit(splitmix(c)))));
    }
    // Equal ids, equal records, wherever they stand.
    for (uint64_t block = 1; block < 7; ++block) {
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(t.at(block, 0, w), t.at(block, 2, w));
    }
}

TEST(StrandData, BlockZeroHoldsTheRootNormal) {
    const Table t = fill({}, {1, 0, 1, 0});
    EXPECT_EQ(t.words.size(), 16u);
    EXPECT_EQ(t.at(0, 0, 2), floatBits(1.0f));
    EXPECT_EQ(t.at(0, 0, 3), floatBits(1.0f));
    // Off the scalp: the upload's (0, 1, 0) and 0.0.
    EXPECT_EQ(t.at(0, 1, 1), floatBits(1.0f));
    EXPECT_EQ(t.at(0, 1, 3), floatBits(0.0f));
}

TEST(StrandData, ASeedChangeTouchesOnlyItsNode) {
    const Table a =
        fill({node(LookKind::Curl, 1), node(LookKind::Flyaway, 2), node(LookKind::Bend, 3)});
    const Table b =
        fill({node(LookKind::Curl, 1), node(LookKind::Flyaway, 9), node(LookKind::Bend, 3)});
    for (uint64_t block = 0; block < 5; ++block) {
        const bool flyaway = block == 2 || block == 3;
        // Comparing the inequality with the flag checks both directions: blocks 2 and 3 must
        // change, and blocks 0, 1 and 4 must not.
        for (uint64_t s = 0; s < kIds.size(); ++s)
            EXPECT_EQ(a.at(block, s, 0) != b.at(block, s, 0), flyaway) << block << " " << s;
    }
}

TEST(StrandData, InterpolateCarriesNormalsAndCursorBits) {
    const std::vector<Vec3f> normals = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 1}};
    const std::vector<uint32_t> cursors = {5, 0xFFFFFFFFu, 0, 2};
    StrandDataNode bare = node(LookKind::Interpolate, 0);
    StrandDataNode full = bare;
    // The node holds addresses of these local vectors, so they have to outlive the fill() call.
    full.interpolateNormals = &normals;
    full.interpolateCursors = &cursors;
    const Table t = fill({bare, full});
    EXPECT_EQ(t.at(1, 1, 0), 0u);
    EXPECT_EQ(t.at(1, 1, 3), 0xFFFFFFFFu); // the bits of -1, not -1.0
    EXPECT_EQ(t.at(2, 1, 0), floatBits(4.0f));
    EXPECT_EQ(t.at(2, 0, 3), 5u);
}

} // namespace
} // namespace velloran::gpu
