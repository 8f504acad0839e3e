#pragma once

#include "strands/CardMesh.h"

#include <cstdint>

namespace velloran {

class StrandSet;

// How far a strand lies from a card: the mean distanceTo of 8 points spread evenly along the
// strand. Requires a strand index below the count and a card of a spine of two points or more.
float strandCardDistance(const StrandSet& strands, uint64_t strand, const CardMesh::Card& card);

} // namespace velloran
