/*
 * Checks the path from a procedural environment to usable light: radiance by direction is rendered
 * into a latitude-longitude image, which then feeds sampling, spherical harmonic irradiance,
 * median-cut lights and prefiltered levels. Rows run from +y down to -y; columns run around the
 * vertical axis with -z in the middle and the seam at +z. Small hand-painted images give answers
 * that can be worked out on paper, while the preset environments are used to check that the
 * functions agree with each other.
 */
#include "app/lookdev/EnvironmentLighting.h"

#include "strands/tests/vec3Expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velloran::app {
namespace {

constexpr float kPiF = std::numbers::pi_v<float>;

EnvironmentImage constantImage(int width, int height, const Vec3f& color) {
    EnvironmentImage image{width, height, {}};
    for (int p = 0; p < width * height; ++p)
        image.rgb.insert(image.rgb.end(), {color.x, color.y, color.z});
    return image;
}

// Pixels are stored row by row with three floats each, so in an image 8 wide, row 1, column 2
// starts at float 3 * (1 * 8 + 2) = 30. The caller keeps row and column inside the image.
Vec3f pixel(const EnvironmentImage& image, int row, int column) {
    const float* p = &image.rgb[3 * (row * image.width + column)];
    return {p[0], p[1], p[2]};
}

void setPixel(EnvironmentImage& image, int row, int column, const Vec3f& c) {
    float* p = &image.rgb[3 * (row * image.width + column)];
    p[0] = c.x;
    p[1] = c.y;
    p[2] = c.z;
}

// The weights add up to 1, so a grey colour's luminance is its own value. The light tests rely on
// this when they expect a colour of luminance 1.
float luminanceOf(const Vec3f& c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

// The image's luminance times solid angle, summed as the lights should carry it.
double imageEnergy(const EnvironmentImage& image) {
    double total = 0.0;
    for (int i = 0; i < image.height; ++i) {
        // A pixel covers its step in longitude times its step in latitude, shrunk by the sine of
        // the polar angle at the row's centre. Without the sine, the narrow rows at the poles
        // would count as much as the equator.
        const double solidAngle = (2.0 * std::numbers::pi / image.width) *
                                  (std::numbers::pi / image.height) *
                                  std::sin(std::numbers::pi * (i + 0.5) / image.height);
        for (int j = 0; j < image.width; ++j)
            total += solidAngle * luminanceOf(pixel(image, i, j));
    }
    return total;
}

TEST(EnvironmentImages, NoEnvironmentIsBlackAndGivesNoLight) {
    const EnvironmentImage image = makeEnvironmentImage(0, 128, 64);
    ASSERT_EQ(image.rgb.size(), 3u * 128 * 64);
    for (const float v : image.rgb)
        ASSERT_EQ(v, 0.0f);
    // A black image must give exact zeros and an empty light list, not lights of zero intensity.
    // Kind 7 below shows that an unknown kind is black as well.
    for (const Vec3f& c : environmentIrradianceSh(image))
        EXPECT_EQ(c, Vec3f{});
    EXPECT_TRUE(environmentLights(image, 8).empty());
    EXPECT_EQ(environmentRadiance(7, {0, 1, 0}), Vec3f{});
}

TEST(EnvironmentImages, PixelsHoldTheRadianceTowardsTheirCentres) {
    for (const int kind : {1, 2, 3, 4}) {
        SCOPED_TRACE(kind);
        const EnvironmentImage image = makeEnvironmentImage(kind, 16, 8);
        ASSERT_EQ(image.width, 16);
        ASSERT_EQ(image.height, 8);
        // Row 0, column 8 is centred at u = 17/32, v = 1/16: just right of -z, near the top.
        const float theta = kPiF / 16.0f;
        // This comes to pi/16. Longitude is measured from -z, which is why z below takes the
        // negative cosine.
        const float phi = 2.0f * kPiF * (17.0f / 32.0f - 0.5f);
        const Vec3f d{std::sin(theta) * std::sin(phi), std::cos(theta),
                      -std::sin(theta) * std::cos(phi)};
        EXPECT_TRUE(vec3Near(pixel(image, 0, 8), environmentRadiance(kind, d), 1e-5f));
        for (const float v : image.rgb)
            ASSERT_GT(v, 0.0f);
    }
    // A zero width gives an image without pixels, so callers have to expect an empty rgb.
    EXPECT_TRUE(makeEnvironmentImage(1, 0, 64).rgb.empty());
}

TEST(EnvironmentImages, SunsSitWhereTheLightingPresetsPutThem) {
    const Vec3f skySun = directionFromAngles(-40.0f, 50.0f);
    const Vec3f sunsetSun = directionFromAngles(130.0f, 8.0f);
    EXPECT_GT(environmentRadiance(2, skySun).x, 60.0f);
    EXPECT_GT(environmentRadiance(4, sunsetSun).x, 40.0f);
    // Negating x and z turns the direction half way round at the same height, so the sky there is
    // free of the sun.
    EXPECT_LT(environmentRadiance(2, {-skySun.x, skySun.y, -skySun.z}).x, 2.0f);
    // Overcast light depends on height only, brightest overhead.
    EXPECT_TRUE(vec3Near(environmentRadiance(3, {0, 1, 0}), {1.4f, 1.42f, 1.45f}, 1e-6f));
    EXPECT_TRUE(vec3Near(environmentRadiance(3, {0, -1, 0}), {0.25f, 0.25f, 0.25f}, 1e-6f));
    // Inside the studio key box: base at y = sin 45 plus 4.
    const float y = std::sin(kPiF / 4.0f);
    // The base rises linearly with y: at y = 0.7071 it is 0.08 + 0.27 * 0.8536 = 0.3105, so the
    // expected value inside the box is about 4.3105.
    const float base = 0.08f + 0.27f * (0.5f * y + 0.5f);
    EXPECT_NEAR(environmentRadiance(1, directionFromAngles(-50.0f, 45.0f)).x, base + 4.0f, 1e-5f);
}

TEST(EnvironmentImages, ConeWeightFallsLinearlyOutsideTheCone) {
    const Vec3f axis{0, 0, 1};
    const auto at = [](float angle) { return Vec3f{std::sin(angle), 0.0f, std::cos(angle)}; };
    EXPECT_EQ(coneWeight(axis, axis, 0.2f, 0.1f), 1.0f);
    EXPECT_EQ(coneWeight(at(0.15f), axis, 0.2f, 0.1f), 1.0f);
    // The cone's half angle is 0.2 and its falloff 0.1, so the weight reaches zero at 0.3. At 0.25
    // it is (0.3 - 0.25) / 0.1 = 0.5.
    EXPECT_NEAR(coneWeight(at(0.25f), axis, 0.2f, 0.1f), 0.5f, 1e-5f);
    EXPECT_EQ(coneWeight(at(0.5f), axis, 0.2f, 0.1f), 0.0f);
    // A falloff of zero makes a hard edge: the weight steps from 1 to 0 at the half angle, and
    // must not become a division by zero.
    EXPECT_EQ(coneWeight(at(0.09f), axis, 0.1f, 0.0f), 1.0f);
    EXPECT_EQ(coneWeight(at(0.11f), axis, 0.1f, 0.0f), 0.0f);
}

TEST(EnvironmentSampling, WrapsAcrossTheSeamAtPlusZAndClampsAtThePoles) {
    EnvironmentImage image = constantImage(8, 4, {0, 0, 0});
    for (int i = 0; i < 4; ++i) {
        setPixel(image, i, 0, {1, 0, 0});
        setPixel(image, i, 7, {0, 0, 1});
    }
    // The columns either side of the seam are red and blue. A direction almost on +z lies on their
    // shared edge, so it takes half of each from both sides; without wrapping it would see a
    // single colour.
    for (const float side : {1e-4f, -1e-4f}) {
        SCOPED_TRACE(side);
        const Vec3f c = sampleEnvironment(image, normalized({side, 0.0f, 1.0f}));
        EXPECT_NEAR(c.x, 0.5f, 1e-3f);
        EXPECT_NEAR(c.z, 0.5f, 1e-3f);
    }
    // The pole rows have one colour each, distinct from the grey between. Clamping returns that
    // colour exactly, while reading on past the pole into another row would mix in something else.
    EnvironmentImage poles = constantImage(8, 4, {0.5f, 0.5f, 0.5f});
    for (int j = 0; j < 8; ++j) {
        setPixel(poles, 0, j, {1, 2, 3});
        setPixel(poles, 3, j, {4, 5, 6});
    }
    EXPECT_EQ(sampleEnvironment(poles, {0, 1, 0}), (Vec3f{1, 2, 3}));
    EXPECT_EQ(sampleEnvironment(poles, {0, -1, 0}), (Vec3f{4, 5, 6}));
    // An image without pixels and a direction holding NaN both give black, so neither may reach
    // the pixel lookup as an index.
    EXPECT_EQ(sampleEnvironment(EnvironmentImage{}, {0, 1, 0}), Vec3f{});
    EXPECT_EQ(sampleEnvironment(poles, {NAN, 0, 1}), Vec3f{});
}

TEST(EnvironmentIrradiance, ConstantRadianceOfOneGivesPiEverywhere) {
    // Irradiance is the integral of radiance times the cosine over the hemisphere, which is pi for
    // a radiance of 1. The evaluated value is therefore not yet divided by pi; a diffuse shader
    // has to account for that.
    const IrradianceCoefficients c = environmentIrradianceSh(constantImage(128, 64, {1, 1, 1}));
    for (const Vec3f& n : {Vec3f{1, 0, 0}, Vec3f{-1, 0, 0}, Vec3f{0, 1, 0}, Vec3f{0, -1, 0},
                           Vec3f{0, 0, 1}, Vec3f{0, 0, -1}}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(vec3Near(evaluateIrradianceSh(c, n), {kPiF, kPiF, kPiF}, 2e-3f));
    }
    for (const Vec3f& coefficient : environmentIrradianceSh(EnvironmentImage{}))
        EXPECT_EQ(coefficient, Vec3f{});
}

TEST(EnvironmentIrradiance, LightFromAboveLightsUpFacingNormalsOnly) {
    // Rows 0 to 7 of 32 form a cap reaching 45 degrees from +y. Green is half of red and blue is
    // zero, so the result must keep those ratios.
    EnvironmentImage image = constantImage(64, 32, {0, 0, 0});
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 64; ++j)
            setPixel(image, i, j, {2, 1, 0});
    const IrradianceCoefficients c = environmentIrradianceSh(image);
    const Vec3f up = evaluateIrradianceSh(c, {0, 1, 0});
    const Vec3f down = evaluateIrradianceSh(c, {0, -1, 0});
    EXPECT_GT(up.x, 0.5f);
    EXPECT_NEAR(up.y, 0.5f * up.x, 1e-4f);
    EXPECT_EQ(up.z, 0.0f);
    // A truncated harmonic series can leave a remainder, even a negative one, on normals facing
    // away from the light. Here it must not be negative and must stay below a tenth of the upward
    // value.
    EXPECT_GE(down.x, 0.0f);
    EXPECT_LT(down.x, 0.1f * up.x);
}

TEST(EnvironmentLightsByMedianCut, OneLightCarriesTheWholeImage) {
    const EnvironmentImage image = makeEnvironmentImage(4, 128, 64);
    const std::vector<Light> lights = environmentLights(image, 1);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].name, "environment");
    EXPECT_TRUE(lights[0].enabled);
    EXPECT_TRUE(lights[0].shadows);
    // Intensity holds the energy, and the colour is scaled to luminance 1 so that the energy is
    // not counted twice.
    EXPECT_NEAR(lights[0].intensity, imageEnergy(image), 1e-5 * imageEnergy(image));
    EXPECT_NEAR(luminanceOf(lights[0].color), 1.0f, 1e-5f);
    EXPECT_NEAR(length(lights[0].direction), 1.0f, 1e-6f);
    EXPECT_TRUE(environmentLights(image, 0).empty());
    EXPECT_TRUE(environmentLights(EnvironmentImage{}, 8).empty());
}

TEST(EnvironmentLightsByMedianCut, EightLightsShareTheStudioEnergy) {
    const EnvironmentImage image = makeEnvironmentImage(1, 128, 64);
    const std::vector<Light> lights = environmentLights(image, 8);
    // The requested count is an upper limit, since regions may stop splitting or be black.
    // Whatever the number, the intensities must add up to the image's energy.
    ASSERT_GE(lights.size(), 2u);
    ASSERT_LE(lights.size(), 8u);
    double total = 0.0;
    for (const Light& light : lights)
        total += light.intensity;
    EXPECT_NEAR(total, imageEnergy(image), 1e-5 * imageEnergy(image));
    // The key box (-50, 45) holds the most light: some light points near it.
    const Vec3f key = directionFromAngles(-50.0f, 45.0f);
    float nearest = -1.0f;
    for (const Light& light : lights)
        nearest = std::max(nearest, dot(light.direction, key));
    EXPECT_GT(nearest, 0.9f);
}

TEST(EnvironmentLightsByMedianCut, SinglePixelRegionsAreNeverSplitAgain) {
    // A one-pixel-tall region splits along x, and its 1 x 1 halves end the cut.
    EnvironmentImage image = constantImage(2, 1, {1, 1, 1});
    setPixel(image, 0, 1, {0.5f, 0.25f, 1.0f});
    // The pixel centres lie at u = 0.25 and 0.75, which are longitudes of -90 and +90 degrees,
    // hence -x and +x. Eight lights are asked for, but two pixels can give no more than two.
    const std::vector<Light> lights = environmentLights(image, 8);
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_TRUE(vec3Near(lights[0].direction, {-1, 0, 0}, 1e-6f));
    EXPECT_TRUE(vec3Near(lights[1].direction, {1, 0, 0}, 1e-6f));
    // Its luminance is 0.1063 + 0.1788 + 0.0722 = 0.3573, so the light's colour is about (1.40,
    // 0.70, 2.80).
    const Vec3f second{0.5f, 0.25f, 1.0f};
    EXPECT_TRUE(vec3Near(lights[1].color, second / luminanceOf(second), 1e-5f));
    // A black half gives no light.
    setPixel(image, 0, 1, {0, 0, 0});
    EXPECT_EQ(environmentLights(image, 8).size(), 1u);
}

TEST(EnvironmentPrefilter, RoughnessZeroIsABilinearResample) {
    const EnvironmentImage image = makeEnvironmentImage(1, 128, 64);
    const EnvironmentImage level0 = prefilterEnvironment(image, 0.0f, 128, 64, 64);
    ASSERT_EQ(level0.rgb.size(), image.rgb.size());
    for (std::size_t k = 0; k < image.rgb.size(); ++k)
        ASSERT_NEAR(level0.rgb[k], image.rgb[k], 1e-5f * std::max(1.0f, image.rgb[k])) << k;
    // At half size, the centre of row 10, column 20 falls on the corner shared by four source
    // pixels, at 41 across and 21 down. This checks real interpolation, which the same-size level
    // above does not.
    const EnvironmentImage half = prefilterEnvironment(image, 0.0f, 64, 32, 64);
    const float theta = kPiF * 10.5f / 32.0f;
    const float phi = 2.0f * kPiF * (20.5f / 64.0f - 0.5f);
    const Vec3f d{std::sin(theta) * std::sin(phi), std::cos(theta),
                  -std::sin(theta) * std::cos(phi)};
    EXPECT_TRUE(vec3Near(pixel(half, 10, 20), sampleEnvironment(image, d), 1e-5f));
}

TEST(EnvironmentPrefilter, RougherLevelsBlurTowardsTheMean) {
    const EnvironmentImage image = makeEnvironmentImage(2, 128, 64);
    const EnvironmentImage sharp = prefilterEnvironment(image, 0.2f, 32, 16, 256);
    const EnvironmentImage rough = prefilterEnvironment(image, 1.0f, 32, 16, 256);
    const auto spread = [](const EnvironmentImage& level) {
        float lo = 1e30f, hi = 0.0f;
        for (const float v : level.rgb) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return hi - lo;
    };
    EXPECT_LT(spread(rough), spread(sharp));
    // A constant environment stays constant at any roughness.
    const EnvironmentImage flat =
        prefilterEnvironment(constantImage(32, 16, {0.5f, 1, 2}), 0.6f, 8, 4, 128);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j)
            EXPECT_TRUE(vec3Near(pixel(flat, i, j), {0.5f, 1, 2}, 1e-5f));
    // An empty source still gives a level of the requested size, filled with zeros, unlike
    // makeEnvironmentImage with a zero width.
    const EnvironmentImage empty = prefilterEnvironment(EnvironmentImage{}, 0.6f, 8, 4, 128);
    ASSERT_EQ(empty.rgb.size(), 3u * 8 * 4);
    for (const float v : empty.rgb)
        EXPECT_EQ(v, 0.0f);
}

TEST(EnvironmentSamplingPoints, HammersleyAndGgx) {
    // x is the index over the count and y mirrors the index's bits behind the binary point: 1
    // gives 0.1 or 0.5, and 3 gives 0.11 or 0.75. The top bit of 32 must land on 2^-32, and a
    // count of zero must not divide.
    EXPECT_EQ(hammersley(1, 4).x, 0.25);
    EXPECT_EQ(hammersley(1, 4).y, 0.5);
    EXPECT_EQ(hammersley(3, 4).x, 0.75);
    EXPECT_EQ(hammersley(3, 4).y, 0.75);
    EXPECT_EQ(hammersley(0x80000000u, 1u << 31).y, 0x1p-32);
    EXPECT_EQ(hammersley(5, 0).x, 0.0);
    // A second coordinate of 0 returns the normal itself, whatever the roughness or the angle
    // around it.
    for (const double alpha : {0.001, 0.3, 1.0})
        for (const double x : {0.0, 0.37}) {
            SCOPED_TRACE(alpha);
            EXPECT_TRUE(vec3Near(importanceSampleGgx({x, 0.0}, alpha), {0, 0, 1}, 1e-7f));
        }
    // Larger alpha tilts the same sample further from the normal.
    EXPECT_LT(importanceSampleGgx({0.2, 0.7}, 0.8).z, importanceSampleGgx({0.2, 0.7}, 0.2).z);
    EXPECT_NEAR(length(importanceSampleGgx({0.2, 0.7}, 0.5)), 1.0f, 1e-6f);
}

TEST(EnvironmentSamplingPoints, RotationAboutTheVerticalAxis) {
    // A positive angle carries +z to +x and +x to -z, leaving y alone. Zero degrees must return
    // the input bit for bit.
    EXPECT_TRUE(vec3Near(rotateAboutVertical({1, 0.5f, 0}, 90.0f), {0, 0.5f, -1}, 1e-6f));
    EXPECT_TRUE(vec3Near(rotateAboutVertical({0, 0, 1}, 90.0f), {1, 0, 0}, 1e-6f));
    EXPECT_EQ(rotateAboutVertical({0.3f, 0.4f, 0.5f}, 0.0f), (Vec3f{0.3f, 0.4f, 0.5f}));
}

} // namespace
} // namespace velloran::app
