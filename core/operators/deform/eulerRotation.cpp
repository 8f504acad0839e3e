/*
 * Turns each world axis by the three angles in sequence and makes the results the columns of the
 * rotation matrix.
 */
#include "operators/deform/eulerRotation.h"

#include "operators/deform/AxisTurn.h"
#include "strands/mathConstants.h"

namespace velloran {

Mat3f eulerRotation(const Vec3f& angles, const Vec3f& x, const Vec3f& y, const Vec3f& z) {
    const AxisTurn turns[3] = {AxisTurn(x, angles.x * kRadiansPerDegree),
                               AxisTurn(y, angles.y * kRadiansPerDegree),
                               AxisTurn(z, angles.z * kRadiansPerDegree)};
    const float degrees[3] = {angles.x, angles.y, angles.z};
    Vec3f columns[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    // Zero angles are skipped, so they add no rounding: with all three zero the result is exactly
    // the identity.
    for (Vec3f& column : columns)
        for (int k = 0; k < 3; ++k)
            if (degrees[k] != 0.0f)
                column = turns[k].apply(column);
    return Mat3f::fromColumns(columns[0], columns[1], columns[2]);
}

} // namespace velloran
