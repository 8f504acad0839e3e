#include "app/window/withGroomLook.h"

#include "strands/HairLook.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

HairLook brightLook() {
    HairLook look;
    look.specular = 0.6f;
    look.roughness = 0.5f;
    look.tilt = 5.0f;
    look.iridescenceColor = {0.1f, 0.2f, 0.3f};
    look.iridescenceShift = 0.7f;
    return look;
}

TEST(WithGroomLook, TheLooksHighlightAndIridescenceOverTheMaterial) {
    const struct {
        float specular;
        float tint;
    } cases[] = {{0.6f, 1.0f}, {0.15f, 0.5f}};
    for (const auto& c : cases) {
        HairMaterial panel;
        panel.melanin = 0.9f;
        HairLook look = brightLook();
        look.specular = c.specular;
        const HairMaterial shown = withGroomLook(panel, look);
        EXPECT_NEAR(shown.rTint.x, c.tint, 1e-6f) << c.specular;
        EXPECT_EQ(shown.rTint.y, shown.rTint.x);
        EXPECT_EQ(shown.rTint.z, shown.rTint.x);
        EXPECT_NEAR(shown.roughness, 0.3f, 1e-6f);
        EXPECT_EQ(shown.shift, 5.0f);
        EXPECT_EQ(shown.iridescenceColor, (Vec3f{0.1f, 0.2f, 0.3f}));
        EXPECT_EQ(shown.iridescenceShift, 0.7f);
        EXPECT_EQ(shown.melanin, 0.9f) << "the panel's pigments stay";
        EXPECT_EQ(shown.pigmentSource, 0);
    }
}

TEST(WithGroomLook, RgbStrandsTurnMelaninIntoRgbAndOwnValuesKeepTheMaterial) {
    HairLook rgb = brightLook();
    rgb.colorsByRgb = true;
    const struct {
        int32_t source;
        int32_t shown;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        HairMaterial panel;
        panel.pigmentSource = c.source;
        EXPECT_EQ(withGroomLook(panel, rgb).pigmentSource, c.shown) << c.source;
    }
    HairMaterial own;
    own.pigmentSource = 2;
    EXPECT_EQ(withGroomLook(own, rgb), own);
}

} // namespace
} // namespace velloran::app
