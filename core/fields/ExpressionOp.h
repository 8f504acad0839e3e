#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Expression": a formula with the node's own variables, as a field per strand and point
// ("output" field) or as one number of the frame, the time and the variables ("output" value).
// Keyable variables take the values of the "control:" graph inputs they name.
class ExpressionOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    // "value" (Value, number) when it gives a value, else "field" (Field).
    Port output() const override;
    // Throws GraphError "Expression: ..." for an empty expression or bad variables, and in value
    // mode for code that does not compile or reads anything per strand.
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    // "scalp" in field mode, then "control:<control>" per keyable variable in name order.
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;

    // Whether "output" is exactly "value".
    bool givesValue() const;
};

void registerExpressionOperator(OperatorRegistry& registry);

} // namespace velloran
