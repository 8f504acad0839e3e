#pragma once

#include "operators/IncrementalOperator.h"

namespace velloran {

class OperatorRegistry;

// "HairColor": each strand's pigment or picked colour (a map, greys, randomness shared within
// clumps), a colour toward the tip and the highlight channels while they are off their
// defaults. Incremental runs recolour the changed strands alone.
class HairColorOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    uint64_t contextHash(const EvalContext& context) const override;
    std::vector<ChannelUse> channelsWritten() const override;
    std::string role() const override;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;
};

void registerHairColorOperator(OperatorRegistry& registry);

} // namespace velloran
