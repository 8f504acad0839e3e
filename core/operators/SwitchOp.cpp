/*
 * Passes one of two strand inputs through, picked by the index parameter. Evaluation, change
 * records and the questions of which input is active or required all go through selected(), so
 * they agree on the choice.
 */
#include "operators/SwitchOp.h"

#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

namespace velloran {

std::string SwitchOp::typeName() const { return "Switch"; }

std::vector<Port> SwitchOp::inputs() const {
    return {Port{"a", PortType::Strands, true}, Port{"b", PortType::Strands, true}};
}

// Any index other than 0 means b, including 2 or -1, so the result is always a valid position
// among the two ports.
std::size_t SwitchOp::selected() const { return params().getInt("index", 0) != 0 ? 1 : 0; }

PortValue SwitchOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    const std::size_t input = selected();
    std::shared_ptr<const StrandSet> strands =
        input < inputs.size() ? sharedInput<StrandSet>(inputs[input]) : nullptr;
    // Covers both a list of inputs too short to reach the choice and an empty value in its place.
    if (!strands)
        throw GraphError(std::string("Switch: input ") + (input == 0 ? "a" : "b") +
                         " not connected");
    return strandsValue(std::move(strands));
}

bool SwitchOp::evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                                   IncrementalInput& record, PortValue& output,
                                   StrandChanges& outputChanges) {
    const std::size_t input = selected();
    // Only the chosen input's record counts; changes on the other one do not affect the output.
    if (input >= record.inputChanges.size() || !record.inputChanges[input])
        return false;
    output = evaluate(context, inputs);
    // The output is the chosen input itself, so that input's change record describes it exactly.
    outputChanges = *record.inputChanges[input];
    return true;
}

std::vector<ParamSpec> SwitchOp::paramSpecs() const {
    return {ParamSpec("index", 0LL, "0: pass a, 1: pass b").softRange(0.0, 1.0)};
}

bool SwitchOp::inputActive(std::size_t input) const { return input == selected(); }

// The input not chosen may stay unconnected.
bool SwitchOp::inputRequired(std::size_t input) const { return inputActive(input); }

std::string SwitchOp::role() const { return "utility"; }

void registerSwitchOperator(OperatorRegistry& registry) {
    registry.add(
        "Switch",
        OperatorInfo{
            "utility", "Picks one of several inputs: look variants.", "variant choose pick", {}},
        [] { return std::make_unique<SwitchOp>(); });
}

} // namespace velloran
