#include "mesh/solveLinearSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velloran {

bool solveLinearSystem(std::span<double> matrix, std::span<std::array<double, 3>> rhs) {
    const std::size_t m = rhs.size();
    if (matrix.size() != m * m)
        throw std::invalid_argument("solveLinearSystem: the matrix must have one row per "
                                    "right-hand side row and as many columns");
    double* M = matrix.data();
    for (std::size_t i = 0; i < m; ++i) {
        std::size_t pivot = i;
        double largest = std::abs(M[i * m + i]);
        for (std::size_t k = i + 1; k < m; ++k) {
            const double magnitude = std::abs(M[k * m + i]);
            if (magnitude > largest) {
                largest = magnitude;
                pivot = k;
            }
        }
        if (!(largest > 1e-14))
            return false;
        if (pivot != i) {
            std::swap_ranges(M + i * m, M + (i + 1) * m, M + pivot * m);
            std::swap(rhs[i], rhs[pivot]);
        }
        const double* __restrict rowI = M + i * m;
        const double diagonal = rowI[i];
        for (std::size_t k = i + 1; k < m; ++k) {
            double* __restrict rowK = M + k * m;
            const double f = rowK[i] / diagonal;
            if (f == 0.0)
                continue;
            for (std::size_t j = i; j < m; ++j)
                rowK[j] -= f * rowI[j];
            for (int c = 0; c < 3; ++c)
                rhs[k][c] -= f * rhs[i][c];
        }
    }
    for (std::size_t i = m; i-- > 0;) {
        const double* row = M + i * m;
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (std::size_t j = i + 1; j < m; ++j)
                sum += row[j] * rhs[j][c];
            rhs[i][c] = (rhs[i][c] - sum) / row[i];
        }
    }
    return true;
}

} // namespace velloran
