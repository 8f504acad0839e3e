#pragma once

#include "operators/IncrementalOperator.h"

namespace velloran {

class OperatorRegistry;

// "Blend": mixes two versions of the same strands, a toward b, point by point by the mix
// (mappable, per point) times a profile along the strand; widths follow, and with the look
// included so do the hair colour and look channels, by the strand's mean weight. Strands whose
// point counts differ are resampled to the larger count first. Ids and other channels stay
// a's. Rewrites only the strands either input lists as changed.
class BlendOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;
};

// The sorted union of two ascending lists, equal entries once.
std::vector<uint32_t> unionOfIndices(const std::vector<uint32_t>& x,
                                     const std::vector<uint32_t>& y);

void registerBlendOperator(OperatorRegistry& registry);

} // namespace velloran
