#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Smooth": takes the bumps up to "scale" of a strand's length out of every strand, keeping
// its root and every segment's length; "strength" (mappable) and the profile say how far each
// point moves. Incremental runs redo the changed strands alone.
class SmoothOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    bool evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                             IncrementalInput& record, PortValue& output,
                             StrandChanges& outputChanges) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;

private:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges);
};

void registerSmoothOperator(OperatorRegistry& registry);

} // namespace velloran
