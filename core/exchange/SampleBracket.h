#pragma once

#include <cstddef>
#include <cstdint>

namespace velloran {

namespace abc {
class TimeSampling;
}

// The two samples around a time and the weight of the second: alpha 0 means index0 alone.
struct SampleBracket {
    int64_t index0 = 0;
    int64_t index1 = 0;
    double alpha = 0.0;
};

// The floor and ceil samples of `time` among `sampleCount` samples of the sampling. A time
// within 1e-7 of a sample, or outside the samples, gives one sample alone; fewer than two
// samples give sample 0.
SampleBracket bracketSamples(const abc::TimeSampling& sampling, std::size_t sampleCount,
                             double time);

} // namespace velloran
