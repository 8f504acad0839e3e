#pragma once

#include "reference/Mat3d.h"

namespace velloran {

// The solver's working camera: a mesh point X has camera coordinates R X + t, with the rows of
// R the camera's x axis (right), y axis (down) and z axis (forward) in mesh space; its depth is
// the z coordinate and it is seen when that is above 1e-12.
struct PinholeCamera {
    Mat3d rotation = identityMat3d();
    Vec3d translation;
    double focalPx = 1.0;
};

// How cameras are stored: the columns of `rotation` are the camera's right, up and backward
// axes in mesh space (it looks along minus the third), `position` its centre.
struct CameraPose {
    Mat3d rotation = identityMat3d();
    Vec3d position;
};

PinholeCamera cameraFromPose(const Mat3d& rotation, const Vec3d& position, double focalPx);
CameraPose poseFromCamera(const PinholeCamera& camera);

// The photo pixel (x, y) where the camera of that pose sees `point`, the principal point at the
// centre of a photo `width` x `height`; false, and x and y untouched, when the point is not in
// front of the camera (depth not above 1e-12).
bool projectPoint(const Mat3d& rotation, const Vec3d& position, double focalPx, double width,
                  double height, const Vec3d& point, double& x, double& y);

} // namespace velloran
