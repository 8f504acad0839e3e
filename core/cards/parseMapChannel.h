#pragma once

#include "cards/MapChannelSource.h"

#include <string_view>

namespace velloran {

// Reads a channel spec: an optional "1-" (inverted), a constant 0 to 1 (read in the C locale)
// or a map name with a component letter (r g b a, x y z w or u v; "alpha", "albedo" and
// "occlusion" stand for coverage, color and ao), and an optional trailing '?'. Throws
// std::invalid_argument with a message quoting the spec, such as "'flow.z': flow has no
// channel z".
MapChannelSource parseMapChannel(std::string_view spec);

} // namespace velloran
