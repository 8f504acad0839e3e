/*
 * Converts between the stored pose, with axes right, up and backward as columns, and the working
 * camera, with right, down and forward as rows; projectPoint goes through the working form.
 */
#include "reference/PinholeCamera.h"

namespace velloran {

PinholeCamera cameraFromPose(const Mat3d& rotation, const Vec3d& position, double focalPx) {
    PinholeCamera camera;
    // Negating two axes keeps the determinant, so a rotation stays a rotation.
    camera.rotation = fromRows(column(rotation, 0), -column(rotation, 1), -column(rotation, 2));
    camera.translation = -multiply(camera.rotation, position);
    camera.focalPx = focalPx;
    return camera;
}

CameraPose poseFromCamera(const PinholeCamera& camera) {
    const Mat3d& r = camera.rotation;
    CameraPose pose;
    pose.rotation = fromColumns(row(r, 0), -row(r, 1), -row(r, 2));
    // Undoes t = -R position; the transpose is the inverse only while the rows are orthonormal.
    pose.position = -multiply(transpose(r), camera.translation);
    return pose;
}

bool projectPoint(const Mat3d& rotation, const Vec3d& position, double focalPx, double width,
                  double height, const Vec3d& point, double& x, double& y) {
    const PinholeCamera camera = cameraFromPose(rotation, position, focalPx);
    const Vec3d c = multiply(camera.rotation, point) + camera.translation;
    // Written as a negation so that a NaN depth is refused too.
    if (!(c.z > 1e-12))
        return false;
    x = width / 2.0 + focalPx * c.x / c.z;
    y = height / 2.0 + focalPx * c.y / c.z;
    return true;
}

} // namespace velloran
