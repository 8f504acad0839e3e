/*
 * Passes another field's values through an input range, a response curve and an output range. Each
 * query asks the input field the same question and remaps the answer, while maxValue looks only at
 * the curve and the output range.
 */
#include "fields/RemapFieldValue.h"

#include <algorithm>

namespace velloran {

float remapValue(float x, float inMin, float inMax, const Ramp& curve, float outMin, float outMax) {
    // A reversed input range works too: x = 2 over 10..0 gives -8 / -10 = 0.8. Equal ends would
    // divide by zero, so they read the curve's start.
    const float t = inMax != inMin ? (x - inMin) / (inMax - inMin) : 0.0f;
    const float y = curve.evaluate(std::clamp(t, 0.0f, 1.0f));
    return y * (outMax - outMin) + outMin;
}

RemapFieldValue::RemapFieldValue(std::shared_ptr<const FieldValue> input, float inMin, float inMax,
                                 Ramp curve, float outMin, float outMax)
    : input_(std::move(input)), inMin_(inMin), inMax_(inMax), curve_(std::move(curve)),
      outMin_(outMin), outMax_(outMax) {}

float RemapFieldValue::atRoot(const StrandRoot& root) const { return remap(input_->atRoot(root)); }

float RemapFieldValue::atStrand(const StrandSet& strands, uint64_t strand) const {
    return remap(input_->atStrand(strands, strand));
}

float RemapFieldValue::atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const {
    return remap(input_->atPoint(strands, strand, point));
}

float RemapFieldValue::maxValue() const {
    // Exact 0 and 1 land on the ends without rounding.
    const auto output = [this](float t) {
        const float y = curve_.evaluate(t);
        if (y == 0.0f)
            return outMin_;
        if (y == 1.0f)
            return outMax_;
        return outMin_ + (outMax_ - outMin_) * y;
    };
    float best = output(0.0f);
    // Keys are sampled besides the even steps because a sharp peak can fall between them: a key at
    // 0.51 lies between 16/32 and 17/32. Outputs are compared rather than curve heights, so a
    // reversed output range also works.
    for (const RampKey& key : curve_.keys)
        best = std::max(best, output(key.position));
    for (int i = 1; i <= 32; ++i)
        best = std::max(best, output(static_cast<float>(i) / 32.0f));
    return best;
}

} // namespace velloran
