#pragma once

#include "strands/CardMesh.h"

#include <cstdint>
#include <vector>

namespace velloran {

// The ids of the card's strands in the order of its strand indices: from its own strand set,
// else from `fallback` (may be null); indices past the source's end are skipped; empty without
// a source.
std::vector<uint64_t> cardStrandIds(const CardMesh::Card& card, const StrandSet* fallback);

} // namespace velloran
