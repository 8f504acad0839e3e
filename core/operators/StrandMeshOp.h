#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "StrandMesh": marks the strands it is handed for the session to turn into tube or ribbon
// meshes. It passes its input through; its parameters are the mesh settings.
class StrandMeshOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::string role() const override;
};

void registerStrandMeshOperator(OperatorRegistry& registry);

} // namespace velloran
