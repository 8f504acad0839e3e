/*
 * Compares the rectangles that layoutOverlay works out from a window size and the hints about its
 * controls with fixed pixel values. The default OverlayMetrics are used throughout, so changing
 * one of those defaults moves the expected numbers of several tests. Most tests start from
 * railHints and change a hint or two, and the window's height then decides how far the brush rail
 * has to shrink.
 */
#include "qtPrinters.h"

#include "app/ui/OverlayLayout.h"

#include <QRect>
#include <QSize>

#include <gtest/gtest.h>

#include <ostream>

namespace velloran::app::theme {

void PrintTo(const QRect& rect, std::ostream* out) {
    *out << '(' << rect.x() << ", " << rect.y() << ", " << rect.width() << ", " << rect.height()
         << ')';
}

namespace {

// The brush rail of the application: 12 buttons in 3 groups.
OverlayHints railHints(int width, int height) {
    OverlayHints hints;
    hints.size = QSize(width, height);
    hints.railButtons = 12;
    hints.railGroups = 3;
    return hints;
}

struct RailCase {
    const char* name;
    int height;
    QRect rail;
    int button;
    int gap;
    int separator;
    // 28 while the rail ends above these controls. A rail of full height reaches down beside them,
    // so they move right of it: 24 + 43 + 16 = 83.
    int bottomLeftX; // of the graph button and the brush readout
};

TEST(OverlayLayoutTest, TheRailShrinksButtonsThenGapsThenTakesTheFullHeight) {
    // The rail's height is 12 buttons, 11 gaps, 3 separators and 16 of padding: 528 + 44 + 27 + 16
    // = 615, then 360 + 22 + 15 + 16 = 413, then 372 + 11 + 9 + 16 = 408. Its width is the button
    // plus 12.
    const RailCase cases[] = {
        {"fits at full size", 900, QRect(24, 122, 56, 615), 44, 4, 9, 28},
        {"gaps of 2 and separators of 5", 600, QRect(24, 73, 42, 413), 30, 2, 5, 28},
        {"full height, gaps of 1", 500, QRect(24, 66, 43, 408), 31, 1, 3, 83},
    };
    for (const RailCase& c : cases) {
        SCOPED_TRACE(c.name);
        const OverlayLayout layout = layoutOverlay(railHints(1600, c.height), OverlayMetrics());
        EXPECT_EQ(layout.brushRailRect, c.rail);
        EXPECT_EQ(layout.railButtonSize, c.button);
        EXPECT_EQ(layout.railGap, c.gap);
        EXPECT_EQ(layout.railSeparator, c.separator);
        EXPECT_EQ(layout.graphButtonRect, QRect(c.bottomLeftX, c.height - 72, 170, 44));
        EXPECT_EQ(layout.brushReadoutRect, QRect(c.bottomLeftX, c.height - 100, 300, 16));
        // The presets slot stays 8 px right of the graph button.
        EXPECT_EQ(layout.presetsRect, QRect(c.bottomLeftX + 178, c.height - 72, 0, 44));
    }
}

TEST(OverlayLayoutTest, TheFixedControlsOfAFullSizeWindow) {
    OverlayHints hints = railHints(1600, 900);
    hints.panelButtons = 5;
    const OverlayLayout layout = layoutOverlay(hints, OverlayMetrics());
    EXPECT_EQ(layout.titleRect, QRect(28, 25, 200, 30));
    // The tabs and the brush bar are centred in the width: (1600 - 300) / 2 = 650 and (1600 - 700)
    // / 2 = 450.
    EXPECT_EQ(layout.modeTabsRect, QRect(650, 16, 300, 48));
    EXPECT_EQ(layout.actionsRect, QRect(1372, 18, 200, 44));
    EXPECT_EQ(layout.brushBarRect, QRect(450, 827, 700, 56));
    // Ends 24 before the right edge, as the panel rail does; the actions and the refinement text
    // end 28 before it.
    EXPECT_EQ(layout.lookCardRect, QRect(1304, 92, 272, 320));
    // 5 buttons of 48 with gaps of 8: 272 high, centred at the right edge.
    EXPECT_EQ(layout.panelRailRect, QRect(1528, 314, 48, 272));
    EXPECT_EQ(layout.refinementRect, QRect(1412, 850, 160, 16));
}

TEST(OverlayLayoutTest, ARailWithoutButtonsIsItsPaddingCentredInItsBand) {
    OverlayHints hints;
    hints.size = QSize(1600, 900);
    const OverlayLayout empty = layoutOverlay(hints, OverlayMetrics());
    // Band 72..788: (716 - 16) / 2 below its top.
    EXPECT_EQ(empty.brushRailRect, QRect(24, 422, 56, 16));
    // With no buttons to fit, the sizes stay at their full values.
    EXPECT_EQ(empty.railButtonSize, 44);
    EXPECT_EQ(empty.railGap, 4);
    EXPECT_EQ(empty.railSeparator, 9);
    EXPECT_EQ(empty.graphButtonRect, QRect(28, 828, 170, 44));
}

TEST(OverlayLayoutTest, AWindowTooShortForTheFloorKeepsItAndOverflows) {
    const OverlayLayout layout = layoutOverlay(railHints(1600, 200), OverlayMetrics());
    // 22, 1 and 3 are the smallest sizes; below them the rail overflows instead of shrinking on.
    EXPECT_EQ(layout.railButtonSize, 22);
    EXPECT_EQ(layout.railGap, 1);
    EXPECT_EQ(layout.railSeparator, 3);
    // 12 × 22 + 11 + 9 + 16: taller than the window, from the full-height band's top.
    EXPECT_EQ(layout.brushRailRect, QRect(24, 64, 34, 300));
    // Moved right of a rail 34 wide.
    EXPECT_EQ(layout.graphButtonRect.left(), 24 + 34 + 16);
}

TEST(OverlayLayoutTest, RailLabelsPushTheBottomLeftControlsFurther) {
    OverlayHints hints = railHints(1600, 500);
    // Wider than the rail of 43 at this height, so the labels decide where the controls start: 220
    // instead of 83.
    hints.railLabelWidth = 180;
    const OverlayLayout layout = layoutOverlay(hints, OverlayMetrics());
    EXPECT_EQ(layout.graphButtonRect.left(), 24 + 180 + 16);
    EXPECT_EQ(layout.brushReadoutRect.left(), 24 + 180 + 16);
    // QRect::right() is the last column inside the rectangle, so adding 9 leaves a gap of 8.
    EXPECT_EQ(layout.presetsRect.left(), layout.graphButtonRect.right() + 9);
}

TEST(OverlayLayoutTest, TheBrushBarStaysClearOfThePresetsButton) {
    struct BarCase {
        const char* name;
        int width;
        // Centred, the 700 wide bar would start at 250, left of the slot's edge at 325, so it has
        // to give way.
        int barWidth;
        // When false the bar stays centred, at (1200 - 900) / 2 = 150, even where it crosses the
        // presets slot.
        bool moveBarClear;
        QRect bar;
    };
    // Graph button (28, 728, 170, 44), presets slot 120 wide from 206: its right edge is 325.
    const BarCase cases[] = {
        // Room right of the slot: starts 12 px after it.
        {"moves right", 1200, 700, true, QRect(338, 727, 700, 56)},
        // 900 + 325 + 13 > 1176: lifted to end 13 above the readout (top 700).
        {"moves up", 1200, 900, true, QRect(150, 632, 900, 56)},
        {"left alone outside the groom mode", 1200, 900, false, QRect(150, 727, 900, 56)},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayHints hints = railHints(c.width, 800);
        hints.presetsWidth = 120;
        hints.brushBarWidth = c.barWidth;
        hints.moveBarClear = c.moveBarClear;
        EXPECT_EQ(layoutOverlay(hints, OverlayMetrics()).brushBarRect, c.bar);
    }
}

} // namespace
} // namespace velloran::app::theme
