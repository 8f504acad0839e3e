/*
 * Builds the matrix row by row from the unit axis and the sine and cosine of the angle.
 */
#include "reference/rotationFromVector.h"

#include <cmath>

namespace velloran {

Mat3d rotationFromVector(const Vec3d& v) {
    const double angle = length(v);
    // The axis comes from dividing by the angle, which a zero vector would turn into NaN.
    if (angle < 1e-15)
        return identityMat3d();
    const Vec3d k = v / angle;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    return {{{c + t * k.x * k.x, t * k.x * k.y - s * k.z, t * k.x * k.z + s * k.y},
             {t * k.y * k.x + s * k.z, c + t * k.y * k.y, t * k.y * k.z - s * k.x},
             {t * k.z * k.x - s * k.y, t * k.z * k.y + s * k.x, c + t * k.z * k.z}}};
}

} // namespace velloran
