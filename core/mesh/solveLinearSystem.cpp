/*
 * Reduces the matrix to upper triangular form column by column, applying the same row operations
 * to the right-hand side, then solves from the last row up. One elimination serves all three
 * right-hand columns. The caller's two spans are the working storage.
 */
#include "mesh/solveLinearSystem.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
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
        // The negated test refuses a NaN pivot too. The limit is absolute, so a matrix whose
        // entries are all around 1e-15 is refused whatever its shape.
        if (!(largest > 1e-14))
            return false;
        if (pivot != i) {
            std::swap_ranges(M + i * m, M + (i + 1) * m, M + pivot * m);
            // The right-hand row must move with its matrix row, or the equations would change; the
            // order of the unknowns does not.
            std::swap(rhs[i], rhs[pivot]);
        }
        const double* rowI = M + i * m;
        const double diagonal = rowI[i];
        for (std::size_t k = i + 1; k < m; ++k) {
            double* rowK = M + k * m;
            const double f = rowK[i] / diagonal;
            if (f == 0.0)
                continue;
            // Two entries per SSE2 operation: the same multiply and subtract per entry as the
            // plain loop, so the same bits; the row update is nearly all of the solve's time.
            const __m128d f2 = _mm_set1_pd(f);
            // With m = 5 and i = 0 the pairs start at 0 and 2, and the plain loop handles column
            // 4.
            std::size_t j = i;
            for (; j + 2 <= m; j += 2) {
                const __m128d product = _mm_mul_pd(f2, _mm_loadu_pd(rowI + j));
                _mm_storeu_pd(rowK + j, _mm_sub_pd(_mm_loadu_pd(rowK + j), product));
            }
            for (; j < m; ++j)
                rowK[j] -= f * rowI[j];
            for (int c = 0; c < 3; ++c)
                rhs[k][c] -= f * rhs[i][c];
        }
    }
    // Testing before decrementing lets the unsigned index reach 0 without wrapping.
    for (std::size_t i = m; i-- > 0;) {
        const double* row = M + i * m;
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (std::size_t j = i + 1; j < m; ++j)
                sum += row[j] * rhs[j][c];
            // Rows below i already hold their solution, which is what sum was built from.
            rhs[i][c] = (rhs[i][c] - sum) / row[i];
        }
    }
    return true;
}

} // namespace velloran
