#pragma once

#include "operators/IncrementalOperator.h"

namespace velloran {

class OperatorRegistry;

// "Length": trims every strand to the share "keep" (mappable) of its length from the root,
// and a random share "fraction" of the strands by a further random loss between "trimMin" and
// "trimMax", drawn from the strand id and the seed. Point counts stay: the kept part is laid
// back evenly onto the strand's points. Incremental runs redo the changed strands alone.
class LengthOp : public IncrementalOperator {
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

void registerLengthOperator(OperatorRegistry& registry);

} // namespace velloran
