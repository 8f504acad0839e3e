#pragma once

#include "operators/IncrementalOperator.h"

namespace velloran {

class OperatorRegistry;

// "Bands": bands of a second pigment along the guard hairs, a plain tinted colour for the
// undercoat. Incremental runs recolour the changed strands alone (not with guards by length).
class BandsOp : public IncrementalOperator {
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

void registerBandsOperator(OperatorRegistry& registry);

} // namespace velloran
