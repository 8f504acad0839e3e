/*
 * Checks the sparse grid that hair samples are splatted onto. layHairGrid takes samples and a
 * wished cell size, which it may enlarge, and sets up the box, the active blocks of 4 x 4 x 4
 * cells and the index that finds them. locate and cellIndex then lead from a position to a cell
 * number, or to -1 where no cell is stored. splatSamples needs a grid laid this way and sums
 * volumes and moments as 64-bit integers, so the order of adding does not matter.
 */
#include "simulation/HairGrid.h"

#include "operators/tests/operatorFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

namespace velloran {
namespace {

HairSample at(Vec3f position, float volume = 1.0f, float width = 0.0f) {
    return {position, volume, width};
}

int64_t total(const std::vector<int64_t>& values) {
    // The int64_t start value sets the type of the sum; a plain 0 would add in int, and totals
    // here reach 2^32.
    return std::accumulate(values.begin(), values.end(), int64_t{0});
}

TEST(LayHairGrid, BoundsTheBoxAndActivatesTheTouchedBlocks) {
    struct Case {
        const char* what;
        std::vector<HairSample> samples;
        double cellSize;
        int64_t pad;
        int32_t dilation;
        double cellSizeAfter;
        std::array<int64_t, 3> origin;
        std::array<int64_t, 3> dims;
        std::array<int64_t, 3> blockDims;
        std::size_t activeBlocks;
    };
    // Each axis runs from the lowest sample cell to the highest plus 1, the upper corner of a
    // linear spread, plus the padding. At cell size 2 the far sample falls in cell 500, so cells 0
    // to 501 make 502 and, at 4 per block, 126 blocks; size 1 would take 251 blocks per axis. A
    // lone sample in cell 0 with padding 2 spans -2 to 3, which is 6 cells. It touches one block,
    // and a dilation of 1 activates all 2 x 2 x 2.
    const Case cases[] = {
        {"0 to 1000 coarsens once",
         {at({0, 0, 0}), at({1000, 1000, 1000})},
         1.0,
         0,
         0,
         2.0,
         {0, 0, 0},
         {502, 502, 502},
         {126, 126, 126},
         2},
        {"one sample padded",
         {at({0.5f, 0.5f, 0.5f})},
         1.0,
         2,
         0,
         1.0,
         {-2, -2, -2},
         {6, 6, 6},
         {2, 2, 2},
         1},
        {"one sample dilated",
         {at({0.5f, 0.5f, 0.5f})},
         1.0,
         2,
         1,
         1.0,
         {-2, -2, -2},
         {6, 6, 6},
         {2, 2, 2},
         8},
    };
    for (const Case& c : cases) {
        HairGrid grid;
        grid.cellSize = c.cellSize;
        ASSERT_TRUE(layHairGrid(c.samples, c.pad, c.dilation, grid)) << c.what;
        EXPECT_EQ(grid.cellSize, c.cellSizeAfter) << c.what;
        EXPECT_EQ(grid.origin, c.origin) << c.what;
        EXPECT_EQ(grid.dims, c.dims) << c.what;
        EXPECT_EQ(grid.blockDims, c.blockDims) << c.what;
        EXPECT_EQ(grid.blocks.size(), c.activeBlocks) << c.what;
        EXPECT_EQ(grid.cellCount(), c.activeBlocks * 64) << c.what;
        EXPECT_EQ(grid.blockIndex.size(),
                  static_cast<std::size_t>(c.blockDims[0] * c.blockDims[1] * c.blockDims[2]));
    }
    HairGrid empty;
    empty.cellSize = 1.0;
    // A leftover block, to show that a failing call clears the grid as well.
    empty.blocks.push_back({0, 0, 0});
    EXPECT_FALSE(layHairGrid({}, 0, 0, empty));
    EXPECT_TRUE(empty.blocks.empty());
    EXPECT_TRUE(empty.blockIndex.empty());
    EXPECT_FALSE(layHairGrid({at({0, std::nanf(""), 0})}, 0, 0, empty));
}

TEST(LayHairGrid, AStrayPointFarAwayCoarsensTheGridInsteadOfOverflowing) {
    // At cell size 1 the far point would need cell number 1e25, beyond the 9.2e18 an int64_t
    // holds, so the cells have to grow before positions become integers.
    const std::vector<HairSample> samples = {at({0, 0, 0}), at({1e25f, -1e25f, 3})};
    HairGrid grid;
    grid.cellSize = 1.0;
    ASSERT_TRUE(layHairGrid(samples, 2, 1, grid));
    EXPECT_GT(grid.cellSize, 1e18);
    EXPECT_LE(grid.blockDims[0] * grid.blockDims[1] * grid.blockDims[2], maxHairGridBlocks);
    for (const HairSample& s : samples) {
        std::array<int64_t, 3> cell{};
        std::array<double, 3> fraction{};
        grid.locate(s.position, cell, fraction);
        EXPECT_GE(grid.cellIndex(cell[0], cell[1], cell[2]), 0) << "every sample lies inside";
    }
}

TEST(HairGrid, LocatesAndNumbersCells) {
    HairGrid grid;
    grid.cellSize = 1.0;
    // Along x the box covers cells 0 to 10, which is three blocks. The samples touch the first and
    // the last; the middle one, cells 4 to 7, stays inactive.
    ASSERT_TRUE(layHairGrid({at({0.5f, 0.5f, 0.5f}), at({9.5f, 1.5f, 0.5f})}, 0, 0, grid));
    for (uint64_t cell = 0; cell < grid.cellCount(); ++cell) {
        const std::array<int64_t, 3> c = grid.cellCoords(static_cast<int64_t>(cell));
        // The last blocks of an axis may reach past dims.
        const bool inside = c[0] < grid.dims[0] && c[1] < grid.dims[1] && c[2] < grid.dims[2];
        EXPECT_EQ(grid.cellIndex(c[0], c[1], c[2]), inside ? static_cast<int64_t>(cell) : -1);
    }
    EXPECT_EQ(grid.cellPosition(1, 2, 3), (Vec3f{1, 2, 3}));
    EXPECT_EQ(grid.cellIndex(-1, 0, 0), -1);
    EXPECT_EQ(grid.cellIndex(0, 0, grid.dims[2]), -1);
    EXPECT_EQ(grid.cellIndex(4, 0, 0), -1) << "an inactive block";

    // Stray and broken points land outside the grid.
    std::array<int64_t, 3> cell{};
    std::array<double, 3> fraction{};
    for (const Vec3f& stray : {Vec3f{1e30f, 0, 0}, Vec3f{-1e38f, 0, 0}, Vec3f{std::nanf(""), 0, 0},
                               Vec3f{INFINITY, 0, 0}}) {
        // Even NaN and infinity have to give bounded cell numbers: within 2^62, adding 1 to reach
        // a neighbouring corner cannot overflow.
        grid.locate(stray, cell, fraction);
        EXPECT_EQ(grid.cellIndex(cell[0], cell[1], cell[2]), -1) << stray.x;
        EXPECT_LE(std::abs(cell[0]), int64_t{1} << 62);
    }
    // Quarters are exact in binary, so the fractions can be compared without a tolerance.
    grid.locate({2.25f, 0.5f, 0.75f}, cell, fraction);
    EXPECT_EQ(cell, (std::array<int64_t, 3>{2, 0, 0}));
    EXPECT_EQ(fraction, (std::array<double, 3>{0.25, 0.5, 0.75}));
}

TEST(SplatSamples, SpreadsFixedPointVolumeAndMoments) {
    HairGrid grid;
    grid.cellSize = 1.0;
    const std::vector<HairSample> inside = {at({2.3f, 1.6f, 0.45f})};
    ASSERT_TRUE(layHairGrid(inside, 1, 0, grid));
    const HairSplat one = splatSamples(grid, inside, 0);
    // A volume of 1 counts as 2^32. It is shared among 8 corner cells and each share is rounded,
    // so the sum may be a few counts off.
    EXPECT_NEAR(static_cast<double>(total(one.values)), 4294967296.0, 8.0);
    EXPECT_TRUE(one.moments.empty());

    // With fractions of 0 the whole volume goes to one corner and rounding loses nothing.
    const std::vector<HairSample> onLattice = {at({2.0f, 1.0f, 0.0f})};
    const HairSplat lattice = splatSamples(grid, onLattice, 0);
    EXPECT_EQ(std::count_if(lattice.values.begin(), lattice.values.end(),
                            [](int64_t v) { return v != 0; }),
              1);
    EXPECT_EQ(total(lattice.values), int64_t{1} << 32);

    HairGrid coarse;
    coarse.cellSize = 2.0;
    const std::vector<HairSample> wide = {at({2.5f, 1.5f, 0.5f}, 10.0f, 0.5f)};
    ASSERT_TRUE(layHairGrid(wide, 0, 0, coarse));
    // Asking for 12 moments gives 11, the upper limit, just as -1 further down gives 0.
    const HairSplat moments = splatSamples(coarse, wide, 12);
    EXPECT_EQ(moments.momentCount, 11);
    ASSERT_EQ(moments.moments.size(), coarse.cellCount() * 11);
    std::array<int64_t, 3> cell{};
    std::array<double, 3> f{};
    coarse.locate(wide[0].position, cell, f);
    const int64_t base = coarse.cellIndex(cell[0], cell[1], cell[2]);
    // Moments stay on the sample's base cell instead of being spread. Volume is measured in cells,
    // 10 / 2^3 = 1.25. The sample lies at (1.25, 0.75, 0.25) in cell units, so f is (0.25, 0.75,
    // 0.25), m[7] is 0.1875 * w and the width term is 0.5 / 2 = 0.25.
    const double w = 10.0 * 4294967296.0 / 8.0;
    const int64_t* m = moments.moments.data() + base * 11;
    EXPECT_EQ(m[0], std::llround(w));
    EXPECT_EQ(m[1], std::llround(f[0] * w));
    EXPECT_EQ(m[7], std::llround(f[0] * f[1] * w));
    EXPECT_EQ(m[10], std::llround(0.25 * w)) << "width over cell size";
    EXPECT_EQ(splatSamples(coarse, wide, -1).momentCount, 0);
}

TEST(ConcurrentSplatSamples, SumsDoNotDependOnTheThreadCount) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f), volume(0.0f, 0.01f);
    std::vector<HairSample> samples(200000);
    for (HairSample& s : samples)
        s = at({coordinate(random), coordinate(random), coordinate(random)}, volume(random), 0.1f);
    HairGrid grid;
    grid.cellSize = 0.25;
    ASSERT_TRUE(layHairGrid(samples, 1, 1, grid));
    HairSplat one, all;
    {
        optest::ThreadCountScope threads(1);
        one = splatSamples(grid, samples, 11);
    }
    {
        optest::ThreadCountScope threads(0);
        all = splatSamples(grid, samples, 11);
    }
    // Integer sums are the same in whatever order threads add them, so exact equality holds;
    // floating-point sums could differ in the last digits.
    EXPECT_EQ(one.values, all.values);
    EXPECT_EQ(one.moments, all.moments);
}

} // namespace
} // namespace velloran
