/*
 * Finds the two smaller eigenvalues of a symmetric 3 x 3 matrix with the trigonometric closed
 * form, then gets the eigenvector from cross products of the shifted matrix's rows.
 */
#include "simulation/smallestEigenpair.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {

namespace {

using Row = std::array<double, 3>;

Row crossed(const Row& a, const Row& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double squared(const Row& a) { return a[0] * a[0] + a[1] * a[1] + a[2] * a[2]; }

} // namespace

Eigenpair smallestEigenpair(double xx, double yy, double zz, double xy, double xz, double yz) {
    Eigenpair out;
    const double q = (xx + yy + zz) / 3.0;
    const double p2 = (xx - q) * (xx - q) + (yy - q) * (yy - q) + (zz - q) * (zz - q) +
                      2.0 * (xy * xy + xz * xz + yz * yz);
    // A multiple of the identity has no spread about its mean q; returning here also avoids
    // dividing by p = 0 below.
    if (p2 <= 1e-30) {
        out.smallest = out.middle = q;
        return out;
    }
    const double p = std::sqrt(p2 / 6.0);
    const double bxx = (xx - q) / p, byy = (yy - q) / p, bzz = (zz - q) / p;
    const double bxy = xy / p, bxz = xz / p, byz = yz / p;
    const double det = bxx * (byy * bzz - byz * byz) - bxy * (bxy * bzz - byz * bxz) +
                       bxz * (bxy * byz - byy * bxz);
    // Rounding can push the value just past 1 or -1, where acos gives NaN.
    const double r = std::clamp(det / 2.0, -1.0, 1.0);
    const double phi = std::acos(r) / 3.0;
    const double largest = q + 2.0 * p * std::cos(phi);
    // For diag(1, 2, 3), q is 2, r is 0 and phi is pi / 6, giving largest 3, smallest 1 and middle
    // 6 - 3 - 1 = 2.
    out.smallest = q + 2.0 * p * std::cos(phi + 2.0 * std::numbers::pi / 3.0);
    out.middle = 3.0 * q - largest - out.smallest;
    const Row rows[3] = {
        {xx - out.smallest, xy, xz}, {xy, yy - out.smallest, yz}, {xz, yz, zz - out.smallest}};
    const Row candidates[3] = {crossed(rows[0], rows[1]), crossed(rows[0], rows[2]),
                               crossed(rows[1], rows[2])};
    // The eigenvector is perpendicular to every row, but parallel rows have a zero product, so the
    // longest is used.
    std::size_t best = 0;
    for (std::size_t i = 1; i < 3; ++i)
        if (squared(candidates[i]) > squared(candidates[best]))
            best = i;
    const double length = std::sqrt(squared(candidates[best]));
    if (length > 0.0)
        out.vector = {candidates[best][0] / length, candidates[best][1] / length,
                      candidates[best][2] / length};
    return out;
}

} // namespace velloran
