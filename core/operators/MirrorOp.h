#pragma once

#include "graph/Operator.h"

#include <cstdint>

namespace velloran {

class OperatorRegistry;
class StrandSet;

// "Mirror": reflects strands (or guides) across an axis-aligned plane, keeping one side and
// mirroring it ("replace") or mirroring every strand ("add"); mirrored strands get new ids and
// may be rooted again on the scalp.
class MirrorOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;
};

// The id a mirrored strand first tries: a mix of its id and the axis (0 x, 1 y, 2 z).
uint64_t mirroredId(uint64_t id, int axis);

void registerMirrorOperator(OperatorRegistry& registry);

} // namespace velloran
