#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Control": a host's keyable slider as a field. Passes on the field the host publishes as the
// graph input "control:<name>", else a constant field of "default".
class ControlOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    // "control:" and the "name" parameter.
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;
};

void registerControlOperator(OperatorRegistry& registry);

} // namespace velloran
