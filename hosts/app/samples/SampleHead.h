#pragma once

#include "strands/Vec3f.h"

namespace velloran::app {

// The head of the bundled sample, in cm with Y up and the face towards +Z: an ellipsoid about
// the origin down to the jaw, where a neck of the jaw's section hangs straight down. The hair
// grows above the hairline: the plane through the forehead's surface point at 0.45 of the height
// and the nape's at -0.35, level from ear to ear. Surface points are named by the polar angle
// from the crown and the azimuth about Y (0 at +X, a quarter turn at the forehead).
struct SampleHead {
    static constexpr float across = 7.5f;
    static constexpr float up = 11.0f;
    static constexpr float frontToBack = 9.5f;
    // Where the ellipsoid gives way to the neck, and how far down the neck reaches.
    static constexpr double jawPolar = 2.5;
    static constexpr float neckBottom = -21.0f;

    // The surface point and the outward unit normal.
    static Vec3f point(double polar, double azimuth);
    static Vec3f normal(double polar, double azimuth);
    // The polar angle at which the azimuth's meridian meets the hairline.
    static double hairlinePolar(double azimuth);
    // The point moved straight out from the centre until it lies `clearance` cm outside every
    // semi-axis, when it lies closer.
    static Vec3f keptOutside(const Vec3f& p, float clearance);
};

} // namespace velloran::app
