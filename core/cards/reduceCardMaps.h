#pragma once

#include "cards/CardMaps.h"

#include <cstdint>

namespace velloran {

// The maps reduced by factor x factor blocks to max(1, size / factor) a side: coverage and
// thickness block means, the attributes and colour coverage-weighted means (plain means over a
// block nothing covers), tangent and normal renormalised weighted sums ((0, 1, 0), (0, 0, 1)
// when they vanish). A factor of 1 or less gives a copy; one above the size is clamped to it.
CardMaps reduceCardMaps(const CardMaps& maps, int32_t factor);

} // namespace velloran
