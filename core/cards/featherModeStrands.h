#pragma once

#include "cards/CardsSettings.h"

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// The strands a Cards node cards in the feather mode, ascending: in perFeather the feather
// strands (a "featherId" that rounds to an id of 0 or more, as collectFeathers reads it), in off
// every other strand, in auto and perVane every strand. Without "featherId" there are no
// feather strands.
std::vector<uint64_t> featherModeStrands(const StrandSet& strands, FeatherMode mode);

} // namespace velloran
