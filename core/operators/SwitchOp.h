#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Switch": passes input "a" (index 0) or "b" (any other index) on as it is. Only the selected
// input counts as active and as passing its channels on; the other may be disconnected.
class SwitchOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    bool evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                             IncrementalInput& record, PortValue& output,
                             StrandChanges& outputChanges) override;
    std::vector<ParamSpec> paramSpecs() const override;
    bool inputActive(std::size_t input) const override;
    // The channels of the selected input alone reach the output.
    bool inputRequired(std::size_t input) const override;
    std::string role() const override;

private:
    std::size_t selected() const;
};

void registerSwitchOperator(OperatorRegistry& registry);

} // namespace velloran
