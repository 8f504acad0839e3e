/*
 * Diagonalises a symmetric matrix by plane rotations that each zero one pair of mirrored elements.
 * The rotations act on a working copy and are accumulated in an initially identity matrix, whose
 * columns end up as the eigenvectors. Sorting happens last, on indices, so that values and vectors
 * are reordered together.
 */
#include "reference/symmetricEigen.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace velloran {
namespace {

double offDiagonalSquares(const std::vector<double>& a, std::size_t n) {
    double sum = 0.0;
    for (std::size_t j = 0; j + 1 < n; ++j)
        for (std::size_t k = j + 1; k < n; ++k)
            sum += a[j * n + k] * a[j * n + k];
    return sum;
}

// Two lines of an n x n row-major matrix turned by (c, s): elements first + l * step and
// second + l * step for every l; columns j, k are (j, k, n), rows j, k are (j * n, k * n, 1).
void rotateLines(std::vector<double>& m, std::size_t n, std::size_t first, std::size_t second,
                 std::size_t step, double c, double s) {
    for (std::size_t l = 0; l < n; ++l) {
        double& a = m[first + l * step];
        double& b = m[second + l * step];
        // Kept because the second line needs the value from before the first assignment.
        const double oldA = a;
        a = c * oldA - s * b;
        b = s * oldA + c * b;
    }
}

} // namespace

EigenDecomposition symmetricEigen(const std::vector<double>& matrix, std::size_t n) {
    if (matrix.size() != n * n)
        throw std::invalid_argument("symmetricEigen: the matrix does not hold n * n values");
    std::vector<double> a = matrix;
    std::vector<double> v(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        v[i * n + i] = 1.0;
    for (int sweep = 0; sweep < 100; ++sweep) {
        // Tested before each sweep, so an already diagonal matrix is not rotated at all.
        if (offDiagonalSquares(a, n) < 1e-30)
            break;
        for (std::size_t j = 0; j + 1 < n; ++j)
            for (std::size_t k = j + 1; k < n; ++k) {
                const double ajk = a[j * n + k];
                // A vanishing element needs no rotation, and dividing by it below could overflow.
                if (std::abs(ajk) < 1e-300)
                    continue;
                const double theta = (a[k * n + k] - a[j * n + j]) / (2.0 * ajk);
                const double sign = theta >= 0.0 ? 1.0 : -1.0;
                // The smaller root of t * t + 2 * theta * t = 1 keeps the angle within 45 degrees.
                // For [[2, 1], [1, 2]] theta is 0, t is 1 and c = s = 0.707, which turns the
                // diagonal into 1 and 3.
                const double t = sign / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                // Turning columns and then rows keeps the matrix symmetric; the eigenvectors take
                // the column turn only.
                rotateLines(a, n, j, k, n, c, s);
                rotateLines(a, n, j * n, k * n, 1, c, s);
                rotateLines(v, n, j, k, n, c, s);
            }
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t p, std::size_t q) { return a[p * n + p] < a[q * n + q]; });
    EigenDecomposition result{std::vector<double>(n), std::vector<double>(n * n)};
    for (std::size_t i = 0; i < n; ++i) {
        result.values[i] = a[order[i] * n + order[i]];
        for (std::size_t r = 0; r < n; ++r)
            result.vectors[r * n + i] = v[r * n + order[i]];
    }
    return result;
}

} // namespace velloran
