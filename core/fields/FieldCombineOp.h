#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "FieldCombine": field a joined with field b, or with the number b while nothing is on b.
class FieldCombineOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    // Throws GraphError for an unknown mode or no field on a.
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::string role() const override;
};

void registerFieldCombineOperator(OperatorRegistry& registry);

} // namespace velloran
