#pragma once

#include "cards/CardsSettings.h"
#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;
class ParamSet;

// "Cards": hair cards for game engines. Hands its strands on untouched unless the evaluation
// asks for cards (EvalContext::requestFlag); then its output is a copy of its input carrying one
// more card mesh: the cards buildCards makes of the strands its feather mode cards.
class CardsOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    // Throws GraphError "Cards: strands input not connected".
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    // The node's name goes into its card mesh.
    uint64_t stateHash() const override;
    // Card building and passing through are kept apart in the cache.
    uint64_t contextHash(const EvalContext& context) const override;
    std::string role() const override;
};

// The card building settings of the node's parameters: every field from the parameter of the
// same name, kept within its limits; choice texts outside their lists read as automatic.
CardsSettings cardsSettings(const ParamSet& params);

void registerCardsOperator(OperatorRegistry& registry);

} // namespace velloran
