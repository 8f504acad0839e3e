#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "FieldNoise": smooth noise over the scalp's rest pose as a field, from min to max.
class FieldNoiseOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    // Never fails: without a scalp the field is one constant.
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;
};

void registerFieldNoiseOperator(OperatorRegistry& registry);

} // namespace velloran
