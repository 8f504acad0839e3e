#pragma once

namespace velloran::app::graphgeometry {

// The sizes of graph items in scene units, shared by the items, their painting and hit tests.

inline constexpr double nodeWidth = 160;
// The coloured band at a node's top that holds its name.
inline constexpr double headerHeight = 28;
// From the header's bottom to the first port row.
inline constexpr double portsTop = 8;
inline constexpr double portRowHeight = 18;
// Header, gap and the same gap again below the last row.
inline constexpr double nodeBaseHeight = headerHeight + 2 * portsTop;
// A press this close to a port's centre (or closer) hits it.
inline constexpr double portHitRadius = 11;

// The bypass toggle's square: this far left of the node's right edge, this far below its top.
inline constexpr double bypassToggleRight = 26;
inline constexpr double bypassToggleTop = 5;
inline constexpr double bypassToggleSize = 18;

inline constexpr double backdropTitleHeight = 28;
// The square in a backdrop's bottom-right corner that resizes it.
inline constexpr double backdropGripSize = 14;

// A wire is hit within half this width of its curve.
inline constexpr double wireHitWidth = 10;

// Automatic placement: columns one depth apart, rows in a column, columns per band and the gap
// between bands.
inline constexpr double layoutColumnStep = 230;
inline constexpr double layoutRowStep = 120;
inline constexpr int layoutBandColumns = 7;
inline constexpr double layoutBandGap = 60;

// Pasted and duplicated copies land this far right of and below the originals, clear of them.
inline constexpr float pasteOffsetX = 40;
inline constexpr float pasteOffsetY = 60;

} // namespace velloran::app::graphgeometry
