#pragma once

#include "fields/ScalpMaps.h"

namespace velloran {

struct GroomFile;

// The maps of an opened groom: every texture entry of its catalogue, and every vertex entry
// whose colour set on the scalp holds three colours per triangle, read back per vertex (4
// channels where the entry says so or the colours are not grey). Entries that cannot be filled
// are dropped.
ScalpMaps mapVertexValues(const GroomFile& groom);

} // namespace velloran
