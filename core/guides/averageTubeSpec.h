#pragma once

#include "guides/TubeSpec.h"

#include <cstdint>
#include <vector>

namespace velloran {

// The weighted mean of the specs' width, aspect and twist over max(samples, 2) shares, each
// list compressed to one value when constant and two when linear (within 1e-5 of its ends'
// size); the shape comes from the first spec. Weights missing or not above 0 count 0; with
// no positive weight the first spec's values are taken. A default spec for no specs. The
// pointers must not be null.
TubeSpec averageTubeSpec(const std::vector<const TubeSpec*>& specs,
                         const std::vector<float>& weights, uint64_t samples);

} // namespace velloran
