#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Tie": ponytails and hair ties. Strands run along the scalp to a ring, pass through it in the
// arrangement their roots have and fan into a twisting tail; an optional per-point channel
// marks the tail for later nodes, and a second Tie on it ties only past the first.
class TieOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;
};

void registerTieOperator(OperatorRegistry& registry);

} // namespace velloran
