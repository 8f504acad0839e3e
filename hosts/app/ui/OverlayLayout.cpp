/*
 * Computes the overlay's rectangles from measured sizes and fixed metrics, and keeps no state. The
 * bottom-left controls are placed before the brush rail, because the rail's band ends above the
 * brush readout. Fitting the rail may then push those controls to the right, and the brush bar is
 * cleared against where they end up, so these steps must keep their order.
 */
#include "app/ui/OverlayLayout.h"

#include <algorithm>

namespace velloran::app::theme {
namespace {

// hi is tested first, so the result is defined even when lo exceeds hi, which std::clamp does not
// allow.
int clampRailButton(int v, int lo, int hi) {
    if (v > hi)
        return hi;
    return v < lo ? lo : v;
}

// The brush rail's band and spacing while the cascade shrinks it.
struct RailFit {
    int buttons = 0;
    int groups = 0;
    int padding = 0;
    int size = 0;
    int gap = 0;
    int separator = 0;

    int gaps() const { return std::max(buttons - 1, 0); }
    // With the default metrics, ten 44-pixel buttons and two groups need 440 + 9 × 4 + 2 × 9 + 2 ×
    // 8 = 510 pixels.
    int need() const { return buttons * size + gaps() * gap + groups * separator + 2 * padding; }
    // The largest button size whose rail fits `available`, within lo..hi.
    int sizeFor(int available, int lo, int hi) const {
        // buttons must not be 0 here. Raising the size to lo can give a rail that still does not
        // fit, so need() has to be checked again afterwards.
        return clampRailButton(
            (available - 2 * padding - gaps() * gap - groups * separator) / buttons, lo, hi);
    }
};

} // namespace

OverlayLayout layoutOverlay(const OverlayHints& hints, const OverlayMetrics& metrics) {
    const int w = hints.size.width();
    const int h = hints.size.height();
    const int m = metrics.margin;
    OverlayLayout layout;
    layout.titleRect = QRect(m + 4, 40 - hints.titleSize.height() / 2, hints.titleSize.width(),
                             hints.titleSize.height());
    layout.modeTabsRect = QRect((w - hints.modeTabsWidth) / 2, 16, hints.modeTabsWidth, 48);
    layout.actionsRect = QRect(w - m - hints.actionsWidth - 4, 40 - metrics.actionsHeight / 2,
                               hints.actionsWidth, metrics.actionsHeight);
    layout.brushBarRect =
        QRect((w - hints.brushBarWidth) / 2, h - metrics.brushBarBottom - metrics.brushBarHeight,
              hints.brushBarWidth, metrics.brushBarHeight);
    layout.lookCardRect = QRect(w - m - metrics.lookCardWidth, metrics.lookCardTop,
                                metrics.lookCardWidth, hints.lookCardHeight);
    const QSize graph = hints.graphButtonSize;
    layout.graphButtonRect = QRect(m + 4, h - graph.height() - 28, graph.width(), graph.height());
    // QRect::right() is the last pixel inside, so + 9 leaves 8 free; the 13 used for the brush bar
    // leaves 12.
    layout.presetsRect = QRect(layout.graphButtonRect.right() + 9, layout.graphButtonRect.top(),
                               hints.presetsWidth, graph.height());
    const QSize readout = hints.brushReadoutSize;
    layout.brushReadoutRect = QRect(m + 4, layout.graphButtonRect.top() - 12 - readout.height(),
                                    readout.width(), readout.height());

    int bandTop = 72;
    int available = std::max(std::min(layout.brushReadoutRect.top() - 12, h - 72) - 72, 0);
    RailFit rail{hints.railButtons,     hints.railGroups, metrics.railPadding,
                 metrics.railButtonMax, metrics.railGap,  metrics.railSeparator};
    const int lo = metrics.railButtonMin;
    const int hi = metrics.railButtonMax;
    // Each step runs only if the one before was not enough. With the defaults, ten buttons and two
    // groups, a height of 600 gives a band of 416, where 34-pixel buttons fit. At 540 the band is
    // 356 and 31-pixel buttons fit with the tighter gaps. At 480 the rail takes the full height, a
    // band of 392, and its buttons are back at 34.
    if (rail.buttons > 0 && rail.need() > available) {
        rail.size = rail.sizeFor(available, lo, hi);
        if (rail.need() > available) {
            rail.gap = 2;
            rail.separator = 5;
            rail.size = rail.sizeFor(available, lo, hi);
        }
        if (rail.need() > available) {
            bandTop = 64;
            available = std::max(h - m - 64, 0);
            rail.size = rail.sizeFor(available, lo, hi);
            if (rail.need() > available) {
                rail.gap = 1;
                rail.separator = 3;
                rail.size = rail.sizeFor(available, lo, hi);
            }
            if (rail.need() > available)
                rail.size = rail.sizeFor(available, 22, hi);
            const int x =
                m + std::max(std::min(rail.size + 12, metrics.railMaxWidth), hints.railLabelWidth) +
                16;
            layout.graphButtonRect.moveLeft(x);
            layout.brushReadoutRect.moveLeft(x);
            layout.presetsRect.moveLeft(layout.graphButtonRect.right() + 9);
        }
    }
    layout.railButtonSize = rail.size;
    layout.railGap = rail.gap;
    layout.railSeparator = rail.separator;
    const int railHeight = rail.need();
    // A rail shorter than its band is centred in it; a taller one starts at bandTop and runs over
    // at the bottom only.
    layout.brushRailRect = QRect(m, bandTop + std::max(available - railHeight, 0) / 2,
                                 std::min(rail.size + 12, metrics.railMaxWidth), railHeight);

    // Read after the rail is fitted, which may have moved the presets. If it has not, the defaults
    // give 205: at width 1100 the centred bar would start at 200 and moves to 218, while at 900 a
    // bar starting there would pass the right margin, so it is lifted above the readout.
    const int presetsRight = layout.presetsRect.right();
    if (hints.moveBarClear && layout.brushBarRect.left() < presetsRight + 13) {
        if (hints.brushBarWidth + presetsRight + 13 > w - m)
            layout.brushBarRect.moveBottom(
                std::min(layout.brushReadoutRect.top(), layout.graphButtonRect.top()) - 13);
        else
            layout.brushBarRect.moveLeft(presetsRight + 13);
    }

    const int panels = hints.panelButtons;
    const int panelHeight =
        std::max(panels - 1, 0) * metrics.panelGap + panels * metrics.panelButton;
    layout.panelRailRect =
        QRect(w - metrics.panelButton - m, (h - panelHeight) / 2, metrics.panelButton, panelHeight);
    const QSize refinement = hints.refinementSize;
    layout.refinementRect =
        QRect(w - m - refinement.width() - 4, h - metrics.refinementBottom - refinement.height(),
              refinement.width(), refinement.height());
    return layout;
}

} // namespace velloran::app::theme
