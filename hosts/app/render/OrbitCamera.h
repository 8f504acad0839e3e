#pragma once

#include "app/lookdev/SceneBounds.h"
#include "strands/Vec3f.h"

#include <QMatrix4x4>

namespace velloran::app {

// The viewport camera: an eye circling a target at a distance, by yaw about +y and pitch above
// the horizontal plane, with a vertical field of view. Angles in degrees. A plain value; every
// move given a non-finite argument, or ending in a non-finite camera, leaves it unchanged.
struct OrbitCamera {
    Vec3f target;
    float distance = 10.0f;
    float yaw = 30.0f;
    float pitch = 20.0f;
    float fov = 40.0f;

    // target + distance * (cos pitch sin yaw, sin pitch, cos pitch cos yaw).
    Vec3f eye() const;
    // Looks from the eye at the target with +y up.
    QMatrix4x4 view() const;
    // base x the perspective of fov and aspect (1 when not above 0), near at 1 % of the
    // distance (at least 0.0001) and far at 100 times it. The renderer passes the back end's
    // clip-space correction as base, CPU users the identity.
    QMatrix4x4 projection(float aspect, const QMatrix4x4& base) const;

    // Yaw wraps by fmod into (-360, 360); pitch is clamped to [-89, 89].
    void orbit(float dYaw, float dPitch);
    // Moves the target in the view plane so that the scene follows a drag of (dx, dy) pixels
    // (y down) in a view viewHeight pixels high; nothing when that height is not positive.
    void pan(float dx, float dy, int viewHeight);
    // distance x factor, at least 0.0001; nothing for factors not above 0.
    void dolly(float factor);
    // Fits the box's bounding sphere into the vertical field of view with 5 % to spare;
    // invalid bounds reset the target to the origin and the distance to 10. Angles stay.
    void frame(const SceneBounds& bounds);
};

} // namespace velloran::app
