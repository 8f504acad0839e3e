#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "ToGuides": a stable, seeded share of the strands the preview keeps, chosen by id, become
// guides with the same ids, points and roots, optionally carrying the strands' channels as
// attributes; the guide set draws in the node's colour.
class ToGuidesOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::string role() const override;
};

void registerToGuidesOperator(OperatorRegistry& registry);

} // namespace velloran
