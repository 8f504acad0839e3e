#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Value": one value for a whole node (a number, integer, switch, vector, colour or text) for
// exposed parameters. The output port's value kind follows the "kind" parameter.
class ValueOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::string role() const override;
};

void registerValueOperator(OperatorRegistry& registry);

} // namespace velloran
