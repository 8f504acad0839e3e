#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Noise": displaces every point but the root by fractal gradient noise, on a share of the
// strands, smooth or kinky, along each strand or in world space. Only points change; every
// other array stays shared with the input. Incremental runs redo the changed strands alone.
class NoiseOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    bool evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                             IncrementalInput& record, PortValue& output,
                             StrandChanges& outputChanges) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::string role() const override;

private:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges);
};

void registerNoiseOperator(OperatorRegistry& registry);

} // namespace velloran
