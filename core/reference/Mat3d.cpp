/*
 * Builds, multiplies and inverts 3 by 3 matrices of doubles, returning new values and leaving the
 * arguments unchanged.
 */
#include "reference/Mat3d.h"

namespace velloran {

Mat3d fromRows(const Vec3d& r0, const Vec3d& r1, const Vec3d& r2) {
    return {{{r0.x, r0.y, r0.z}, {r1.x, r1.y, r1.z}, {r2.x, r2.y, r2.z}}};
}

// Storage is by rows, so each argument is spread over the three rows: c0 fills the first entry of
// each.
Mat3d fromColumns(const Vec3d& c0, const Vec3d& c1, const Vec3d& c2) {
    return {{{c0.x, c1.x, c2.x}, {c0.y, c1.y, c2.y}, {c0.z, c1.z, c2.z}}};
}

// The product applied to a vector acts as b first, then a, so the order of the arguments matters.
Mat3d multiply(const Mat3d& a, const Mat3d& b) {
    Mat3d c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return c;
}

// The rows of m are handed over as columns, which is the transposition.
Mat3d transpose(const Mat3d& m) { return fromColumns(row(m, 0), row(m, 1), row(m, 2)); }

double determinant(const Mat3d& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Mat3d inverse(const Mat3d& m) {
    // For a diagonal of 2, 4, 5 this is 40, and the first adjugate entry 4 * 5 = 20 gives 20 / 40
    // = 0.5.
    const double d = determinant(m);
    // Row i of the inverse is column i of the cofactor matrix, over the determinant.
    const Mat3d adjugate = {
        {{m[1][1] * m[2][2] - m[1][2] * m[2][1], m[0][2] * m[2][1] - m[0][1] * m[2][2],
          m[0][1] * m[1][2] - m[0][2] * m[1][1]},
         {m[1][2] * m[2][0] - m[1][0] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0],
          m[0][2] * m[1][0] - m[0][0] * m[1][2]},
         {m[1][0] * m[2][1] - m[1][1] * m[2][0], m[0][1] * m[2][0] - m[0][0] * m[2][1],
          m[0][0] * m[1][1] - m[0][1] * m[1][0]}}};
    Mat3d result{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            result[i][j] = adjugate[i][j] / d;
    return result;
}

} // namespace velloran
