#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Simulate": hair dynamics on the guides. The node simulates nothing itself: the session
// publishes the simulated frame under simCacheKey(name) and the node merges it into its input
// guides by guide id, passing them through while none is published.
class SimulateOp : public Operator {
public:
    ~SimulateOp() override;
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;
};

void registerSimulateOperator(OperatorRegistry& registry);

} // namespace velloran
