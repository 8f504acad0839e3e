#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "FieldRemap": a field taken from an input range through a response curve onto an output
// range.
class FieldRemapOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    // Throws GraphError when no field is on "in".
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::string role() const override;
};

void registerFieldRemapOperator(OperatorRegistry& registry);

} // namespace velloran
