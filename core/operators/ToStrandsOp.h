#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "ToStrands": a strand per guide of two or more points, with the guide's root and points
// (optionally resampled to a fixed segment count), a constant width, an id derived from the
// guide's and, with "channels", the guide's attributes as strand and point channels.
class ToStrandsOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    // The guides' channels reach the output while "channels" is on.
    bool inputRequired(std::size_t input) const override;
    std::string role() const override;
};

void registerToStrandsOperator(OperatorRegistry& registry);

} // namespace velloran
