/*
 * Checks the hair colour and shading functions against tables of worked values. Each row holds a
 * name, a result, the expected value and a tolerance, and one loop runs the table and prints the
 * row's name on failure. Colour rows keep their call in a std::function that the loop runs, while
 * the scalar rows are computed as their table is built. Shading structs are compared field by
 * field through a lambda, and a look has to give the same shading as its values passed directly.
 */
#include "strands/HairColor.h"

#include "strands/HairLook.h"

#include "vec3Expect.h"

#include <gtest/gtest.h>

#include <functional>

namespace velloran {
namespace {

TEST(HairColor, ColourConversions) {
    const Vec3f white{1, 1, 1};
    const Vec3f brown = defaultHairColor();
    struct Case {
        const char* name;
        std::function<Vec3f()> actual;
        Vec3f expected;
        float tolerance;
    };
    // Rows capture white and brown by reference, so both are declared before the table. Tolerance
    // 0 marks results that have to come out exactly, such as white and clamped melanin.
    const Case cases[] = {
        {"no melanin", [&] { return hairColor(0, 0.7f, white); }, white, 0},
        {"default hair colour",
         [] { return defaultHairColor(); },
         {0.0382f, 0.0139f, 0.0022f},
         1e-4f},
        {"its visible colour",
         [&] { return visibleHairColor(brown); },
         {0.2779f, 0.1505f, 0.0546f},
         1e-4f},
        {"and back", [&] { return hairColorFromVisible(visibleHairColor(brown)); }, brown, 2e-6f},
        {"eumelanin", [] { return melaninAbsorption(1, 0); }, {2.7654f, 4.6002f, 9.042f}, 1e-4f},
        {"pheomelanin",
         [] { return melaninAbsorption(0.5f, 1); },
         {0.3086f, 0.66f, 1.7325f},
         1e-4f},
        {"melanin above 1", [] { return melaninAbsorption(3, 0); }, melaninAbsorption(1, 0), 0},
        {"melanin below 0", [] { return melaninAbsorption(-1, 0.5f); }, {0, 0, 0}, 0},
        {"zero dye channels are black",
         [] {
             return hairColor(0, 0, {1, 0, 0});
         },
         {1, 0, 0},
         0},
        {"visible white", [&] { return visibleHairColor(white); }, white, 0},
        {"visible black",
         [] {
             return visibleHairColor({0, 0, 0});
         },
         {0.03f, 0.03f, 0.03f},
         1e-7f},
        {"from visible",
         [] {
             // 0.03 is the visible value of black, so it maps back to almost 0, while 1 maps back
             // to 1.
             return hairColorFromVisible({0.03f, 0.5f, 1});
         },
         {0.0000007f, 0.1121f, 1},
         1e-4f},
        {"absorption of a colour",
         [] {
             // The expected values fit (ln c / s) squared, with s the absorption scale, 5.9504 at
             // roughness 0.2: ln 0.5 = -0.6931, over s is -0.1165, squared is 0.0136.
             return absorptionFromColor({0.5f, 0.25f, 0.1f}, 0.2f);
         },
         {0.0136f, 0.0543f, 0.1497f},
         1e-4f},
        {"combined with white", [&] { return combineHairColors(brown, white); }, brown, 1e-6f},
        {"combined with a zero channel",
         [&] {
             return combineHairColors(brown, {1, 0, 1});
         },
         {brown.x, 0, brown.z},
         1e-6f},
        {"red turned a third",
         [] {
             return shiftHueSaturation({1, 0, 0}, 1.0f / 3.0f, 1, 1);
         },
         {0, 1, 0},
         1e-5f},
        {"saturation 0",
         [] {
             // The grey lies halfway between the largest and smallest channel, (0.75 + 0.25) / 2 =
             // 0.5. The HSV value would give 0.75 and the mean of the channels 0.4167.
             return shiftHueSaturation({0.75f, 0.25f, 0.25f}, 0, 0, 1);
         },
         {0.5f, 0.5f, 0.5f},
         1e-6f},
        {"only clamps",
         [] {
             // A neutral shift still clamps to 0..1, but the channel already in range has to pass
             // without any rounding drift.
             return shiftHueSaturation({1.5f, -0.5f, 0.3f}, 0, 1, 1);
         },
         {1, 0, 0.3f},
         0},
        {"grey keeps its grey",
         [] {
             return shiftHueSaturation({0.4f, 0.4f, 0.4f}, 0.3f, 2, 1);
         },
         {0.4f, 0.4f, 0.4f},
         0},
        {"a whole turn",
         [] {
             return shiftHueSaturation({0.2f, 0.5f, 0.9f}, 1, 1, 1);
         },
         {0.2f, 0.5f, 0.9f},
         1e-4f},
        {"value doubles and clamps",
         [] {
             return shiftHueSaturation({0.3f, 0.6f, 0.1f}, 0, 1, 2);
         },
         {0.6f, 1, 0.2f},
         1e-6f},
        {"wetness factors", [] { return wetnessFactors(0.5f); }, {1.5f, 1.125f, 0.75f}, 0},
        {"wet hair darkens",
         [] {
             // At full wetness 0.25 becomes its square, 0.0625, and a channel above 1 ends at 1.
             return wetHairColor({0.25f, 1, 2}, 1);
         },
         {0.0625f, 1, 1},
         1e-7f},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(vec3Near(c.actual(), c.expected, c.tolerance)) << c.name;
}

TEST(HairColor, ShadingParameters) {
    struct Case {
        const char* name;
        float actual;
        float expected;
        float tolerance;
    };
    const auto lobes = hairLobeWeights(0.5f);
    // The quant keys fit 4 + 0.5 a + 1000 b for arguments a and b: 0.5 and 0.25 give 4 + 0.25 +
    // 250 = 254.25. Negative arguments count as 0, which leaves 4.
    const Case cases[] = {
        {"scale at 0.2", absorptionScale(0.2f), 5.9504f, 1e-4f},
        {"scale at 0", absorptionScale(0), 5.969f, 0},
        {"scale at 1", absorptionScale(1), 3.375f, 1e-5f},
        {"scale clamped", absorptionScale(7), absorptionScale(1), 0},
        {"longitudinal 0.5", longitudinalRoughness(0.5f), 0.2830f, 1e-4f},
        {"longitudinal 0", longitudinalRoughness(0), 0.02f, 0},
        {"longitudinal 1", longitudinalRoughness(1), 1.5f, 0},
        {"azimuthal scale 0.2", azimuthalRoughnessScale(0.2f), 0.1008f, 1e-4f},
        {"lobe 0", lobes[0], 1, 0},
        {"lobe 1", lobes[1], 0.25f, 0},
        {"lobe 2", lobes[2], 0.4103f, 1e-4f},
        {"lobe 3", lobes[3], 0, 0},
        {"quant key", lookQuantKey(0.5f, 0.25f), 254.25f, 0},
        {"quant key of ones", lookQuantKey(1, 1), 1004.5f, 0},
        {"quant key of zeros", lookQuantKey(0, 0), 4, 0},
        {"quant key clamps", lookQuantKey(-3, -2), 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.actual, c.expected, c.tolerance) << c.name;

    const auto expectShading = [](const HairShading& h, const HairShading& e) {
        EXPECT_FLOAT_EQ(h.specularWeight, e.specularWeight);
        EXPECT_FLOAT_EQ(h.roughness, e.roughness);
        EXPECT_FLOAT_EQ(h.azimuthalRoughness, e.azimuthalRoughness);
        EXPECT_FLOAT_EQ(h.ior, e.ior);
        EXPECT_FLOAT_EQ(h.tilt, e.tilt);
    };
    // The expected weights fit specular / 0.3 capped at 1, so 0.6 still gives 1 and 0.15 gives
    // 0.5. Roughness 0, 0.5 and 1 map to 0.1, 0.3 and 0.5. Tilt passes through with its sign.
    expectShading(hairShadingParams(0.3f, 0.5f, 3), {1, 0.3f, 0.2f, 1.55f, 3});
    expectShading(HairShading{}, hairShadingParams(0.3f, 0.5f, 3));
    expectShading(hairShadingParams(0.6f, 0, -2), {1, 0.1f, 0.2f, 1.55f, -2});
    expectShading(hairShadingParams(0.15f, 1, 0), {0.5f, 0.5f, 0.2f, 1.55f, 0});
    // Full wetness raises the weight from 0.8 to 1 and halves the roughness; the other fields
    // stay.
    expectShading(wetHairShading({0.8f, 0.4f, 0.2f, 1.55f, 3}, 1), {1.0f, 0.2f, 0.2f, 1.55f, 3});

    // The default look is the default shading; a look passes its own three values on.
    expectShading(hairShadingFromLook(HairLook{}), HairShading{});
    HairLook look;
    look.specular = 0.15f;
    look.roughness = 1;
    look.tilt = -4;
    // This value has no place in the expected shading, so setting it must not alter the result.
    look.specularRandom = 0.9f;
    expectShading(hairShadingFromLook(look), {0.5f, 0.5f, 0.2f, 1.55f, -4});
}

} // namespace
} // namespace velloran
