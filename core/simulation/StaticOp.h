#pragma once

#include "graph/Operator.h"

#include <cstdint>

namespace velloran {

class OperatorRegistry;

// "Static": charged hair repels itself. The strands' charge is splatted into a hair grid, its
// potential solved around it, and every strand bent joint by joint by the field's pull and a
// puff from the local centre of charge; roots and segment lengths kept.
class StaticOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;
};

// A strand's share of the charge: 1 on average, from 1 - randomness to 1 + 2 randomness.
float chargeFactor(uint64_t id, float randomness);

void registerStaticOperator(OperatorRegistry& registry);

} // namespace velloran
