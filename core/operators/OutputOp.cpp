/*
 * Registers and implements a pass-through node: evaluate requires strands on its single input and
 * returns that same set, while the registry entry supplies the factory, the category and the
 * search words.
 */
#include "operators/OutputOp.h"

#include "graph/OperatorRegistry.h"
#include "operators/requireStrands.h"

namespace velloran {

std::string OutputOp::typeName() const { return "Output"; }

std::vector<Port> OutputOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

PortValue OutputOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    return strandsValue(requireStrands(inputs, 0, "Output"));
}

std::string OutputOp::role() const { return "utility"; }

void registerOutputOperator(OperatorRegistry& registry) {
    registry.add(
        "Output",
        OperatorInfo{"utility", "What the groom shows and renders.", "result render final", {}},
        [] { return std::make_unique<OutputOp>(); });
}

} // namespace velloran
