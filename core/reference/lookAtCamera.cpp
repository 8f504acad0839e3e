/*
 * Builds the right, down and forward rows of a world-to-camera rotation from two cross products,
 * then picks the translation that takes the eye to the camera's origin.
 */
#include "reference/lookAtCamera.h"

#include <cmath>

namespace velloran {

PinholeCamera lookAtCamera(const Vec3d& eye, const Vec3d& target, double roll, double focalPx) {
    const Vec3d forward = normalized(target - eye);
    Vec3d up{0.0, 1.0, 0.0};
    // Close to the y axis the cross product with +y would shrink towards zero and leave right
    // undefined.
    if (std::abs(dot(up, forward)) > 0.95)
        up = {0.0, 0.0, 1.0};
    const Vec3d right = normalized(cross(forward, up));
    const Vec3d down = cross(forward, right);
    const double c = std::cos(roll);
    const double s = std::sin(roll);
    PinholeCamera camera;
    camera.rotation = fromRows(right * c + down * s, down * c - right * s, forward);
    camera.translation = -multiply(camera.rotation, eye);
    camera.focalPx = focalPx;
    return camera;
}

} // namespace velloran
