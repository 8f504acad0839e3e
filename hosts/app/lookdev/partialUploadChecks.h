#pragma once

#include <cstdint>

namespace velloran {
class StrandSet;
} // namespace velloran

namespace velloran::app {

// What the look-dev renderer checks before it rewrites only the changed strands' texels.

// False only when VELLORAN_APP_PARTIAL_UPLOADS is exactly "0"; read on the first call and
// remembered for the process.
bool partialUploadsEnabled();

// The strand count XOR hashBytes of the offsets array; 0 when the set has no offsets.
uint64_t hairTopologyHash(const StrandSet& strands);

// Whether the set's hair needs colour texels: point colours, iridescence or wetness, by the
// rules of HairChannels.
bool hairHasColor(const StrandSet& strands);

} // namespace velloran::app
