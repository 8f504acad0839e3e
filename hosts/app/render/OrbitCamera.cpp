/*
 * Computes the camera's eye and matrices from its target, distance and angles, and changes those
 * values for each kind of move. Nothing is cached: view calls eye, and pan reads its axes back out
 * of view. A move works out its result first and stores it only when finite.
 */
#include "app/render/OrbitCamera.h"

#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

float cameraRadians(float degrees) { return degrees * 3.1415927f / 180.0f; }

bool finiteVector(const Vec3f& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

QVector3D toQVector(const Vec3f& v) { return QVector3D(v.x, v.y, v.z); }

} // namespace

Vec3f OrbitCamera::eye() const {
    const float y = cameraRadians(yaw);
    const float p = cameraRadians(pitch);
    return target +
           distance * Vec3f{std::cos(p) * std::sin(y), std::sin(p), std::cos(p) * std::cos(y)};
}

QMatrix4x4 OrbitCamera::view() const {
    QMatrix4x4 m;
    m.lookAt(toQVector(eye()), toQVector(target), QVector3D(0.0f, 1.0f, 0.0f));
    return m;
}

QMatrix4x4 OrbitCamera::projection(float aspect, const QMatrix4x4& base) const {
    QMatrix4x4 m = base;
    m.perspective(fov, aspect > 0.0f ? aspect : 1.0f, std::max(0.0001f, 0.01f * distance),
                  100.0f * distance);
    return m;
}

void OrbitCamera::orbit(float dYaw, float dPitch) {
    const float newYaw = std::fmod(yaw + dYaw, 360.0f);
    // Pitch stops short of 90 degrees, where the line of sight would be parallel to the up vector
    // that view passes to lookAt.
    const float newPitch = std::clamp(pitch + dPitch, -89.0f, 89.0f);
    // NaN passes std::clamp unchanged.
    if (!std::isfinite(newYaw) || !std::isfinite(newPitch))
        return;
    yaw = newYaw;
    pitch = newPitch;
}

void OrbitCamera::pan(float dx, float dy, int viewHeight) {
    if (viewHeight <= 0)
        return;
    const QMatrix4x4 v = view();
    // The rows of the view matrix are the camera's axes in world space: row 0 points right, row 1
    // up.
    const Vec3f right{v(0, 0), v(0, 1), v(0, 2)};
    const Vec3f up{v(1, 0), v(1, 1), v(1, 2)};
    // The world height visible at the target's distance, per pixel: distance 10, fov 40 and 800
    // pixels give 20 * 0.364 / 800, about 0.0091.
    const float scale =
        2.0f * distance * std::tan(cameraRadians(fov) * 0.5f) / static_cast<float>(viewHeight);
    const Vec3f moved = target + (-dx * right + dy * up) * scale;
    if (finiteVector(moved))
        target = moved;
}

void OrbitCamera::dolly(float factor) {
    // Written as a negation so that NaN is refused too.
    if (!(factor > 0.0f))
        return;
    const float moved = std::max(distance * factor, 0.0001f);
    if (std::isfinite(moved))
        distance = moved;
}

void OrbitCamera::frame(const SceneBounds& bounds) {
    if (!bounds.valid) {
        target = Vec3f{};
        distance = 10.0f;
        return;
    }
    const Vec3f d = bounds.max - bounds.min;
    const Vec3f centre = (bounds.min + bounds.max) * 0.5f;
    const float radius = std::hypot(d.x, d.y, d.z) * 0.5f;
    // The sine makes the view's edges touch the sphere, where a tangent would cut it off. Radius 1
    // at fov 40 gives 1 / 0.342 * 1.05, about 3.07.
    const float fitted = std::max(radius, 0.001f) / std::sin(cameraRadians(fov) * 0.5f) * 1.05f;
    if (!finiteVector(centre) || !std::isfinite(fitted))
        return;
    target = centre;
    distance = fitted;
}

} // namespace velloran::app
