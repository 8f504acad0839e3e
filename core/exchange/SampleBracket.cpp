/*
 * Picks the samples to blend for a time by taking the sampling's floor and ceil samples, reducing
 * them to one when the time practically coincides with either, and otherwise weighting them
 * linearly.
 */
#include "exchange/SampleBracket.h"

#include "exchange/alembic/TimeSampling.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// Closer than this to a sample's time, a time reads that sample alone.
constexpr double sampleTimeTolerance = 1e-7;

} // namespace

SampleBracket bracketSamples(const abc::TimeSampling& sampling, std::size_t sampleCount,
                             double time) {
    SampleBracket bracket;
    if (sampleCount <= 1)
        return bracket;
    const auto [floorIndex, floorTime] = sampling.floorIndex(time, sampleCount);
    const auto [ceilIndex, ceilTime] = sampling.ceilIndex(time, sampleCount);
    bracket.index0 = static_cast<int64_t>(floorIndex);
    bracket.index1 = static_cast<int64_t>(ceilIndex);
    if (std::abs(ceilTime - time) < sampleTimeTolerance) {
        bracket.index0 = bracket.index1;
    } else if (std::abs(floorTime - time) < sampleTimeTolerance) {
        bracket.index1 = bracket.index0;
    } else if (bracket.index0 != bracket.index1 && ceilTime > floorTime) {
        // Samples at 1.0 and 1.5 read at 1.125 give alpha 0.25. The condition above keeps the
        // divisor positive.
        bracket.alpha = std::clamp((time - floorTime) / (ceilTime - floorTime), 0.0, 1.0);
    }
    return bracket;
}

} // namespace velloran
