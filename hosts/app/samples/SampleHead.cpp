#include "SampleHead.h"

#include <cmath>

namespace velloran::app {
namespace {

// Height of the hairline plane at a depth z: through the forehead point (0.45 of the height)
// and the nape point (-0.35).
double hairlineHeight(double z) {
    const double b = SampleHead::up;
    const double c = SampleHead::frontToBack;
    const double frontY = 0.45 * b;
    const double frontZ = c * std::sqrt(1.0 - 0.45 * 0.45);
    const double backY = -0.35 * b;
    const double backZ = -c * std::sqrt(1.0 - 0.35 * 0.35);
    return backY + (z - backZ) * (frontY - backY) / (frontZ - backZ);
}

} // namespace

Vec3f SampleHead::point(double polar, double azimuth) {
    const double s = std::sin(polar);
    return Vec3f{float(across * s * std::cos(azimuth)), float(up * std::cos(polar)),
                 float(frontToBack * s * std::sin(azimuth))};
}

Vec3f SampleHead::normal(double polar, double azimuth) {
    const Vec3f p = point(polar, azimuth);
    const double x = p.x / (across * across);
    const double y = p.y / (up * up);
    const double z = p.z / (frontToBack * frontToBack);
    const double length = std::sqrt(x * x + y * y + z * z);
    return Vec3f{float(x / length), float(y / length), float(z / length)};
}

double SampleHead::hairlinePolar(double azimuth) {
    // Above the plane at the crown, below it at the chin: the meridian crosses it once.
    double above = 0.0;
    double below = 3.14159265358979;
    for (int step = 0; step < 60; ++step) {
        const double middle = 0.5 * (above + below);
        const Vec3f p = point(middle, azimuth);
        if (p.y > hairlineHeight(p.z))
            above = middle;
        else
            below = middle;
    }
    return 0.5 * (above + below);
}

Vec3f SampleHead::keptOutside(const Vec3f& p, float clearance) {
    const double a = across + clearance;
    const double b = up + clearance;
    const double c = frontToBack + clearance;
    const double scale = std::sqrt(p.x * p.x / (a * a) + p.y * p.y / (b * b) + p.z * p.z / (c * c));
    if (scale >= 1.0 || scale == 0.0)
        return p;
    return Vec3f{float(p.x / scale), float(p.y / scale), float(p.z / scale)};
}

} // namespace velloran::app
