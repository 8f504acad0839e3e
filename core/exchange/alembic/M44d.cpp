/*
 * Multiplies matrices and transforms points, with the sums and products carried in double.
 */
#include "exchange/alembic/M44d.h"

namespace velloran::abc {

M44d operator*(const M44d& a, const M44d& b) {
    M44d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a(i, k) * b(k, j);
            r(i, j) = sum;
        }
    return r;
}

Vec3f transformPoint(const M44d& m, const Vec3f& p) {
    const double x = p.x;
    const double y = p.y;
    const double z = p.z;
    // The implied fourth coordinate of 1 adds row 3 unscaled: for x = 2 and a pure translation
    // with m(3, 0) = 5, tx is 7.
    const double tx = x * m(0, 0) + y * m(1, 0) + z * m(2, 0) + m(3, 0);
    const double ty = x * m(0, 1) + y * m(1, 1) + z * m(2, 1) + m(3, 1);
    const double tz = x * m(0, 2) + y * m(1, 2) + z * m(2, 2) + m(3, 2);
    // Comes out as 1 when the last column is (0, 0, 0, 1), and the division then changes nothing.
    const double w = x * m(0, 3) + y * m(1, 3) + z * m(2, 3) + m(3, 3);
    return {static_cast<float>(tx / w), static_cast<float>(ty / w), static_cast<float>(tz / w)};
}

} // namespace velloran::abc
