#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Propagate": grows barbs off every strand it is fed, each a shaft (a feather's rachis, a
// fern's stem): vanes and down on one side, both or all around, split groups, a rachis tube and
// the feather layer that engines and later nodes read. Evaluated whole every time; the node's
// name keys its result, since it names the layer.
class PropagateOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    uint64_t stateHash() const override;
    std::vector<ChannelUse> channelsWritten() const override;
    std::string role() const override;
};

void registerPropagateOperator(OperatorRegistry& registry);

} // namespace velloran
