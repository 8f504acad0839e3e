#pragma once

#include "graph/Operator.h"

#include <string>
#include <vector>

namespace velloran {

class OperatorRegistry;

// The graph-input name under which a Compound publishes its input `name` to its inner graph.
std::string compoundInputName(const std::string& name);
// Whether a graph-input name is one a Compound publishes, not one read from outside.
bool isCompoundInputName(const std::string& name);

// "Input": inside a Compound's inner graph, the value the compound publishes for the input its
// "name" names ("iteration": the repeat pass index), found in the innermost scope that holds
// it; empty outside any compound. Its "type" only sets the output port's type.
class InputOp : public Operator {
public:
    std::string typeName() const override;
    std::vector<Port> inputs() const override;
    // "out" of the type "type" names; Strands for a text that names no port type.
    Port output() const override;
    // The published value as it is, whatever its kind.
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<ParamSpec> paramSpecs() const override;
    // compoundInputName of "name", so the published value's stamp keys the node.
    std::vector<std::string> graphInputsRead() const override;
    std::string role() const override;
};

void registerInputOperator(OperatorRegistry& registry);

} // namespace velloran
