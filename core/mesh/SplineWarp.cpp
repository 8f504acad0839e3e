/*
 * Solves one dense linear system in the constructor and keeps the solution, which `apply` and
 * `jacobian` then evaluate point by point. All three work in coordinates centred on the sources
 * and divided by their radius, so the stored centroid and radius must stay those of the fit.
 * Evaluation only reads the fields, and empty `centres` stand for a warp that was not fitted.
 */
#include "mesh/SplineWarp.h"

#include "mesh/Similarity.h"
#include "mesh/detail/pointMean.h"
#include "mesh/solveLinearSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace velloran {
namespace {

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

SplineWarp::SplineWarp(std::span<const Vec3f> sources, std::span<const Vec3f> targets,
                       double lambda) {
    if (sources.size() != targets.size())
        throw std::invalid_argument("SplineWarp: as many points on each side");
    const std::size_t n = sources.size();
    if (n <= 3)
        throw std::invalid_argument("a warp by markers needs at least 4 marker pairs (" +
                                    std::to_string(n) + " given)");
    const std::array<double, 3> spreads = principalSpreads(sources);
    // Written as a negated test so that NaN spreads and coinciding points (0 > 0 is false) are
    // refused too. Points that pass differ from each other, so the radius divided by below is not
    // zero.
    if (!(spreads[2] > 0.01 * spreads[0]))
        throw std::invalid_argument("the markers on the old scalp lie on one plane");

    centroid = detail::pointMean(sources);
    const std::array<double, 3> origin{};
    double largest = 0.0;
    std::vector<std::array<double, 3>> c(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3f& p = sources[i];
        c[i] = {p.x - centroid[0], p.y - centroid[1], p.z - centroid[2]};
        largest = std::max(largest, distance(c[i], origin));
    }
    radius = largest;
    for (std::array<double, 3>& ci : c)
        for (double& x : ci)
            x /= radius;

    // The first n rows ask for the targets. The last 4 make the weights, and the weights times
    // each source coordinate, sum to zero, which settles the split between kernel and affine part.
    // With 4 markers m is 8 and M holds 64 entries, row by row.
    const std::size_t m = n + 4;
    std::vector<double> M(m * m, 0.0);
    std::vector<std::array<double, 3>> B(m, {0.0, 0.0, 0.0});
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const double r = distance(c[i], c[j]);
            M[i * m + j] = r * r * r;
        }
        // Normalised distances are at most about 2, so lambda is weighed against kernel values up
        // to about 8, whatever the units of the points.
        M[i * m + i] += lambda;
        const double affineRow[4] = {1.0, c[i][0], c[i][1], c[i][2]};
        for (std::size_t a = 0; a < 4; ++a) {
            M[(n + a) * m + i] = affineRow[a];
            M[i * m + n + a] = affineRow[a];
        }
        B[i] = {targets[i].x, targets[i].y, targets[i].z};
    }
    if (!solveLinearSystem(M, B))
        throw std::invalid_argument("the markers do not make a warp (degenerate placement)");

    // B now holds the solution: rows 0 to n - 1 are the weights, the last 4 the constant and the
    // three slopes, stored transposed as one row per output coordinate.
    centres = std::move(c);
    weights.assign(B.begin(), B.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t a = 0; a < 4; ++a)
            affine[k][a] = B[n + a][k];
}

std::array<double, 3> SplineWarp::normalise(const Vec3f& p) const {
    return {(p.x - centroid[0]) / radius, (p.y - centroid[1]) / radius,
            (p.z - centroid[2]) / radius};
}

Vec3f SplineWarp::apply(const Vec3f& p) const {
    if (centres.empty())
        return p;
    const std::array<double, 3> q = normalise(p);
    double out[3];
    for (int k = 0; k < 3; ++k)
        out[k] = affine[k][0] + affine[k][1] * q[0] + affine[k][2] * q[1] + affine[k][3] * q[2];
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const double r = distance(q, centres[i]);
        const double kernel = r * r * r;
        for (int k = 0; k < 3; ++k)
            out[k] += kernel * weights[i][k];
    }
    return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

Mat3f SplineWarp::jacobian(const Vec3f& p) const {
    if (centres.empty())
        return {};
    const std::array<double, 3> q = normalise(p);
    double J[3][3];
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l)
            J[k][l] = affine[k][1 + l];
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const double d[3] = {q[0] - centres[i][0], q[1] - centres[i][1], q[2] - centres[i][2]};
        // The gradient of r^3 is 3 r d, which needs no division and so is simply 0 at a centre.
        // For d = (0.5, 0, 0) the factor is 1.5 and the x slope 0.75, equal to 3 r^2.
        const double r3 = 3.0 * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l)
                J[k][l] += r3 * weights[i][k] * d[l];
    }
    Mat3f result;
    // Chain rule: the slopes so far are per normalised unit, and one input unit is 1 / radius of
    // those.
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l)
            result.m[k][l] = static_cast<float>(J[k][l] / radius);
    return result;
}

} // namespace velloran
