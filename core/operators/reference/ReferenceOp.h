#pragma once

#include "graph/Operator.h"

namespace velloran {

class OperatorRegistry;

// "Reference" ("Linked Groom"): another .groom file's evaluated strands and guides, where the
// file has them or bound onto this scalp. The loaded grooms and their last results live in a
// process-wide cache shared by every Reference node.
class ReferenceOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    Port output() const override;
    std::vector<Port> outputs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<PortValue> evaluateAll(EvalContext& context,
                                       const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    uint64_t stateHash() const override;
    uint64_t contextHash(const EvalContext& context) const override;
    std::string statusNote(const EvalContext& context) const override;
    std::string role() const override;
};

void registerReferenceOperator(OperatorRegistry& registry);

} // namespace velloran
