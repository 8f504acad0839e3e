/*
 * Turns a transform's operation stack into one 4x4 matrix for row vectors, with the translation in
 * the bottom row. Each operation builds its own matrix from its channels, with the rotations
 * sharing one axis-angle helper, and the sample multiplies these matrices together.
 */
#include "exchange/alembic/XformSample.h"

#include <cmath>
#include <numbers>

namespace velloran::abc {

namespace {

// Sets only the upper 3x3 part; the rest stays as in a default M44d, the identity. For 90 degrees
// about Z, s is 1 and c is 0, so the first row becomes (0, 1, 0) and a point on X turns to Y.
M44d axisAngle(double ax, double ay, double az, double degrees) {
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    if (len > 0.0) {
        ax /= len;
        ay /= len;
        az /= len;
    }
    const double radians = degrees * std::numbers::pi / 180.0;
    const double s = std::sin(radians);
    const double c = std::cos(radians);
    const double t = 1.0 - c;
    M44d r;
    r(0, 0) = ax * ax * t + c;
    r(0, 1) = ax * ay * t + az * s;
    r(0, 2) = ax * az * t - ay * s;
    r(1, 0) = ax * ay * t - az * s;
    r(1, 1) = ay * ay * t + c;
    r(1, 2) = ay * az * t + ax * s;
    r(2, 0) = ax * az * t + ay * s;
    r(2, 1) = ay * az * t - ax * s;
    r(2, 2) = az * az * t + c;
    return r;
}

} // namespace

std::size_t channelCount(XformOpType type) {
    switch (type) {
    case XformOpType::Scale:
    case XformOpType::Translate:
        return 3;
    case XformOpType::Rotate:
        return 4;
    case XformOpType::Matrix:
        return 16;
    case XformOpType::RotateX:
    case XformOpType::RotateY:
    case XformOpType::RotateZ:
        break;
    }
    return 1;
}

M44d XformOp::matrix() const {
    const auto& v = channels;
    M44d r;
    switch (type) {
    case XformOpType::Scale:
        r(0, 0) = v[0];
        r(1, 1) = v[1];
        r(2, 2) = v[2];
        return r;
    case XformOpType::Translate:
        r(3, 0) = v[0];
        r(3, 1) = v[1];
        r(3, 2) = v[2];
        return r;
    case XformOpType::Rotate:
        return axisAngle(v[0], v[1], v[2], v[3]);
    case XformOpType::Matrix:
        r.m = v;
        return r;
    case XformOpType::RotateX:
        return axisAngle(1, 0, 0, v[0]);
    case XformOpType::RotateY:
        return axisAngle(0, 1, 0, v[0]);
    case XformOpType::RotateZ:
        break;
    }
    return axisAngle(0, 0, 1, v[0]);
}

M44d XformSample::matrix() const {
    M44d result;
    // Each later matrix goes on the left, so it meets a row vector first: ops {Translate, Scale}
    // give Scale * Translate, which scales a point and then moves it.
    for (const XformOp& op : ops)
        result = op.matrix() * result;
    return result;
}

} // namespace velloran::abc
