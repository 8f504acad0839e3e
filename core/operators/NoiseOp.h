#pragma once

#include "operators/IncrementalOperator.h"

namespace velloran {

class OperatorRegistry;

// "Noise": displaces every point but the root by fractal gradient noise, on a share of the
// strands, smooth or kinky, along each strand or in world space. Only points change; every
// other array stays shared with the input. Incremental runs redo the changed strands alone.
class NoiseOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::string role() const override;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;
};

void registerNoiseOperator(OperatorRegistry& registry);

} // namespace velloran
