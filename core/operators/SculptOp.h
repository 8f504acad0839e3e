#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Sculpt": applies the brushed edits kept for this node (the graph input sculptKey(name)) to
// the guides it is fed, scaled by a strength, so the sculpted look follows upstream changes.
class SculptOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;
};

void registerSculptOperator(OperatorRegistry& registry);

} // namespace velloran
