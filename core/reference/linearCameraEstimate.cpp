/*
 * Estimates a pinhole camera from pairs of mesh and photo points by a direct linear solve. Both
 * point sets are centred and scaled, the pairs are accumulated into a 12 x 12 normal matrix, and
 * one eigenvector of it gives the 3 x 4 projection. The scaling is then undone, and the projection
 * is split into focal length, rotation and translation.
 */
#include "reference/linearCameraEstimate.h"

#include "reference/nearestRotation.h"
#include "reference/symmetricEigen.h"

#include <array>
#include <cmath>
#include <numbers>

namespace velloran {
namespace {

using Row = std::array<double, 4>;

Vec3d firstThree(const Row& row) { return {row[0], row[1], row[2]}; }

// Adds a times its transpose, so m accumulates the squared error of all equations without storing
// them.
void addOuterProduct(std::vector<double>& m, const std::array<double, 12>& a) {
    for (std::size_t i = 0; i < 12; ++i)
        for (std::size_t j = 0; j < 12; ++j)
            m[i * 12 + j] += a[i] * a[j];
}

} // namespace

bool linearCameraEstimate(const ResectionProblem& problem, PinholeCamera& camera) {
    const std::vector<PointPair>& pairs = problem.pairs;
    const double count = static_cast<double>(pairs.size());
    double meanX = 0.0;
    double meanY = 0.0;
    Vec3d centroid;
    for (const PointPair& pair : pairs) {
        meanX += pair.imageX - problem.centerX;
        meanY += pair.imageY - problem.centerY;
        centroid = centroid + pair.meshPoint;
    }
    meanX /= count;
    meanY /= count;
    centroid = centroid / count;

    double photoSpread = 0.0;
    double meshSpread = 0.0;
    for (const PointPair& pair : pairs) {
        photoSpread += std::hypot(pair.imageX - problem.centerX - meanX,
                                  pair.imageY - problem.centerY - meanY);
        meshSpread += length(pair.meshPoint - centroid);
    }
    photoSpread /= count;
    meshSpread /= count;
    // Coinciding points have no spread to scale by. The negated comparison also catches NaN, which
    // is what zero pairs produce through 0 / 0.
    if (!(photoSpread > 0.0) || !(meshSpread > 0.0))
        return false;

    // Hartley normalisation keeps the normal matrix well conditioned.
    const double k2 = std::numbers::sqrt2 / photoSpread;
    // The factors bring the mean distance from the centre to sqrt(2) in the photo and sqrt(3) on
    // the mesh.
    const double k3 = std::sqrt(3.0) / meshSpread;
    std::vector<double> normal(144, 0.0);
    for (const PointPair& pair : pairs) {
        const Vec3d p = (pair.meshPoint - centroid) * k3;
        const double xn = k2 * (pair.imageX - problem.centerX - meanX);
        const double yn = k2 * (pair.imageY - problem.centerY - meanY);
        // Each pair gives two equations, one for x and one for y: the matching row times the
        // point, minus the coordinate times the third row, is 0.
        addOuterProduct(
            normal, {p.x, p.y, p.z, 1.0, 0.0, 0.0, 0.0, 0.0, -xn * p.x, -xn * p.y, -xn * p.z, -xn});
        addOuterProduct(
            normal, {0.0, 0.0, 0.0, 0.0, p.x, p.y, p.z, 1.0, -yn * p.x, -yn * p.y, -yn * p.z, -yn});
    }
    const EigenDecomposition eigen = symmetricEigen(normal, 12);

    std::array<Row, 3> q{};
    for (std::size_t i = 0; i < 3; ++i) {
        Row pn{};
        // Reads column 0 of the eigenvector matrix as the least-squares solution, so the smallest
        // eigenvalue has to come first.
        for (std::size_t j = 0; j < 4; ++j)
            pn[j] = eigen.vectors[(4 * i + j) * 12];
        for (std::size_t j = 0; j < 3; ++j)
            q[i][j] = k3 * pn[j];
        // Folds the mesh centring into the last column, so q applies to original mesh points.
        q[i][3] = pn[3] - k3 * dot(firstThree(pn), centroid);
    }
    Row p1{};
    Row p2{};
    const Row& p3 = q[2];
    for (std::size_t j = 0; j < 4; ++j) {
        // Undoes the photo scaling, x = xn / k2 + meanX. Coordinates stay relative to the
        // problem's centre, so no centre offset enters the camera.
        p1[j] = q[0][j] / k2 + meanX * q[2][j];
        p2[j] = q[1][j] / k2 + meanY * q[2][j];
    }

    const Vec3d m1 = firstThree(p1);
    const Vec3d m2 = firstThree(p2);
    const Vec3d m3 = firstThree(p3);
    const double scale = length(m3);
    if (!(scale > 0.0))
        return false;
    // The sign that puts the centroid in front of the camera.
    const double lambda = dot(m3, centroid) + p3[3] < 0.0 ? -scale : scale;
    // A rotation row has length 1, so the third row gives the overall scale and the first two give
    // focal times scale. Lengths 1990, 2010 and 2 yield a focal of 1000.
    const double focal = (length(m1) + length(m2)) / 2.0 / std::abs(lambda);
    if (!(focal > 0.0) || !std::isfinite(focal))
        return false;
    const double l = focal * lambda;
    const Mat3d rows = fromRows(m1 / l, m2 / l, m3 / lambda);
    // A determinant that is not positive means a reflection or a degenerate solution, which no
    // rotation can represent.
    if (!(determinant(rows) > 0.0))
        return false;
    // Noise leaves the rows only roughly orthonormal, so they are replaced by the nearest
    // rotation.
    camera.rotation = nearestRotation(rows);
    camera.translation = {p1[3] / l, p2[3] / l, p3[3] / lambda};
    camera.focalPx = focal;
    // The camera is already written at this point; the earlier failures return before touching it.
    return std::isfinite(camera.translation.x) && std::isfinite(camera.translation.y) &&
           std::isfinite(camera.translation.z);
}

} // namespace velloran
