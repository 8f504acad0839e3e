#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Output": marks what the groom shows and renders. Hands on its input, the very same set, so
// the end of a graph costs nothing and the upstream result and its change lists stay intact.
class OutputOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::string role() const override;
};

void registerOutputOperator(OperatorRegistry& registry);

} // namespace velloran
