#pragma once

#include "graph/Operator.h"

#include <memory>

namespace velloran {

class OperatorRegistry;
class ScalpMesh;

// "ColliderMesh": a registered collider mesh of the groom (a body, a collar) for Collide and
// Simulate, refined here by Catmull-Clark. "friction" is read by the session for Simulate.
class ColliderMeshOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string statusNote(const EvalContext& context) const override;
    std::string role() const override;

    // The graph input the collider is published under: "mesh:" + "name".
    std::string inputKey() const;
};

void registerColliderMeshOperator(OperatorRegistry& registry);

} // namespace velloran
