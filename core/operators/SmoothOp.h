#pragma once

#include "operators/IncrementalOperator.h"

namespace velloran {

class OperatorRegistry;

// "Smooth": takes the bumps up to "scale" of a strand's length out of every strand, keeping
// its root and every segment's length; "strength" (mappable) and the profile say how far each
// point moves. Incremental runs redo the changed strands alone.
class SmoothOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;
};

void registerSmoothOperator(OperatorRegistry& registry);

} // namespace velloran
