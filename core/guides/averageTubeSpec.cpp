/*
 * Blends several tube specs into one by sampling. averageTubeSpec first cleans the weights, then
 * passes the width, aspect and twist accessors in turn through meanValues, which evaluates them at
 * evenly spaced shares from 0 to 1, and compressed, which shortens the lists that need fewer
 * values.
 */
#include "guides/averageTubeSpec.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

using ListAt = float (TubeSpec::*)(float) const;

// The values at the n shares: the weighted mean over the specs, or the first spec's values
// when no weight is positive.
std::vector<float> meanValues(const std::vector<const TubeSpec*>& specs,
                              const std::vector<float>& weights, float total, uint64_t n,
                              ListAt at) {
    std::vector<float> values(n);
    for (uint64_t k = 0; k < n; ++k) {
        // Needs n of at least 2, which averageTubeSpec ensures; n = 1 would divide 0 by 0.
        const float s = static_cast<float>(k) / static_cast<float>(n - 1);
        if (!(total > 0.0f)) {
            values[k] = (specs[0]->*at)(s);
            continue;
        }
        float sum = 0.0f;
        for (std::size_t i = 0; i < specs.size(); ++i)
            if (weights[i] > 0.0f)
                sum += weights[i] / total * (specs[i]->*at)(s);
        values[k] = sum;
    }
    return values;
}

// One value when the list is constant, its two ends when it is linear, else all of it.
std::vector<float> compressed(std::vector<float> values) {
    const std::size_t n = values.size();
    const float first = values[0];
    const float last = values[n - 1];
    // Relative to the larger end: ends 2 and 4 allow 4e-5. The 1e-6 floor keeps the tolerance
    // above zero when both ends are 0.
    const float tolerance = 1e-5f * std::max({std::fabs(first), std::fabs(last), 1e-6f});
    const bool constant = std::all_of(values.begin(), values.end(),
                                      [&](float v) { return std::fabs(v - first) <= tolerance; });
    if (constant)
        return {first};
    bool linear = true;
    for (std::size_t k = 0; k < n && linear; ++k) {
        const float s = static_cast<float>(k) / static_cast<float>(n - 1);
        // With ends 1 and 3 and n = 5, the value at k = 1 must be close to 1.5.
        linear = std::fabs(values[k] - ((1.0f - s) * first + s * last)) <= tolerance;
    }
    if (linear)
        return {first, last};
    return values;
}

} // namespace

TubeSpec averageTubeSpec(const std::vector<const TubeSpec*>& specs,
                         const std::vector<float>& weights, uint64_t samples) {
    TubeSpec result;
    if (specs.empty())
        return result;
    result.shape = specs[0]->shape;
    result.custom = specs[0]->custom;
    const uint64_t n = std::max<uint64_t>(samples, 2);
    // As long as specs and zero-filled, so meanValues can index it by spec even when weights is
    // shorter; negative and NaN weights stay 0 too.
    std::vector<float> used(specs.size(), 0.0f);
    float total = 0.0f;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (i < weights.size() && weights[i] > 0.0f)
            used[i] = weights[i];
        total += used[i];
    }
    result.width = compressed(meanValues(specs, used, total, n, &TubeSpec::widthAt));
    result.aspect = compressed(meanValues(specs, used, total, n, &TubeSpec::aspectAt));
    result.twist = compressed(meanValues(specs, used, total, n, &TubeSpec::twistAt));
    return result;
}

} // namespace velloran
