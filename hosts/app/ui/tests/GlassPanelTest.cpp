/*
 * Renders a GlassPanel to an image and compares single pixels with the expected colours, first
 * under each built-in theme, then with a colour and radius set by hand.
 */
#include "themeFixtures.h"
#include "widgetImages.h"

#include "app/ui/GlassPanel.h"
#include "app/ui/themeColors.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(GlassPanelTest, OnlyThemesWithAnOutlineColourOutlineThePanel) {
    for (const QString& name : theme::builtInThemes) {
        SCOPED_TRACE(name.toStdString());
        const theme::ScopedTheme current(name);
        GlassPanel panel(nullptr, 10);
        panel.resize(80, 50);
        const QImage image = renderToImage(panel);
        const QColor fill = theme::panelFill();
        // Read at the middle of the left edge, clear of the rounded corners. A translucent outline
        // is expected blended over the fill.
        const QColor outline = theme::panelOutline();
        EXPECT_TRUE(pixelNear(image.pixelColor(40, 25), fill));
        EXPECT_TRUE(
            pixelNear(image.pixelColor(0, 25), outline.isValid() ? over(outline, fill) : fill));
    }
}

TEST(GlassPanelTest, TheColourAndRadiusAreThePanels) {
    GlassPanel panel(nullptr, 10);
    panel.resize(80, 50);
    panel.setColor(QColor(200, 10, 10));
    // With the radius of 10 from the constructor, the corner pixel would lie outside the curve.
    panel.setRadius(0);
    const QImage image = renderToImage(panel);
    // A square corner: the corner pixel is filled.
    EXPECT_TRUE(pixelNear(image.pixelColor(0, 0), QColor(200, 10, 10)));
    EXPECT_TRUE(pixelNear(image.pixelColor(40, 25), QColor(200, 10, 10)));
}

} // namespace
} // namespace velloran::app
