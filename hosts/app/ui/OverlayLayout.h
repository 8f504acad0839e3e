#pragma once

#include <QRect>
#include <QSize>

namespace velloran::app::theme {

// What the overlay host measured of its children.
struct OverlayHints {
    QSize size;               // the overlay (the viewport area)
    int railButtons = 0;      // buttons on the brush rail
    int railGroups = 0;       // entries of the brush rail that start a new group
    int panelButtons = 0;     // buttons on the panel rail
    QSize titleSize{200, 30}; // menu button, logo and title text
    int modeTabsWidth = 300;
    int actionsWidth = 200; // undo, redo and render
    int brushBarWidth = 700;
    QSize brushReadoutSize{300, 16};
    int lookCardHeight = 320;
    QSize graphButtonSize{170, 44};
    int presetsWidth = 0;     // the presets button (and the graph's close button)
    bool moveBarClear = true; // the brush bar must stay clear of the presets button
    int railLabelWidth = 0;   // the brush rail's width with labels shown, else 0
    QSize refinementSize{160, 16};
};

// The overlay's fixed spacing; the defaults are the values the host passes.
struct OverlayMetrics {
    int margin = 24; // from the left and right edges
    int actionsHeight = 44;
    int railMaxWidth = 56;
    int railButtonMax = 44;
    int railButtonMin = 30; // the smallest rail button but in the last resort
    int railGap = 4;
    int railSeparator = 9; // height of a group separator
    int railPadding = 8;   // above and below the rail's buttons
    int panelButton = 48;  // also the panel rail's width
    int panelGap = 8;
    int brushBarHeight = 56;
    int brushBarBottom = 17;
    int refinementBottom = 34;
    int lookCardWidth = 272;
    int lookCardTop = 92;
};

// Where each overlay control goes, and the brush rail's spacing.
struct OverlayLayout {
    QRect titleRect;
    QRect modeTabsRect;
    QRect actionsRect;
    QRect brushRailRect;
    int railButtonSize = 0;
    int railGap = 4;
    int railSeparator = 9;
    QRect panelRailRect;
    QRect brushBarRect;
    QRect brushReadoutRect;
    QRect lookCardRect;
    QRect graphButtonRect;
    QRect presetsRect;
    QRect refinementRect;
};

// Places the overlay's controls in integer pixels. A window too short for the brush rail
// shrinks its buttons, then its gaps and separators, and last lets it run the full height with
// the bottom-left controls moved right of it; nothing is hidden, so a rail of buttons at their
// 22-pixel floor may still be taller than the window.
OverlayLayout layoutOverlay(const OverlayHints& hints, const OverlayMetrics& metrics);

} // namespace velloran::app::theme
