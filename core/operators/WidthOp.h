#pragma once

#include "operators/IncrementalOperator.h"

namespace velloran {

class OperatorRegistry;

// "Width": every point's width is "width" (mappable, also per point) times the profile at its
// share of the strand's length, times a random factor per strand within "randomness". Writes
// only the widths; incremental runs redo the changed strands alone.
class WidthOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;
};

void registerWidthOperator(OperatorRegistry& registry);

} // namespace velloran
