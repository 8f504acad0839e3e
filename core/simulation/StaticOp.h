#pragma once

#include "graph/Operator.h"

#include <cstdint>

namespace velloran {

class OperatorRegistry;
struct HairGridPlan;

// The seed Static's plan picks its strands with.
constexpr uint64_t staticPlanSeed = 0x57A71C5EED;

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

// The charge per unit length of a planned strand: 2 % of the scalp's area (an eighth of the
// groom diagonal squared without one) shared by the strands the plan stands for.
double staticStrandCharge(const HairGridPlan& plan);

void registerStaticOperator(OperatorRegistry& registry);

} // namespace velloran
