// The groom's own look over the look panel's material, as applyLook hands it to the viewport.
#include "app/document/GroomDocument.h"
#include "app/panels/LookPanel.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

const HairMaterial& shownMaterial(MainWindow& window) {
    return window.viewport->renderer().lookdev().hairMaterial();
}

TEST(MainWindowLook, TheHairColorNodesHighlightReachesTheViewportsMaterial) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    const struct {
        double specular;
        float tint;
    } cases[] = {{0.6, 1.0f}, {0.15, 0.5f}};
    for (const auto& c : cases) {
        ASSERT_EQ(window.document->setParam("color", "specular", c.specular, true), "");
        ASSERT_EQ(window.document->setParam("color", "tilt", 7.0, true), "");
        window.graphChanged();
        EXPECT_NEAR(shownMaterial(window).rTint.x, c.tint, 1e-6f) << c.specular;
        EXPECT_NEAR(shownMaterial(window).roughness, 0.3f, 1e-6f) << "roughness 0.5";
        EXPECT_EQ(shownMaterial(window).shift, 7.0f);
    }
}

TEST(MainWindowLook, OwnColourValuesAndNoGroomKeepThePanelsMaterial) {
    HairMaterial own = hairMaterialPreset("black");
    own.pigmentSource = 2;
    own.rTint = {0.2f, 0.3f, 0.4f};
    {
        MainWindow window;
        window.setDocument(windowtest::fixtureGroom());
        window.lookPanel->setMaterial(own);
        window.applyLook();
        EXPECT_EQ(shownMaterial(window), own);
    }
    MainWindow empty;
    HairMaterial melanin = own;
    melanin.pigmentSource = 0;
    empty.lookPanel->setMaterial(melanin);
    empty.applyLook();
    EXPECT_EQ(shownMaterial(empty), melanin);
}

} // namespace
} // namespace velloran::app
