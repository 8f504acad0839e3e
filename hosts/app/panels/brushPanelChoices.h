#pragma once

#include <string>

namespace velloran {
struct BrushToolSettings;
}

namespace velloran::app {

// The Symmetry chooser's items: Off, World X, World Y, World Z, Topology.
// The item showing the settings: Topology whenever the topology flag is set, else the axis + 1.
int symmetryIndex(const BrushToolSettings& settings);
// The name BrushToolSettings::setSymmetry takes for an item, the index clamped to 0..4.
const char* symmetryNameAt(int index);

// The Flow chooser's items: "arrows", then the sink kinds "whorl", "whorlcw", "converge",
// "part".
// The item of a stored sink kind: its own, else 0 (arrows), also for a kind no item names.
int flowSinkIndex(const std::string& sink);
// The sink kind an item stores: empty for arrows (item 0 and any index out of range).
std::string flowSinkAt(int index);

} // namespace velloran::app
