#pragma once

#include "graph/Operator.h"

#include <memory>

namespace velloran {

class OperatorRegistry;
class ScalpMesh;

// "Scalp": the mesh hair grows on, from the graph inputs: the groom's own scalp or one of its
// named scalps. The session refines the scalp before publishing it; the node reports the
// refinement in its note and re-reads the input even on a cache hit.
class ScalpOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    bool reevaluatesOnCacheHit() const override;
    std::string statusNote(const EvalContext& context) const override;
    std::string role() const override;

    // The scalp piece "scalp:" + "input", else the graph input "input" itself; null when
    // neither holds a mesh.
    std::shared_ptr<const ScalpMesh> resolveScalp(const EvalContext& context) const;
};

void registerScalpOperator(OperatorRegistry& registry);

} // namespace velloran
