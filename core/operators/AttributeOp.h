#pragma once

#include "operators/IncrementalOperator.h"

namespace velloran {

class OperatorRegistry;

// "Attribute": writes one per-strand channel, named by "name", holding the mappable "value" (a
// number, a connected field or a map) for every strand. Incremental runs sample only the
// changed strands of a strand-local value.
class AttributeOp : public IncrementalOperator {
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

void registerAttributeOperator(OperatorRegistry& registry);

} // namespace velloran
