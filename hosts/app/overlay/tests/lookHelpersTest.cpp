/*
 * Pins down small value helpers: the bit of a surface kind, directions turned into angles and
 * back, presets that leave chosen fields alone, and colour conversions. The tests call free
 * functions on plain values and share no state, so no order between them matters. The preset test
 * builds the expected value by hand from the bare preset plus the kept fields, then compares whole
 * structs, so a field wrongly kept or wrongly replaced fails it.
 */
#include "app/lookdev/lightAngles.h"
#include "app/lookdev/surfaceKindMask.h"
#include "app/overlay/lookPresetsKeeping.h"
#include "app/overlay/rgbConversions.h"

#include <gtest/gtest.h>

#include <climits>

namespace velloran::app {
namespace {

TEST(surfaceKindMask, GivesTheKindsBitAndNothingForAKindOutsideTheThree) {
    struct Case {
        int kind;
        int mask;
    };
    // Kinds 0 to 2 map to 1 shifted left by the kind, so kind 2 gives 4. The extremes must give 0
    // as well, so a kind has to be range-checked before it serves as a shift count.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 4}, Case{3, 0}, Case{7, 0}, Case{-1, 0},
                         Case{INT_MIN, 0}, Case{INT_MAX, 0}})
        EXPECT_EQ(surfaceKindMask(c.kind), c.mask) << c.kind;
}

TEST(lightAngles, InvertDirectionFromAngles) {
    struct Case {
        Vec3f direction;
        float azimuth;
        float elevation;
    };
    // Angles are in degrees. Azimuth runs from +z towards +x, so {1, 0, 0} is 90, and elevation is
    // 90 at +y. Straight up and straight down have no heading and must report azimuth 0.
    for (const Case& c : {Case{{0, 1, 0}, 0, 90}, Case{{1, 0, 0}, 90, 0}, Case{{0, 0, 1}, 0, 0},
                          Case{{0, 0, -1}, 180, 0}, Case{{0, -1, 0}, 0, -90},
                          // A little longer than a unit vector still has an elevation.
                          Case{{0, 1.0001f, 0}, 0, 90}}) {
        // An arcsine of 1.0001 is NaN, which EXPECT_NEAR rejects, so an overlong vector must not
        // reach it unclamped.
        const LightAngles angles = lightAngles(c.direction);
        EXPECT_NEAR(angles.azimuth, c.azimuth, 1e-3) << c.direction.x << c.direction.z;
        EXPECT_NEAR(angles.elevation, c.elevation, 1e-3) << c.direction.y;
    }
    // The round trip stays off elevation ±90, where the azimuth is lost, and off azimuth 180,
    // which is the same heading as -180.
    for (const float azimuth : {-135.0f, -35.0f, 10.0f, 160.0f}) {
        for (const float elevation : {-60.0f, 0.0f, 35.0f, 80.0f}) {
            const LightAngles back = lightAngles(directionFromAngles(azimuth, elevation));
            EXPECT_NEAR(back.azimuth, azimuth, 1e-3);
            EXPECT_NEAR(back.elevation, elevation, 1e-3);
        }
    }
}

TEST(lookPresetsKeeping, KeepWhatAPresetMustNotChange) {
    HairMaterial hair = hairMaterialPreset("red");
    hair.widthScale = 2.5f;
    hair.shadowDensity = 0.25f;
    // Set but not carried into the expected value: roughness has to come from the new preset.
    hair.roughness = 0.9f;
    const HairMaterial groom = hairPresetKeepingWidth(hair, "groom");
    HairMaterial expectedHair = hairMaterialPreset("groom");
    expectedHair.widthScale = 2.5f;
    expectedHair.shadowDensity = 0.25f;
    EXPECT_EQ(groom, expectedHair);

    LightingSetup lighting = lightingPreset("studio");
    lighting.quality = 0;
    lighting.refineSamples = 64;
    lighting.resolutionScale = 0.5f;
    lighting.interactiveQuality = 1;
    // Exposure belongs to the lighting look, so the sunset value replaces this 2.0.
    lighting.exposure = 2.0f;
    LightingSetup expectedLighting = lightingPreset("sunset");
    expectedLighting.quality = 0;
    expectedLighting.refineSamples = 64;
    expectedLighting.resolutionScale = 0.5f;
    expectedLighting.interactiveQuality = 1;
    EXPECT_EQ(lightingPresetKeepingRender(lighting, "sunset"), expectedLighting);

    SurfaceMaterial surface;
    surface.albedoMap = "a.png";
    surface.normalMap = "n.png";
    surface.roughnessMap = "r.png";
    surface.metallicMap = "m.png";
    surface.occlusionMap = "o.png";
    surface.specularMap = "s.png";
    // Only the six map paths survive; this roughness gives way to the preset's.
    surface.roughness = 0.05f;
    SurfaceMaterial expectedSurface = surfaceMaterialPreset("skin dark");
    expectedSurface.albedoMap = "a.png";
    expectedSurface.normalMap = "n.png";
    expectedSurface.roughnessMap = "r.png";
    expectedSurface.metallicMap = "m.png";
    expectedSurface.occlusionMap = "o.png";
    expectedSurface.specularMap = "s.png";
    EXPECT_EQ(surfacePresetKeepingMaps(surface, "skin dark"), expectedSurface);
    EXPECT_EQ(expectedSurface.name, "skin dark");
}

TEST(rgbConversions, CarryTheThreeComponentsUnchanged) {
    // A negative component and one above 1 show that neither conversion clamps.
    const Vec3f color{0.25f, -0.5f, 3.0f};
    const RGB rgb = rgbOf(color);
    EXPECT_EQ(rgb, (RGB{0.25f, -0.5f, 3.0f}));
    EXPECT_EQ(vec3fOf(rgb), color);
}

} // namespace
} // namespace velloran::app
