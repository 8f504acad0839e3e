#pragma once

#include "cards/StrandSample.h"
#include "cards/detail/StationValues.h"

#include <cstddef>
#include <vector>

namespace velloran::detail {

// Per station how far the strands reach across the card: the 0.9 quantile (from 10 strands on,
// else the largest) of |offset . side of the sample's station| over the samples at the station
// and its two neighbours; 0 where no sample is near. `sides` holds one direction per station;
// `lists` is the caller's scratch.
StationValues halfSpreads(const std::vector<StrandSample>& samples, const std::vector<Vec3f>& sides,
                          std::size_t strandCount, std::vector<float>& lists);

// The spreads with narrow dips filled, the tip held to the largest spread of the first 25
// stations, and shrinking by at most 4/33 of that largest spread per station toward the tip.
void shapeSpreads(StationValues& spreads);

} // namespace velloran::detail
