#pragma once

#include "graph/FieldValue.h"
#include "strands/Ramp.h"

#include <memory>

namespace velloran {

// x from [inMin, inMax] (0 when they are equal), clamped to [0, 1], through the curve, onto
// [outMin, outMax].
float remapValue(float x, float inMin, float inMax, const Ramp& curve, float outMin, float outMax);

// A field reshaped through a response curve. Answers the flags as its input does.
class RemapFieldValue final : public FieldValue {
public:
    // input is never null.
    RemapFieldValue(std::shared_ptr<const FieldValue> input, float inMin, float inMax, Ramp curve,
                    float outMin, float outMax);

    float atRoot(const StrandRoot& root) const override;
    float atStrand(const StrandSet& strands, uint64_t strand) const override;
    float atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const override;
    bool perPoint() const override { return input_->perPoint(); }
    // The largest output over the whole curve, whatever the input covers.
    float maxValue() const override;
    void validate(const StrandSet& strands) const override { input_->validate(strands); }
    bool readsStrands() const override { return input_->readsStrands(); }
    bool isStrandLocal() const override { return input_->isStrandLocal(); }

private:
    float remap(float x) const { return remapValue(x, inMin_, inMax_, curve_, outMin_, outMax_); }

    std::shared_ptr<const FieldValue> input_;
    float inMin_;
    float inMax_;
    Ramp curve_;
    float outMin_;
    float outMax_;
};

} // namespace velloran
