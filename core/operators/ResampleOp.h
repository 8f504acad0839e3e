#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Resample": sets each strand's point count and where its points sit: "even" gives every
// strand "segments" segments evenly by arc length, "length" fewer to shorter strands, and
// "curvature" about one per "maxAngle" degrees of turning, crowded into bends. "even" and
// "curvature" redo only changed strands when their counts stay.
class ResampleOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    bool evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                             IncrementalInput& record, PortValue& output,
                             StrandChanges& outputChanges) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::string role() const override;
};

void registerResampleOperator(OperatorRegistry& registry);

} // namespace velloran
