#pragma once

#include "operators/IncrementalOperator.h"

namespace velloran {

class OperatorRegistry;

// "Flyaway": a random share of the strands become strays that leave the flow, lengthened and
// pushed off their course by smooth noise from a point along them on; each is marked 1 in the
// per-strand channel "flyaway" (others keep the input's value, else 0).
class FlyawayOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::vector<ChannelUse> channelsWritten() const override;
    std::string role() const override;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;
};

void registerFlyawayOperator(OperatorRegistry& registry);

} // namespace velloran
