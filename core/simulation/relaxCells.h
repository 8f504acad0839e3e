#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

// One cell of a relaxation: the value it updates, its six neighbours (-x, +x, -y, +y, -z, +z:
// a value entry, -1 for a fixed zero, -2 for the cell's own value) and its source.
struct RelaxCell {
    uint64_t valueIndex = 0;
    std::array<int64_t, 6> neighbours{};
    double source = 0.0;
};

// Over-relaxed red-black Gauss-Seidel on 6 v - (sum of the neighbours) = source: colour 0,
// then colour 1, each iteration. No cell may have a neighbour of its own colour.
void relaxCells(const std::vector<RelaxCell>& cells, const std::vector<uint8_t>& colours,
                int32_t iterations, double omega, std::vector<float>& values);

} // namespace velloran
