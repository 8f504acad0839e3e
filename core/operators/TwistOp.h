#pragma once

#include "operators/IncrementalOperator.h"

namespace velloran {

class OperatorRegistry;

// "Twist": winds strands around an axis, for ropes and twisted locks: around the connected
// guide rooted nearest each strand, or, with no axes connected, around the mean core curve of
// the strand's clump (the channel a Clump wrote). Turns per unit of axis length (mappable,
// negative the other way) along a profile. Holds no state; with unchanged connected axes an
// incremental run redoes the changed strands alone.
class TwistOp : public IncrementalOperator {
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

void registerTwistOperator(OperatorRegistry& registry);

} // namespace velloran
