#pragma once

#include <string>

namespace velloran {
struct BrushToolSettings;
}

namespace velloran::app {

// The brush bar's symmetry index of the settings: 3 with topology symmetry, else the axis (-1
// none, 0 x, 1 y, 2 z).
int brushBarSymmetryIndex(const BrushToolSettings& settings);
// The name `BrushToolSettings::setSymmetry` takes for a bar index: "x", "y", "z" or "topology"
// for 0 to 3, "none" for any other.
std::string brushBarSymmetryName(int index);

} // namespace velloran::app
