/*
 * Turns a request for a sample, by index or by time, into a concrete index: an index is clamped
 * here, while a time is handed to the property's TimeSampling under the chosen rule.
 */
#include "exchange/alembic/SampleSelector.h"

#include "exchange/alembic/TimeSampling.h"

#include <algorithm>

namespace velloran::abc {

SampleSelector SampleSelector::atIndex(int64_t index) {
    SampleSelector s;
    s.index_ = index;
    return s;
}

SampleSelector SampleSelector::atTime(double time, TimeRule rule) {
    SampleSelector s;
    s.byTime_ = true;
    s.time_ = time;
    s.rule_ = rule;
    return s;
}

std::size_t SampleSelector::resolve(const TimeSampling& sampling, std::size_t sampleCount) const {
    if (!byTime_) {
        // Tested first, since sampleCount - 1 would wrap for 0 samples. With 5 samples, index 9
        // gives 4.
        if (index_ <= 0 || sampleCount == 0)
            return 0;
        return std::min(static_cast<std::size_t>(index_), sampleCount - 1);
    }
    switch (rule_) {
    case TimeRule::Floor:
        return sampling.floorIndex(time_, sampleCount).first;
    case TimeRule::Ceil:
        return sampling.ceilIndex(time_, sampleCount).first;
    case TimeRule::Near:
        break;
    }
    return sampling.nearIndex(time_, sampleCount).first;
}

} // namespace velloran::abc
