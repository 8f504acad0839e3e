#pragma once

#include "graph/Operator.h"

#include <string>
#include <vector>

namespace velloran {

class OperatorRegistry;

// "Instance" and "Scales": append seeded instance specs (a prototype mesh copied along each
// strand, or one scale plate at each root) to the strands' instance set. No transform is
// computed here, so the instances follow whatever shaping, animation and scalp come later.
class InstanceOp : public Operator {
public:
    explicit InstanceOp(bool scales) : scales(scales) {}
    ~InstanceOp() override;

    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    bool evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                             IncrementalInput& record, PortValue& output,
                             StrandChanges& outputChanges) override;
    std::vector<ParamSpec> paramSpecs() const override;
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;

    // The "Scales" type rather than "Instance"; fixed by the registration's factory.
    const bool scales;

private:
    // Null record: a full evaluation into output. Otherwise reuses the previous output when
    // the record allows; false when the graph must evaluate in full.
    bool evaluateInstances(EvalContext& context, const std::vector<PortValue>& inputs,
                           IncrementalInput* record, PortValue& output,
                           StrandChanges* outputChanges);
};

void registerInstanceOperator(OperatorRegistry& registry);
void registerScalesOperator(OperatorRegistry& registry);

} // namespace velloran
