#pragma once

#include "guides/TubeSpec.h"

#include <cstdint>
#include <vector>

namespace velloran {

// Bits of the lists smoothTubeSpec works on.
enum TubeListMask : unsigned { tubeWidthList = 1, tubeAspectList = 2, tubeTwistList = 4 };

// The spec with each list the mask selects resampled to max(samples, 2) values and smoothed
// `passes` times: every interior value moves by strength (clamped to [0, 1]) times its weight
// (clamped to [0, 1]; 1 without weights, or when weights does not hold exactly that many
// values) towards the mean of its neighbours. End values, unselected lists, the shape and
// extraTwist stay.
TubeSpec smoothTubeSpec(const TubeSpec& spec, unsigned mask, uint64_t samples, int passes,
                        float strength, const std::vector<float>* weights);

} // namespace velloran
