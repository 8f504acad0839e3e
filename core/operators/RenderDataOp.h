#pragma once

#include "operators/IncrementalOperator.h"

namespace velloran {

class OperatorRegistry;

// "RenderData": the per-point "opacity" the renderer draws with: a per-strand opacity, a random
// per-strand reduction and a profile along the strand. Incremental runs redo the changed strands.
class RenderDataOp : public IncrementalOperator {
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

void registerRenderDataOperator(OperatorRegistry& registry);

} // namespace velloran
