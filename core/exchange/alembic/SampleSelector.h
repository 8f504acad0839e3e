#pragma once

#include <cstddef>

namespace velloran::abc {

class TimeSampling;

// How a time picks a sample: the last at or before it, the first at or after it, or the nearest.
enum class TimeRule { Floor, Ceil, Near };

// Which sample of a property to read: by index, or by time with a rule. A value type.
class SampleSelector {
public:
    // Sample 0.
    SampleSelector() = default;

    static SampleSelector atIndex(std::size_t index);
    static SampleSelector atTime(double time, TimeRule rule = TimeRule::Near);

    // The sample index for a property with this sampling and sample count. An index selector
    // returns its index unchecked; the property's read refuses one past its samples.
    std::size_t resolve(const TimeSampling& sampling, std::size_t sampleCount) const;

private:
    bool byTime_ = false;
    std::size_t index_ = 0;
    double time_ = 0.0;
    TimeRule rule_ = TimeRule::Near;
};

} // namespace velloran::abc
