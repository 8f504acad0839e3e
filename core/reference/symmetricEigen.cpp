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

// Columns j and k of the n x n row-major m turned by (c, s).
void rotateColumns(std::vector<double>& m, std::size_t n, std::size_t j, std::size_t k, double c,
                   double s) {
    for (std::size_t l = 0; l < n; ++l) {
        const double lj = m[l * n + j];
        const double lk = m[l * n + k];
        m[l * n + j] = c * lj - s * lk;
        m[l * n + k] = s * lj + c * lk;
    }
}

void rotateRows(std::vector<double>& m, std::size_t n, std::size_t j, std::size_t k, double c,
                double s) {
    for (std::size_t l = 0; l < n; ++l) {
        const double jl = m[j * n + l];
        const double kl = m[k * n + l];
        m[j * n + l] = c * jl - s * kl;
        m[k * n + l] = s * jl + c * kl;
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
        if (offDiagonalSquares(a, n) < 1e-30)
            break;
        for (std::size_t j = 0; j + 1 < n; ++j)
            for (std::size_t k = j + 1; k < n; ++k) {
                const double ajk = a[j * n + k];
                if (std::abs(ajk) < 1e-300)
                    continue;
                const double theta = (a[k * n + k] - a[j * n + j]) / (2.0 * ajk);
                const double sign = theta >= 0.0 ? 1.0 : -1.0;
                const double t = sign / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                rotateColumns(a, n, j, k, c, s);
                rotateRows(a, n, j, k, c, s);
                rotateColumns(v, n, j, k, c, s);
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
