#pragma once

#include <string>

namespace velloran {
struct Correctives;
} // namespace velloran

namespace velloran::app {

// The base name when no layer has it, else the base followed by 1, 2, 3 ... (no separator),
// the first no layer has: "layer", "layer1"; "shot36", "shot361".
std::string freeLayerName(const Correctives& correctives, const std::string& base);

// The base followed by 1, 2, 3 ... (no separator), the first no layer has: "layer1", "layer2".
std::string numberedLayerName(const Correctives& correctives, const std::string& base);

} // namespace velloran::app
