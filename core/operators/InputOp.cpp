/*
 * Implements the node that stands for a compound's input inside its inner graph. The prefixed name
 * it builds serves both to fetch the value and to declare what the node reads, so the two cannot
 * disagree.
 */
#include "operators/InputOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"

#include <string_view>

namespace velloran {

namespace {

// One constant for both building and recognizing the names, so a change here reaches both. An
// outside input whose name began with it would be taken for a compound's.
constexpr std::string_view kCompoundInputPrefix = "__input:";

// With "strands" as the name this gives "__input:strands"; an empty name gives the bare prefix.
std::string publishedName(const Operator& op) {
    return compoundInputName(op.params().getString("name", ""));
}

} // namespace

std::string compoundInputName(const std::string& name) {
    return std::string(kCompoundInputPrefix) + name;
}

bool isCompoundInputName(const std::string& name) { return name.starts_with(kCompoundInputPrefix); }

std::string InputOp::typeName() const { return "Input"; }

std::vector<Port> InputOp::inputs() const { return {}; }

Port InputOp::output() const {
    // Set before the try because the empty handler relies on it when the type text is not a known
    // one.
    PortType type = PortType::Strands;
    try {
        type = portTypeFromName(params().getString("type", ""));
    } catch (const GraphError&) {
    }
    return Port{"out", type};
}

PortValue InputOp::evaluate(EvalContext& context, const std::vector<PortValue>&) {
    return context.input(publishedName(*this));
}

std::vector<ParamSpec> InputOp::paramSpecs() const {
    return {
        ParamSpec("name", std::string("strands"),
                  "Compound input this node stands for; \"iteration\" with type Field: the "
                  "repeat pass index"),
        detail::withChoices(ParamSpec("type", std::string("Strands"),
                                      "Port type: Strands, Guides, Curves, Mesh, Field, Curve or "
                                      "Value (one value of any kind)"),
                            {"Strands", "Guides", "Curves", "Mesh", "Field", "Curve", "Value"}),
    };
}

std::vector<std::string> InputOp::graphInputsRead() const { return {publishedName(*this)}; }

std::string InputOp::role() const { return "source"; }

void registerInputOperator(OperatorRegistry& registry) {
    registry.add(
        "Input",
        OperatorInfo{
            "source", "An input of the compound this node lives in.", "compound input", {}, true},
        [] { return std::make_unique<InputOp>(); });
}

} // namespace velloran
