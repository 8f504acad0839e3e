#pragma once

#include "strands/Ramp.h"
#include "strands/detail/evaluateRamp.h"

#include <cstddef>
#include <vector>

namespace velloran {

// A ramp with its keys' slopes worked out once, for an evaluation that reads it at many
// places: evaluate gives Ramp::evaluate's bits without the per-call slopes. A copy of the
// ramp; safe to read from many threads.
class RampTable {
public:
    explicit RampTable(const Ramp& ramp);

    float evaluate(float x) const {
        const float* slopes = slopes_.data();
        return detail::evaluateRamp(ramp_, x, [slopes](std::size_t i) { return slopes[i]; });
    }

    // out[i] = evaluate(x[i]) * scale for i < n, the same bits, four at a time where the keys
    // allow it (sorted, finite, two to eight of them); out may be x.
    void evaluateScaled(const float* x, std::size_t n, float scale, float* out) const;

    const Ramp& ramp() const { return ramp_; }

private:
    Ramp ramp_;
    std::vector<float> slopes_;
    bool inLanes_ = false;
};

} // namespace velloran
