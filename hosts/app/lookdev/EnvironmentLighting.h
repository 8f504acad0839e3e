#pragma once

#include "app/lookdev/LookSettings.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velloran::app {

// An equirectangular image of linear RGB radiance. Pixel (row i, column j) is at
// 3 (i width + j); row 0 is towards +y, and the image's centre looks along -z. Texture
// coordinates (u, v) map to theta = pi v, phi = 2 pi (u - 0.5) and the direction
// (sin theta sin phi, cos theta, -sin theta cos phi).
struct EnvironmentImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<float> rgb;
};

// c0 to c8 of the cosine-convolved irradiance, ready for evaluateIrradianceSh.
using IrradianceCoefficients = std::array<Vec3f, 9>;

// A point of the unit square: a Hammersley point, or the two numbers a sample is drawn from.
struct UnitSquarePoint {
    double x = 0.0;
    double y = 0.0;
};

// The radiance of the generated environment `kind` (1 studio, 2 sky, 3 overcast, 4 sunset;
// any other is black) towards the unit direction.
Vec3f environmentRadiance(int kind, const Vec3f& direction);

// The image of environmentRadiance at every pixel centre; empty when a size is not positive.
EnvironmentImage makeEnvironmentImage(int kind, int width, int height);

// The bilinear sample towards the direction: columns wrap around (they meet at +z), rows
// clamp at the poles. (0, 0, 0) for an empty image or a direction that is not finite.
Vec3f sampleEnvironment(const EnvironmentImage& image, const Vec3f& direction);

// The image's irradiance as nine spherical-harmonic coefficients, summed in double over the
// pixels by solid angle; all zero for an empty image.
IrradianceCoefficients environmentIrradianceSh(const EnvironmentImage& image);

// The irradiance towards the unit normal, each channel at least 0.
Vec3f evaluateIrradianceSh(const IrradianceCoefficients& coefficients, const Vec3f& normal);

// At most `count` directional lights named "environment" that carry the image's light, one
// per region of a median cut by energy, in region order and in the image's frame. None for an
// empty image or a count below 1; black regions give none.
std::vector<Light> environmentLights(const EnvironmentImage& image, int count);

// The image convolved with the GGX lobe of `roughness` by `samples` importance samples per
// pixel, at width x height; a plain bilinear resample for a roughness up to 0.001. All zero
// for an empty image.
EnvironmentImage prefilterEnvironment(const EnvironmentImage& image, float roughness, int width,
                                      int height, int samples);

// The direction turned about +y by `degrees`.
Vec3f rotateAboutVertical(const Vec3f& direction, float degrees);

// Point i of n: (i / n, the 32 bits of i reversed times 2^-32); x is 0 when n is 0.
UnitSquarePoint hammersley(uint32_t i, uint32_t n);

// The GGX half vector drawn from xi for alpha (callers pass roughness squared), in the frame
// whose z is the normal.
Vec3f importanceSampleGgx(const UnitSquarePoint& xi, double alpha);

// 1 within `angle` radians of the axis, falling linearly to 0 over `softness` radians beyond.
float coneWeight(const Vec3f& direction, const Vec3f& axis, float angle, float softness);

} // namespace velloran::app
