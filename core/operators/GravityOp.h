#pragma once

#include "operators/IncrementalOperator.h"

namespace velloran {

class OperatorRegistry;

// "Gravity": droops strands (or guides) from the root under their weight, a one-pass chain
// whose stiffness follows a profile, toward a direction that may be painted on the scalp.
class GravityOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    // The painted direction's colour set enters the key, so a repaint re-runs the node.
    uint64_t contextHash(const EvalContext& context) const override;
    std::string role() const override;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;
};

void registerGravityOperator(OperatorRegistry& registry);

} // namespace velloran
