/*
 * Tests relaxCells, which sweeps over cells in place and moves each value toward the mean of its
 * six neighbours plus a source. One test follows two independent cells through a few sweeps by
 * hand. The other solves a line of cells to convergence and compares one thread with several, as
 * well as with the exact solution.
 */
#include "simulation/relaxCells.h"

#include "operators/tests/operatorFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// Gives all six sides the same neighbour code. A code of -2 stands for the cell's own value and -1
// for a fixed zero.
RelaxCell lone(uint64_t index, int64_t neighbour, double source) {
    RelaxCell cell;
    cell.valueIndex = index;
    cell.neighbours.fill(neighbour);
    cell.source = source;
    return cell;
}

TEST(RelaxCells, MovesEachCellTowardItsNeighboursMeanPlusSource) {
    const std::vector<RelaxCell> cells = {lone(0, -2, 3.0), lone(1, -1, 0.0)};
    const std::vector<uint8_t> colours = {0, 1};
    std::vector<float> values = {1.0f, 2.0f};
    relaxCells(cells, colours, 0, 1.7, values);
    EXPECT_EQ(values, (std::vector<float>{1.0f, 2.0f})) << "no iterations";
    relaxCells(cells, colours, 3, 1.5, values);
    // The mean equals the cell's own value, so each sweep adds 1.5 * 3 / 6 = 0.75, and three
    // sweeps take 1 to 3.25.
    EXPECT_NEAR(values[0], 1.0f + 3 * 1.5f * 3.0f / 6.0f, 1e-5f) << "own value: source / 6";
    // Each sweep multiplies the value by 1 - 1.5 = -0.5, so 2 becomes -0.25 after three.
    EXPECT_NEAR(values[1], 2.0f * std::pow(1.0f - 1.5f, 3.0f), 1e-5f) << "fixed zeros: decays";
}

TEST(ConcurrentRelaxCells, SolvesALineOfCellsWithFixedEndsAtAnyThreadCount) {
    // 6 v_i - v_(i-1) - v_(i+1) - 4 v_i = source: the line's own Poisson problem on 32 cells.
    const std::size_t n = 32;
    std::vector<RelaxCell> cells(n);
    std::vector<uint8_t> colours(n);
    for (std::size_t i = 0; i < n; ++i) {
        cells[i].valueIndex = i;
        cells[i].neighbours = {i > 0 ? static_cast<int64_t>(i - 1) : -1,
                               i + 1 < n ? static_cast<int64_t>(i + 1) : -1,
                               -2,
                               -2,
                               -2,
                               -2};
        cells[i].source = 1.0;
        // Cells of one colour must not be neighbours, or a thread could read a value that another
        // is writing. Alternating colours ensure that on a line, and so the results can be
        // compared exactly.
        colours[i] = static_cast<uint8_t>(i % 2);
    }
    std::vector<float> one(n, 0.0f), all(n, 0.0f);
    {
        optest::ThreadCountScope threads(1);
        relaxCells(cells, colours, 2000, 1.8, one);
    }
    {
        optest::ThreadCountScope threads(0);
        relaxCells(cells, colours, 2000, 1.8, all);
    }
    EXPECT_EQ(one, all);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i + 1);
        // This parabola is zero at x = 0 and x = 33, just outside the line, where the fixed ends
        // lie. The first cells are 16 and 31, and 2 * 16 - 31 = 1 is the source.
        const double exact = x * (static_cast<double>(n + 1) - x) / 2.0;
        EXPECT_NEAR(one[i], exact, 1e-3 * exact) << i;
    }
}

} // namespace
} // namespace velloran
