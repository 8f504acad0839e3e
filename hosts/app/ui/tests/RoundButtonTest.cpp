/*
 * Renders each button into an image and compares single pixels with the expected colours, and
 * compares size hints with sums of font metrics. Pointer movement is imitated by events sent
 * straight to the button, so its state changes before the next render. State builds up within a
 * test: a button that was hovered or checked stays so for later renders until the opposite call.
 */
#include "widgetImages.h"

#include "app/ui/IconPixmaps.h"
#include "app/ui/RoundButton.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

const QString buttonIcon = QStringLiteral(":/velloran/icons/ui_close.svg");

void hover(QWidget& widget) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&widget, &enter);
}

void unhover(QWidget& widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

// Where the icon, drawn at its top-left corner, is solid: the pixel takes exactly the tint.
QPoint solidIconPixel(const QString& path, int size) {
    const QImage icon = iconPixmap(path, size, 1).toImage();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (icon.pixelColor(x, y).alpha() == 255)
                return QPoint(x, y);
    // No fully opaque pixel was found; the caller asserts that x is not negative before using the
    // point.
    return QPoint(-1, -1);
}

TEST(RoundButtonTest, WithoutTextTheButtonIsItsDiameterWithTheIconCentred) {
    RoundButton button;
    button.setIcon(buttonIcon, 20);
    // Transparent fills leave the icon as the only thing drawn, so each pixel outside it must stay
    // fully transparent.
    button.setFill(QColor(0, 0, 0, 0), QColor(0, 0, 0, 0));
    EXPECT_EQ(button.sizeHint(), QSize(44, 44));
    button.resize(button.sizeHint());
    const QImage image = renderToImage(button);
    const QImage icon = tintedIcon(buttonIcon, theme::text(), 20, 1).toImage();
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 44; ++x) {
            // (44 - 20) / 2 = 12, so the icon covers 12 to 31 on both axes.
            const bool inIcon = x >= 12 && x < 32 && y >= 12 && y < 32;
            const QColor expected = inIcon ? icon.pixelColor(x - 12, y - 12) : QColor(0, 0, 0, 0);
            ASSERT_TRUE(pixelNear(image.pixelColor(x, y), expected)) << x << ", " << y;
        }
}

TEST(RoundButtonTest, TheHintOfALabelAddsPaddingIconAndDimText) {
    RoundButton button;
    button.setText(QStringLiteral("Graph"));
    const int label =
        QFontMetrics(theme::uiFont(15, 700)).horizontalAdvance(QStringLiteral("Graph"));
    // The label is measured at weight 700, and 40 px are added to its width.
    EXPECT_EQ(button.sizeHint(), QSize(label + 40, 44));
    button.setIcon(buttonIcon, 20);
    button.setDimText(QStringLiteral("12"));
    button.setDiameter(36);
    const int dim = QFontMetrics(theme::uiFont(15, 600)).horizontalAdvance(QStringLiteral("12"));
    // The 20 px icon widens the hint by 28, the dim text by its own width at weight 600 plus 6.
    // The smaller diameter changes the height only.
    EXPECT_EQ(button.sizeHint(), QSize(label + 40 + 28 + dim + 6, 36));
}

TEST(RoundButtonTest, ADisabledButtonHalvesItsFillAndMutesItsIcon) {
    RoundButton button;
    button.setIcon(buttonIcon, 20);
    button.setFill(QColor(10, 20, 30, 200), QColor(0, 0, 200));
    button.setEnabled(false);
    button.resize(44, 44);
    hover(button); // a disabled button is not lightened
    const QImage image = renderToImage(button);
    // Alpha 200 becomes 100 while the colour stays. The point is at mid height inside the circle,
    // left of the icon, which starts at x = 12.
    EXPECT_TRUE(pixelNear(image.pixelColor(5, 22), QColor(10, 20, 30, 100)));
    const QPoint solid = solidIconPixel(buttonIcon, 20);
    ASSERT_GE(solid.x(), 0);
    // Adding (12, 12) turns icon coordinates into button coordinates; an opaque pixel hides the
    // fill, so the tint shows unmixed.
    EXPECT_TRUE(pixelNear(image.pixelColor(solid + QPoint(12, 12)), theme::textMuted()));
}

TEST(RoundButtonTest, HoverLightensTheFillAndCheckingUsesTheCheckedColours) {
    RoundButton button;
    button.setFill(QColor(100, 40, 40), QColor(40, 40, 160));
    button.resize(44, 44);
    EXPECT_TRUE(pixelNear(renderToImage(button).pixelColor(22, 22), QColor(100, 40, 40)));
    hover(button);
    EXPECT_TRUE(
        pixelNear(renderToImage(button).pixelColor(22, 22), QColor(100, 40, 40).lighter(125)));
    // The button is still hovered here, so the checked colour comes out lightened too, but by 108
    // instead of 125.
    button.setCheckable(true);
    button.setChecked(true);
    EXPECT_TRUE(
        pixelNear(renderToImage(button).pixelColor(22, 22), QColor(40, 40, 160).lighter(108)));
    unhover(button);
    EXPECT_TRUE(pixelNear(renderToImage(button).pixelColor(22, 22), QColor(40, 40, 160)));
}

TEST(RoundButtonTest, ATitledButtonWashesItsWholeWidthButNotItsCircle) {
    RoundButton button;
    const QColor fill(120, 30, 30);
    button.setFill(fill, fill);
    button.setTitle(QStringLiteral("Comb"), 56, 1);
    button.resize(200, 44);
    const QImage still = renderToImage(button);
    EXPECT_TRUE(pixelNear(still.pixelColor(22, 22), fill));
    EXPECT_TRUE(pixelNear(still.pixelColor(180, 5), QColor(0, 0, 0, 0)));
    hover(button);
    const QImage hovered = renderToImage(button);
    // An untitled button would be lightened here; with a title the hover shows in the wash around
    // the circle instead.
    EXPECT_TRUE(pixelNear(hovered.pixelColor(22, 22), fill));
    EXPECT_TRUE(pixelNear(hovered.pixelColor(180, 5), theme::washLight()));
    // The circle is the diameter wide: right of it only the wash and the title.
    EXPECT_TRUE(pixelNear(hovered.pixelColor(47, 22), theme::washLight()));
}

TEST(RoundButtonTest, ACheckedRingIsDrawnOnlyWhileChecked) {
    RoundButton button;
    button.setFill(QColor(0, 0, 0), QColor(0, 0, 0));
    button.setCheckedRing(QColor(255, 255, 0), 2);
    button.setCheckable(true);
    button.resize(44, 44);
    // A ring 2 px wide covers rows 0 and 1 at the top centre. Both fills are black, so yellow at
    // this point can come only from the ring.
    EXPECT_TRUE(pixelNear(renderToImage(button).pixelColor(22, 1), QColor(0, 0, 0)));
    button.setChecked(true);
    EXPECT_TRUE(pixelNear(renderToImage(button).pixelColor(22, 1), QColor(255, 255, 0)));
    EXPECT_TRUE(pixelNear(renderToImage(button).pixelColor(22, 22), QColor(0, 0, 0)));
}

} // namespace
} // namespace velloran::app
