#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Plume": lays the feathers Propagate grew over one another and off the body. Feathers are
// ranked (root position along a direction, length, a channel or at random), ordered into
// levels from the body out, and each turns up about its root, rigidly or bending, until it
// clears the feathers under it, the scalp and the collider input. Vane normals and feather
// layers turn with their feathers. Holds no state; returns its input when nothing moves.
class PlumeOp : public Operator {
public:
    ~PlumeOp() override;
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;
};

void registerPlumeOperator(OperatorRegistry& registry);

} // namespace velloran
