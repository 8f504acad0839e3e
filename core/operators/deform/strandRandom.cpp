/*
 * Chains the inputs through one hash, then stretches the unit value: 0.75 gives 0.5.
 */
#include "operators/deform/strandRandom.h"

#include "strands/hash.h"

namespace velloran {

float strandRandom(uint64_t id, uint64_t seed, uint64_t salt, uint64_t stream) {
    return 2.0f * unitFloat(hashCombine(hashCombine(id, seed ^ salt), stream)) - 1.0f;
}

} // namespace velloran
