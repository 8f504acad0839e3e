#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Merge": a's strands followed by b's, with an optional seam blend where they meet. b's
// colliding ids are renamed, its group ids moved above a's, look channels one side lacks
// filled in, its instances and layers carried. An unconnected or empty b passes a on itself.
// Updates its previous output when only values, or only listed strands, changed.
class MergeOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    bool evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                             IncrementalInput& record, PortValue& output,
                             StrandChanges& outputChanges) override;
    std::vector<ParamSpec> paramSpecs() const override;
    // The channels of both inputs reach the output.
    bool inputRequired(std::size_t input) const override;
    std::string role() const override;
};

void registerMergeOperator(OperatorRegistry& registry);

} // namespace velloran
