#pragma once

#include <cstdint>

namespace velloran {

// A number in [-1, 1) fixed by the strand's id, the node's seed, the node's salt and the
// stream (one per random component), so independent of strand order and thread count.
float strandRandom(uint64_t id, uint64_t seed, uint64_t salt, uint64_t stream);

} // namespace velloran
