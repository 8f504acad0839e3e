/*
 * Finds the rotation, uniform scale and translation that best carry one set of points onto
 * another, paired by index. fitSimilarity() first rejects sets that principalSpreads() shows to be
 * nearly on a line, then solves for the rotation as a unit quaternion, and derives the scale and
 * the translation from it in that order. Sums are kept in double and narrowed to float at the end.
 */
#include "mesh/Similarity.h"

#include "mesh/detail/pointMean.h"
#include "mesh/jacobiEigen.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace velloran {
namespace {

std::array<double, 3> minus(const Vec3f& p, const std::array<double, 3>& c) {
    return {p.x - c[0], p.y - c[1], p.z - c[2]};
}

void requireSpreadOffLine(std::span<const Vec3f> points, const char* side) {
    const std::array<double, 3> s = principalSpreads(points);
    // Needs the spreads largest first. With spreads 100 and 0.05 the limit is 0.1, so the set is
    // refused; 100 and 5 pass. The negated test also catches NaN and points that all coincide,
    // where 0 > 0 is false. Points in one plane are accepted.
    if (!(s[1] > 0.001 * s[0]))
        throw std::invalid_argument(std::string("the markers on the ") + side +
                                    " scalp lie on one line: place at least 3 apart (front, "
                                    "side, back)");
}

} // namespace

Similarity Similarity::inverse() const {
    Similarity r;
    r.rotation = transpose(rotation);
    r.scale = scale == 0.0f ? 1.0f : 1.0f / scale;
    // Undoing p -> scale * R * p + t means subtracting t first, so t itself is turned back and
    // shrunk. With no turn, scale 2 and t (4,0,0), the inverse has scale 0.5 and translation
    // (-2,0,0).
    r.translation = -r.scale * (r.rotation * translation);
    return r;
}

std::array<double, 3> principalSpreads(std::span<const Vec3f> points) {
    const std::array<double, 3> c = detail::pointMean(points);
    SquareMatrix<3> scatter{};
    for (const Vec3f& p : points) {
        const std::array<double, 3> d = minus(p, c);
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                scatter[j][k] += d[j] * d[k];
    }
    const SymmetricEigen<3> eigen = jacobiEigen3(scatter);
    std::array<double, 3> spreads{};
    // Rounding can leave an eigenvalue slightly below zero, and its square root would be NaN.
    for (int k = 0; k < 3; ++k)
        spreads[k] = std::sqrt(eigen.values[k] < 0.0 ? 0.0 : eigen.values[k]);
    return spreads;
}

Similarity fitSimilarity(std::span<const Vec3f> oldPoints, std::span<const Vec3f> newPoints) {
    if (oldPoints.size() != newPoints.size())
        throw std::invalid_argument("fitSimilarity: as many points on each side");
    const std::size_t n = oldPoints.size();
    if (n < 3)
        throw std::invalid_argument("aligning by markers needs at least 3 marker pairs (" +
                                    std::to_string(n) + " given)");
    requireSpreadOffLine(oldPoints, "old");
    requireSpreadOffLine(newPoints, "new");

    const std::array<double, 3> aMean = detail::pointMean(oldPoints);
    const std::array<double, 3> bMean = detail::pointMean(newPoints);
    double S[3][3] = {};
    double oldSpread = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::array<double, 3> a = minus(oldPoints[i], aMean);
        const std::array<double, 3> b = minus(newPoints[i], bMean);
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                S[j][k] += a[j] * b[k];
        oldSpread += a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
    }

    const double sxx = S[0][0], sxy = S[0][1], sxz = S[0][2];
    const double syx = S[1][0], syy = S[1][1], syz = S[1][2];
    const double szx = S[2][0], szy = S[2][1], szz = S[2][2];
    const SquareMatrix<4> N = {{
        {sxx + syy + szz, syz - szy, szx - sxz, sxy - syx},
        {syz - szy, sxx - syy - szz, sxy + syx, szx + sxz},
        {szx - sxz, sxy + syx, -sxx + syy - szz, syz + szy},
        {sxy - syx, szx + sxz, syz + szy, -sxx - syy + szz},
    }};
    const SymmetricEigen<4> eigen = jacobiEigen4(N);
    // Column 0 must belong to the largest eigenvalue, whose vector is the best rotation. Its sign
    // does not matter, because R uses only products of two components. A quaternion cannot express
    // a mirror image, so mirrored markers still get a proper rotation.
    double q[4] = {eigen.vectors[0][0], eigen.vectors[1][0], eigen.vectors[2][0],
                   eigen.vectors[3][0]};
    const double qLength = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (double& c : q)
        c /= qLength;
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    const double R[3][3] = {
        {w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y)},
        {2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)},
        {2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z},
    };
    double D = 0.0;
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
            D += R[k][j] * S[j][k];

    Similarity result;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            result.rotation.m[i][j] = static_cast<float>(R[i][j]);
    // D sums each new offset dotted with its turned old offset, so new points at exactly twice the
    // size give 2. The divisor is above zero because coincident points were refused earlier.
    result.scale = static_cast<float>(D / oldSpread);
    const Vec3f aMeanF{static_cast<float>(aMean[0]), static_cast<float>(aMean[1]),
                       static_cast<float>(aMean[2])};
    const Vec3f bMeanF{static_cast<float>(bMean[0]), static_cast<float>(bMean[1]),
                       static_cast<float>(bMean[2])};
    // Makes the old mean land on the new mean, so rotation and scale must be set by now.
    result.translation = bMeanF - result.scale * (result.rotation * aMeanF);
    return result;
}

} // namespace velloran
