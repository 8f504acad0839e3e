/*
 * Runs the grid passes on a few hand-laid segments and checks the header words, the block table
 * and the sums they leave. The fixture's build stops before the first SelfCollideNode command, so
 * a test sees the grid as the first pass laid it; some tests then run further commands of the same
 * sequence. In the header, words 0 to 5 hold the bounds, 6 to 14 the origin, nodes and blocks per
 * axis, 15 the number of active blocks asked for, and 16 and 17 the overflow bits. The block table
 * follows from word 32.
 */
#include "hairGridFixtures.h"

#include "gpu/KernelNames.h"
#include "gpu/LookEngine.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace velloran::gpu {
namespace {

using test::HairGridTest;

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// A SelfCollide node over hand-laid segments, with the grid words and sums of its first pass.
class HairGridBuild : public HairGridTest {
protected:
    // The sequence is kept beside the results because its reserve is needed to index the block
    // table and its remaining commands can still be run.
    struct Built {
        test::HairGridSequence sequence;
        test::HairGridResult result;
    };

    // Replaces the fixture's `strands` and `inputs`, while the returned words are copies that stay
    // valid across later builds. A null `reserve` leaves the sizes to prepareHairGrid.
    Built build(const std::vector<std::pair<Vec3f, Vec3f>>& segments, double h, int64_t pad,
                int32_t dilation, const test::HairGridReserve* reserve = nullptr,
                double section = 0.25) {
        strands = test::segmentStrands(segments);
        inputs = test::handGrid(*strands, h, pad, section, dilation);
        Built b;
        b.sequence = test::prepareHairGrid(*engine, strands, nullptr, node, inputs, reserve);
        test::executeHairGrid(*engine, b.sequence, 0,
                              test::commandOf(b.sequence, kernel::SelfCollideNode));
        b.result = test::readHairGrid(*engine, b.sequence);
        return b;
    }

    // How many block words are not 0.
    static int blocksMarked(const Built& b) {
        int marked = 0;
        // Goes over the whole reserve and not just the blocks in use, so a stray mark outside the
        // grid is counted too.
        for (uint64_t c = 0; c < b.sequence.reserve.cells(); ++c)
            marked += b.result.gridWords[32 + c] != 0 ? 1 : 0;
        return marked;
    }

    const LookNode node = test::selfCollideNode(1.0f, 0.3, Ramp(1.0f));
    std::shared_ptr<StrandSet> strands;
    HairGridInputs inputs;
};

// For header words that can be negative, such as the origin, which are stored as the bits of a
// signed integer.
int32_t wordAsInt(const test::HairGridResult& r, int w) {
    return static_cast<int32_t>(r.gridWords[static_cast<std::size_t>(w)]);
}

TEST_F(HairGridBuild, NoFiniteSampleLaysAnEmptyGridThatNothingReads) {
    // The NaN end makes the whole segment unusable, though its other end is finite.
    const Built b = build({{{nan, 0.5f, 0.5f}, {0.5f, 0.5f, 1.5f}}}, 1.0, 2, 0);
    for (int w = 0; w < 3; ++w) {
        // All ones and 0 are the starting values of a minimum and a maximum, so they show that no
        // sample touched the bounds.
        EXPECT_EQ(b.result.gridWords[w], 0xFFFFFFFFu) << "lowest " << w;
        EXPECT_EQ(b.result.gridWords[3 + w], 0u) << "highest " << w;
    }
    for (int w = 6; w <= 17; ++w)
        EXPECT_EQ(b.result.gridWords[w], 0u) << "word " << w;
    EXPECT_EQ(blocksMarked(b), 0);

    // Runs the whole sequence from its first command, to show that the later passes cope with an
    // empty grid.
    test::executeHairGrid(*engine, b.sequence);
    const test::HairGridResult done = test::readHairGrid(*engine, b.sequence);
    EXPECT_EQ(done.gridWords[15], 0u);
    EXPECT_EQ(done.gridWords[26], 0u);
    EXPECT_EQ(done.gridWords[27], 0u);
    // The first word of a strand's moves names the point to walk from. The strand has two points,
    // so 2 lies past its end.
    EXPECT_EQ(done.moves[0], 2u) << "nothing to walk";
    // Compared as bits, so that the NaN coordinate can match itself.
    for (std::size_t p = 0; p < 2; ++p)
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(std::bit_cast<uint32_t>((&done.points[p].x)[a]),
                      std::bit_cast<uint32_t>((&strands->points.get()[p].x)[a]));
}

TEST_F(HairGridBuild, OneSampleMarksItsBlockAndDilationItsNeighbours) {
    // One sample at (0.5, 0.5, 0.5): a segment of half a cell, h = 1, margin 2.
    struct Case {
        int32_t dilation;
        uint32_t active;
    };
    // The sample's cell has nodes 0 and 1 on each axis. A margin of 2 extends that to -2 through
    // 3, which is six nodes or two blocks of four. Nodes 0 and 1 are the third and fourth from the
    // origin, so they share the first block and one block is active. Dilation by 1 adds its
    // neighbours and fills all 2 x 2 x 2.
    for (const Case c : {Case{0, 1}, Case{1, 8}}) {
        const Built b = build({{{0.5f, 0.5f, 0.25f}, {0.5f, 0.5f, 0.75f}}}, 1.0, 2, c.dilation);
        for (int a = 0; a < 3; ++a) {
            // The bounds are stored as integers that sort like the floats; a positive float gets
            // its top bit set.
            EXPECT_EQ(b.result.gridWords[a], std::bit_cast<uint32_t>(0.5f) | 0x80000000u);
            EXPECT_EQ(wordAsInt(b.result, 6 + a), -2) << "origin";
            EXPECT_EQ(wordAsInt(b.result, 9 + a), 6) << "nodes";
            EXPECT_EQ(wordAsInt(b.result, 12 + a), 2) << "blocks";
        }
        EXPECT_EQ(b.result.gridWords[15], c.active) << "dilation " << c.dilation;
        EXPECT_EQ(blocksMarked(b), static_cast<int>(c.active));
        EXPECT_EQ(b.result.gridWords[16], 0u);
        EXPECT_EQ(b.result.gridWords[17], 0u);
    }
}

TEST_F(HairGridBuild, ASampleOnACellFaceBelongsToTheUpperCell) {
    const Built b = build({{{1.0f, 0.5f, 0.25f}, {1.0f, 0.5f, 0.75f}}}, 1.0, 2, 0);
    // Sorted by lattice node, since the sums themselves are stored by active block.
    const test::LatticeWords sums =
        test::byLattice(b.result, b.sequence.reserve, b.result.sums, 24);
    int withMoments = 0;
    for (std::size_t i = 0; i < sums.nodes.size(); ++i) {
        const std::vector<uint32_t>& w = sums.words[i];
        // Words 2 and 3 are the mass moment, which goes to a single node per sample. Nodes without
        // it hold at most shares of the corner mass.
        if (w[2] == 0 && w[3] == 0)
            continue;
        ++withMoments;
        EXPECT_EQ(sums.nodes[i], (std::array<int32_t, 3>{1, 0, 0})) << "the cell's lowest corner";
        EXPECT_EQ(w[4], 0u) << "fraction 0 along x";
        EXPECT_EQ(w[5], 0u);
        EXPECT_NE(w[6], 0u) << "fraction 0.5 along y";
    }
    EXPECT_EQ(withMoments, 1);
}

TEST_F(HairGridBuild, SegmentsWithoutUsableSamplesAddNothing) {
    const std::pair<Vec3f, Vec3f> good{{0.3f, 0.6f, 0.2f}, {1.4f, 0.9f, 0.7f}};
    const Built alone = build({good}, 1.0, 2, 0);
    const test::LatticeWords expected =
        test::byLattice(alone.result, alone.sequence.reserve, alone.result.sums, 24);
    struct Case {
        const char* what;
        std::pair<Vec3f, Vec3f> segment;
        bool adds;
    };
    // Samples are half a cell apart, so 32,768 cells make 65,536 samples, one more than a segment
    // may have, and 32,767.5 cells make 65,535, which still counts.
    const Case cases[] = {
        {"a NaN end", {{0.5f, 0.5f, 0.5f}, {nan, 0.5f, 0.5f}}, false},
        {"an infinite end", {{0.5f, 0.5f, 0.5f}, {0.5f, inf, 0.5f}}, false},
        {"65,536 samples", {{-32768.0f, 0.5f, 0.5f}, {0.0f, 0.5f, 0.5f}}, false},
        {"65,535 samples", {{-32767.5f, 0.5f, 0.5f}, {0.0f, 0.5f, 0.5f}}, true},
    };
    for (const Case& c : cases) {
        const Built b = build({good, c.segment}, 1.0, 2, 0);
        // The long segment reaches far past the good one, so the bounds change exactly when its
        // samples were taken.
        const bool sameBounds =
            std::equal(b.result.gridWords.begin(), b.result.gridWords.begin() + 6,
                       alone.result.gridWords.begin());
        EXPECT_EQ(sameBounds, !c.adds) << c.what;
        // A segment that adds samples gives another grid, so the comparisons below don't apply to
        // it.
        if (c.adds)
            continue;
        EXPECT_TRUE(std::equal(b.result.gridWords.begin(), b.result.gridWords.begin() + 18,
                               alone.result.gridWords.begin()))
            << c.what;
        // Matched by lattice node, so the result does not depend on which index an active block
        // received.
        const test::LatticeWords sums =
            test::byLattice(b.result, b.sequence.reserve, b.result.sums, 24);
        EXPECT_EQ(sums.nodes, expected.nodes) << c.what;
        EXPECT_EQ(sums.words, expected.words) << c.what;
    }
}

TEST_F(HairGridBuild, BlocksPastTheReserveStayInactiveAndTheOverflowIsKept) {
    // Two samples three blocks apart with room for one active block.
    const std::vector<std::pair<Vec3f, Vec3f>> two = {{{0.5f, 0.5f, 0.25f}, {0.5f, 0.5f, 0.75f}},
                                                      {{8.5f, 0.5f, 0.25f}, {8.5f, 0.5f, 0.75f}}};
    // Six blocks along each axis but storage for one active block. The block table has room for
    // both samples, so only the active count overflows.
    test::HairGridReserve narrow{6, 6, 6, 1};
    const Built b = build(two, 1.0, 2, 0, &narrow);
    EXPECT_EQ(b.result.gridWords[15], 2u) << "both took an index";
    EXPECT_EQ(blocksMarked(b), 1);
    EXPECT_EQ(b.result.gridWords[16], 1u);
    EXPECT_EQ(b.result.gridWords[17], 1u);
    uint64_t mass = 0;
    // The single active block has 4 x 4 x 4 nodes of 24 words, and the first two words of a node
    // are the low and high halves of its corner mass.
    for (uint32_t n = 0; n < 64; ++n)
        mass += uint64_t{b.result.sums[24 * n + 1]} << 32 | b.result.sums[24 * n];
    // Either sample may win the one block. Each has all eight corners inside its own block (x
    // nodes 2 and 3, or 10 and 11, from the origin) and the same position within its cell, so the
    // expected mass is the same for both.
    const Built one = build({two[0]}, 1.0, 2, 0);
    uint64_t single = 0;
    for (uint32_t n = 0; n < 64; ++n)
        single += uint64_t{one.result.sums[24 * n + 1]} << 32 | one.result.sums[24 * n];
    EXPECT_GT(single, 0u);
    EXPECT_EQ(mass, single) << "only the active block's sample is splatted";

    // Word 17 outlives the rebuilds of the node's later passes, and a new run starts it over.
    const Built again = build(two, 1.0, 2, 0, &narrow);
    // The first clear after the first walk is the one that opens the second pass.
    const std::size_t secondClear = test::commandOf(
        again.sequence, kernel::GridClear, test::commandOf(again.sequence, kernel::GridWalk));
    test::executeHairGrid(*engine, again.sequence,
                          test::commandOf(again.sequence, kernel::SelfCollideNode),
                          secondClear + 1);
    // Word 16 describes the current build and is reset by the clear, while word 17 gathers the
    // bits over the run.
    const test::HairGridResult cleared = test::readHairGrid(*engine, again.sequence);
    EXPECT_EQ(cleared.gridWords[16], 0u);
    EXPECT_EQ(cleared.gridWords[17], 1u);
    test::executeHairGrid(*engine, again.sequence, secondClear + 1);
    EXPECT_EQ(test::readHairGrid(*engine, again.sequence).gridWords[17], 1u);
    // One sample fits the same narrow reserve, so a 0 in word 17 shows that nothing was left from
    // the run before.
    const Built fits = build({two[0]}, 1.0, 2, 0, &narrow);
    EXPECT_EQ(fits.result.gridWords[15], 1u);
    EXPECT_EQ(fits.result.gridWords[17], 0u);
}

TEST_F(HairGridBuild, MoreThanTwoToTheTwentyThreeBlocksSetBitOne) {
    // About 906 nodes an axis make 227 blocks, and 227 cubed is 11,697,083, above the limit of
    // 8,388,608.
    const Built b = build({{{0.0f, 0.0f, 0.0f}, {900.0f, 900.0f, 900.0f}}}, 1.0, 2, 0);
    EXPECT_EQ(b.result.gridWords[16], 3u) << "too many blocks, and more than reserved";
    EXPECT_EQ(b.result.gridWords[17], 3u);
    for (int a = 0; a < 3; ++a) {
        // The sizes are cut to the six reserved blocks, or 24 nodes, so that later passes index
        // within the table.
        EXPECT_EQ(b.result.gridWords[12 + a], 6u) << "blocks clamped to the reserve";
        EXPECT_EQ(b.result.gridWords[9 + a], 24u);
    }
}

} // namespace
} // namespace velloran::gpu
