#pragma once

#include <nlohmann/json_fwd.hpp>

namespace velloran {

// Rotates the world-direction parameters of a parsed graph's nodes (3-vectors, and the axis
// names "y" and "z" with their "offset" and "side"), in Compound definitions up to 16 deep, a
// quarter turn about X: to Y-up when `toY`, else to Z-up. Nodes without a description are left
// alone.
void convertGraphUpAxis(nlohmann::json& graph, bool toY, int depth);

} // namespace velloran
