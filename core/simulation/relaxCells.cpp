/*
 * Relaxes the values in place, one colour after the other, so the second colour already reads the
 * first one's new values.
 */
#include "simulation/relaxCells.h"

#include "strands/parallelFor.h"

namespace velloran {

void relaxCells(const std::vector<RelaxCell>& cells, const std::vector<uint8_t>& colours,
                int32_t iterations, double omega, std::vector<float>& values) {
    // Cells of one list run in parallel and, apart from their own value, read none that the list
    // writes, so thread order cannot change the result.
    std::vector<uint32_t> byColour[2];
    for (std::size_t i = 0; i < cells.size(); ++i)
        byColour[colours[i] & 1].push_back(static_cast<uint32_t>(i));
    for (int32_t iteration = 0; iteration < iterations; ++iteration)
        for (const std::vector<uint32_t>& list : byColour)
            parallelFor(
                0, list.size(),
                [&](std::size_t k) {
                    const RelaxCell& cell = cells[list[k]];
                    const double v = values[cell.valueIndex];
                    double sum = 0.0;
                    for (const int64_t n : cell.neighbours)
                        sum += n >= 0 ? static_cast<double>(values[static_cast<std::size_t>(n)])
                                      : (n == -2 ? v : 0.0);
                    // With v 1, a neighbour sum of 12, no source and omega 1.5 the new value is 1
                    // + (2 - 1) * 1.5 = 2.5.
                    values[cell.valueIndex] =
                        static_cast<float>(v + ((sum + cell.source) / 6.0 - v) * omega);
                },
                1024);
}

} // namespace velloran
