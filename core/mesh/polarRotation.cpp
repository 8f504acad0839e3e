/*
 * Repeatedly averages a matrix with its inverse transpose until it stops changing, which leaves
 * the rotation of its polar decomposition. The scale comes from the determinant taken before the
 * first step. The outputs are written only after the loop, so a failed inversion on the way leaves
 * them untouched.
 */
#include "mesh/polarRotation.h"

#include <algorithm>
#include <cmath>

namespace velloran {
namespace {

using Mat3d = double[3][3];

double determinant(const Mat3d& a) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// The adjugate over the determinant; false when |det| is 1e-300 or less.
bool invert(const Mat3d& a, Mat3d& inverse) {
    const double det = determinant(a);
    // Written as a negated comparison so that a NaN determinant is refused as well.
    if (!(std::abs(det) > 1e-300))
        return false;
    inverse[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    inverse[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    inverse[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    inverse[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    inverse[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    inverse[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    inverse[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    inverse[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    inverse[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    return true;
}

} // namespace

bool polarRotation(const Mat3f& m, Mat3f& rotation, float& scale) {
    Mat3d x;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            x[i][j] = m.m[i][j];
    const double d = determinant(x);
    // The averaging keeps the determinant's sign, so a mirror would settle on a reflection instead
    // of a rotation.
    if (!(d > 1e-300) || !std::isfinite(d))
        return false;
    for (int iteration = 0; iteration < 30; ++iteration) {
        Mat3d y;
        if (!invert(x, y))
            return false;
        double change = 0.0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // y[j][i] reads the inverse transposed. For a uniform scale of 2, a diagonal entry
                // goes from 2 to (2 + 0.5) / 2 = 1.25, then to 1.025, closing in on 1.
                const double next = (x[i][j] + y[j][i]) / 2.0;
                change = std::max(change, std::abs(next - x[i][j]));
                x[i][j] = next;
            }
        }
        if (change < 1e-12)
            break;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rotation.m[i][j] = static_cast<float>(x[i][j]);
    scale = static_cast<float>(std::cbrt(d));
    return true;
}

} // namespace velloran
