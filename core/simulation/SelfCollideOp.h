#pragma once

#include "graph/Operator.h"

#include <cstdint>

namespace velloran {

class OperatorRegistry;

// The seed SelfCollide's plan picks its strands with.
constexpr uint64_t selfCollidePlanSeed = 0x5E1FC011DE5;

// "SelfCollide": where hair is packed tighter than "packing" allows it is pushed apart, down a
// pressure solved over the over-packed cells of a hair grid and by stretching flat layers away
// from the scalp, keeping roots and segment lengths; up to three passes.
class SelfCollideOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;
};

void registerSelfCollideOperator(OperatorRegistry& registry);

} // namespace velloran
