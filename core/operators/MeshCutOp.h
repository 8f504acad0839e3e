#pragma once

#include "operators/IncrementalOperator.h"

namespace velloran {

class OperatorRegistry;

// "MeshCut": cuts strands (or guides) at their first crossing of the connected mesh: where they
// go into it (keep "outside", an obstacle) or come out of it (keep "inside", a haircut's hull),
// less an offset, re-spaced to their point count. With no mesh the strands pass through and the
// node says so. Holds no state; with an unchanged mesh an incremental run recuts the changed
// strands alone.
class MeshCutOp : public IncrementalOperator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::string role() const override;

protected:
    bool run(EvalContext& context, const std::vector<PortValue>& inputs,
             const IncrementalInput* record, PortValue& output,
             StrandChanges* outputChanges) override;
};

void registerMeshCutOperator(OperatorRegistry& registry);

} // namespace velloran
