#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Curve": one ramp shared by the ramp parameters it is wired to, optionally flipped, eased or
// straightened, and scaled into an output range.
class CurveOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::string role() const override;
};

void registerCurveOperator(OperatorRegistry& registry);

} // namespace velloran
