#pragma once

#include "mesh/jacobiEigen.h"
#include "reference/Vec3d.h"

namespace velloran {

// Nine doubles, row-major: m[row][column].
using Mat3d = SquareMatrix<3>;

constexpr Mat3d identityMat3d() { return {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}}; }

constexpr Vec3d row(const Mat3d& m, int i) { return {m[i][0], m[i][1], m[i][2]}; }
constexpr Vec3d column(const Mat3d& m, int j) { return {m[0][j], m[1][j], m[2][j]}; }
// The matrix with these rows, or these columns.
Mat3d fromRows(const Vec3d& r0, const Vec3d& r1, const Vec3d& r2);
Mat3d fromColumns(const Vec3d& c0, const Vec3d& c1, const Vec3d& c2);

Mat3d multiply(const Mat3d& a, const Mat3d& b);
// Inline: the residual loops of the camera solve call it once per point and camera.
constexpr Vec3d multiply(const Mat3d& m, const Vec3d& v) {
    return {dot(row(m, 0), v), dot(row(m, 1), v), dot(row(m, 2), v)};
}
Mat3d transpose(const Mat3d& m);
// Expansion along the first row.
double determinant(const Mat3d& m);
// The adjugate divided by the determinant; nothing checks for a singular matrix.
Mat3d inverse(const Mat3d& m);

} // namespace velloran
