#pragma once

#include <cstddef>
#include <cstdint>

namespace velloran::abc {

class TimeSampling;

// How a time picks a sample: the last at or before it, the first at or after it, or the nearest.
enum class TimeRule { Floor, Ceil, Near };

// Which sample of a property to read: by index, or by time with a rule. A value type.
class SampleSelector {
public:
    // Sample 0.
    SampleSelector() = default;

    static SampleSelector atIndex(int64_t index);
    static SampleSelector atTime(double time, TimeRule rule = TimeRule::Near);

    // The sample index for a property with this sampling and sample count. An index past the
    // last sample selects the last one and an index below 0 the first, so that a property
    // written once beside animated ones reads its one sample at every index. 0 without samples.
    std::size_t resolve(const TimeSampling& sampling, std::size_t sampleCount) const;

private:
    bool byTime_ = false;
    int64_t index_ = 0;
    double time_ = 0.0;
    TimeRule rule_ = TimeRule::Near;
};

} // namespace velloran::abc
