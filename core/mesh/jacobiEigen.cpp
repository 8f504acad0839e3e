/*
 * Diagonalizes a small symmetric matrix by turning one pair of axes at a time until the
 * off-diagonal part is negligible. The same rotations accumulate in a second matrix, whose columns
 * become the eigenvectors. The diagonal is then read in descending order, each column moving along
 * with its value.
 */
#include "mesh/jacobiEigen.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velloran {
namespace {

template <std::size_t N>
SymmetricEigen<N> jacobiEigen(SquareMatrix<N> a) {
    SquareMatrix<N> v{};
    for (std::size_t i = 0; i < N; ++i)
        v[i][i] = 1.0;

    for (int sweep = 0; sweep < 64; ++sweep) {
        double offDiagonal = 0.0;
        for (std::size_t p = 0; p < N; ++p)
            for (std::size_t q = p + 1; q < N; ++q)
                offDiagonal += a[p][q] * a[p][q];
        // A NaN sum never passes this test, so such input ends through the sweep limit instead.
        if (offDiagonal < 1e-30)
            break;
        for (std::size_t p = 0; p < N; ++p) {
            for (std::size_t q = p + 1; q < N; ++q) {
                const double apq = a[p][q];
                if (std::abs(apq) < 1e-300)
                    continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * apq);
                // A theta of 0 must count as positive: a sign of 0 would make t 0 and leave the
                // pair unturned.
                const double sign = theta < 0.0 ? -1.0 : 1.0;
                // The smaller root of t * t + 2 * theta * t - 1 = 0, so the turn is at most 45
                // degrees. With both diagonal entries 2 and apq 1, theta is 0, t is 1 and the
                // diagonal becomes 1 and 3.
                const double t = sign / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                // A <- A J (columns p and q), then A <- J^T A (rows p and q).
                for (std::size_t k = 0; k < N; ++k) {
                    const double akp = a[k][p];
                    const double akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (std::size_t k = 0; k < N; ++k) {
                    const double apk = a[p][k];
                    const double aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                // The choice of t makes this pair zero up to rounding; storing exact zeros drops
                // the residue.
                a[p][q] = 0.0;
                a[q][p] = 0.0;
                for (std::size_t k = 0; k < N; ++k) {
                    const double vkp = v[k][p];
                    const double vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }

    std::array<std::size_t, N> order;
    std::iota(order.begin(), order.end(), std::size_t{0});
    // NaN eigenvalues (from non-finite input) sort last, so the order stays a strict weak one.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        return a[i][i] > a[j][j] || (std::isnan(a[j][j]) && !std::isnan(a[i][i]));
    });
    SymmetricEigen<N> result;
    for (std::size_t k = 0; k < N; ++k) {
        result.values[k] = a[order[k]][order[k]];
        for (std::size_t row = 0; row < N; ++row)
            result.vectors[row][k] = v[row][order[k]];
    }
    return result;
}

} // namespace

SymmetricEigen<3> jacobiEigen3(const SquareMatrix<3>& a) { return jacobiEigen<3>(a); }
SymmetricEigen<4> jacobiEigen4(const SquareMatrix<4>& a) { return jacobiEigen<4>(a); }

} // namespace velloran
