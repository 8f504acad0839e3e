/*
 * Diagonalises the matrix with repeated plane rotations while v collects their product. Once the
 * off-diagonal entries are negligible, the diagonal of a holds the eigenvalues and column k of v
 * the eigenvector of a[k][k]. The smallest diagonal entry then picks the column.
 */
#include "reference/smallestEigenvector.h"

#include <cmath>

namespace velloran {

namespace {

// One Jacobi rotation zeroing a[p][q], applied from both sides and to V's columns.
void rotate(double a[3][3], double v[3][3], int p, int q) {
    // An entry this small counts as zero already, and theta divides by it.
    if (std::fabs(a[p][q]) < 1e-30)
        return;
    const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
    // The smaller of the two possible tangents, so the turn is at most 45 degrees. For diagonal
    // entries 2 and 2 with 1 between them, theta is 0, t is 1 and the diagonal becomes 1 and 3.
    const double t =
        (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
    const double c = 1.0 / std::sqrt(t * t + 1.0);
    const double s = t * c;
    for (int k = 0; k < 3; ++k) {
        const double akp = a[k][p], akq = a[k][q];
        a[k][p] = c * akp - s * akq;
        a[k][q] = s * akp + c * akq;
    }
    for (int k = 0; k < 3; ++k) {
        const double apk = a[p][k], aqk = a[q][k];
        a[p][k] = c * apk - s * aqk;
        a[q][k] = s * apk + c * aqk;
    }
    for (int k = 0; k < 3; ++k) {
        const double vkp = v[k][p], vkq = v[k][q];
        v[k][p] = c * vkp - s * vkq;
        v[k][q] = s * vkp + c * vkq;
    }
}

} // namespace

Vec3f smallestEigenvector(const std::array<float, 9>& matrix) {
    double a[3][3], v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = matrix[static_cast<std::size_t>(3 * i + j)];
    for (int sweep = 0; sweep < 32; ++sweep) {
        if (a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2] < 1e-24)
            break;
        rotate(a, v, 0, 1);
        rotate(a, v, 0, 2);
        rotate(a, v, 1, 2);
    }
    int k = 0;
    // The strict comparison keeps the lower index on equal eigenvalues.
    for (int i = 1; i < 3; ++i)
        if (a[i][i] < a[k][k])
            k = i;
    const double len = std::sqrt(v[0][k] * v[0][k] + v[1][k] * v[1][k] + v[2][k] * v[2][k]);
    if (len == 0.0)
        return {};
    return {static_cast<float>(v[0][k] / len), static_cast<float>(v[1][k] / len),
            static_cast<float>(v[2][k] / len)};
}

} // namespace velloran
