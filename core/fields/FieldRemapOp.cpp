/*
 * Wraps an incoming field in a RemapFieldValue that carries an input range, a curve and an output
 * range. evaluate computes no field values: it reads the five parameters, demands the input field
 * and hands them all over.
 */
#include "fields/FieldRemapOp.h"

#include "fields/RemapFieldValue.h"
#include "fields/detail/identityRamp.h"
#include "fields/requireFieldInput.h"
#include "graph/OperatorRegistry.h"

namespace velloran {

std::string FieldRemapOp::typeName() const { return "FieldRemap"; }

std::vector<Port> FieldRemapOp::inputs() const { return {Port{"in", PortType::Field}}; }

Port FieldRemapOp::output() const { return Port{"field", PortType::Field}; }

PortValue FieldRemapOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    const auto outMax = static_cast<float>(params().getNumber("outMax", 1.0));
    const auto outMin = static_cast<float>(params().getNumber("outMin", 0.0));
    Ramp curve = params().getRamp("curve", Ramp(1.0f));
    const auto inMax = static_cast<float>(params().getNumber("inMax", 1.0));
    const auto inMin = static_cast<float>(params().getNumber("inMin", 0.0));
    // Throws when "in" carries no field, so the wrapper is not built without a source.
    std::shared_ptr<const FieldValue> in = requireFieldInput(inputs, 0, "FieldRemap", "in");
    return std::shared_ptr<const FieldValue>(std::make_shared<const RemapFieldValue>(
        std::move(in), inMin, inMax, std::move(curve), outMin, outMax));
}

std::vector<ParamSpec> FieldRemapOp::paramSpecs() const {
    // With a straight 0 to 1 curve, inMin 0.2, inMax 0.6, outMin 0 and outMax 10, an input of 0.3
    // sits (0.3 - 0.2) / 0.4 = 0.25 along the curve and comes out as 2.5. With inMin 1 and inMax
    // 0, the same input reads the curve at 0.7.
    return {
        ParamSpec("inMin", 0.0,
                  "Input value mapped to the curve's start (above inMax: the input flipped)")
            .softRange(0.0, 1.0),
        ParamSpec("inMax", 1.0, "Input value mapped to the curve's end").softRange(0.0, 1.0),
        ParamSpec("curve", detail::identityRamp(), "Response curve, 0 to 1"),
        ParamSpec("outMin", 0.0, "Output where the curve is 0").softRange(0.0, 1.0),
        ParamSpec("outMax", 1.0, "Output where the curve is 1").softRange(0.0, 1.0),
    };
}

std::string FieldRemapOp::role() const { return "field"; }

void registerFieldRemapOperator(OperatorRegistry& registry) {
    registry.add("FieldRemap",
                 OperatorInfo{"field", "Reshapes a field through a curve.", "remap curve ramp", {}},
                 [] { return std::make_unique<FieldRemapOp>(); });
}

} // namespace velloran
