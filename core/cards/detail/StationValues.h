#pragma once

#include "cards/strandGroupSpine.h"

#include <array>

namespace velloran::detail {

// One value per spine station.
using StationValues = std::array<float, kSpineStations>;

// Two passes of the (1/4, 1/2, 1/4) filter over the inner stations, each from the previous
// pass; the end stations keep their values.
void smoothTwice(StationValues& values);

} // namespace velloran::detail
