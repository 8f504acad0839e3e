/*
 * Supplies a field from a control the host publishes, with a constant to fall back on. The
 * operator has no input ports: its data comes through the evaluation context, under the one name
 * that graphInputsRead builds. evaluate looks up that same name, so what is announced and what is
 * read agree.
 */
#include "fields/ControlOp.h"

#include "graph/EvalContext.h"
#include "graph/FieldValue.h"
#include "graph/OperatorRegistry.h"

namespace velloran {

std::string ControlOp::typeName() const { return "Control"; }

std::vector<Port> ControlOp::inputs() const { return {}; }

Port ControlOp::output() const { return Port{"field", PortType::Field}; }

PortValue ControlOp::evaluate(EvalContext& context, const std::vector<PortValue>&) {
    // front() is valid because graphInputsRead returns exactly one name. With "name" set to "tilt"
    // the lookup is for "control:tilt"; when that input yields no field, the constant below is
    // used.
    if (std::shared_ptr<const FieldValue> field =
            sharedInput<FieldValue>(context.input(graphInputsRead().front())))
        return field;
    return constantField(static_cast<float>(params().getNumber("default", 0.0)));
}

std::vector<ParamSpec> ControlOp::paramSpecs() const {
    // evaluate reads neither "min" nor "max", so a default of 3 with a max of 1 still gives a
    // constant field of 3.
    return {
        ParamSpec("name", std::string("control"),
                  "The attribute's name on the groom (letters, digits, _)"),
        ParamSpec("default", 0.0, "Value until the attribute is set").softRange(0.0, 1.0),
        ParamSpec("min", 0.0,
                  "The low end of the attribute's slider in hosts (only the slider's range: "
                  "values past it are not clamped)")
            .softRange(0.0, 1.0),
        ParamSpec("max", 1.0,
                  "The high end of the attribute's slider in hosts (only the slider's range: "
                  "values past it are not clamped)")
            .softRange(0.0, 1.0),
    };
}

std::vector<std::string> ControlOp::graphInputsRead() const {
    return {"control:" + params().getString("name", "")};
}

std::string ControlOp::role() const { return "field"; }

void registerControlOperator(OperatorRegistry& registry) {
    registry.add("Control",
                 OperatorInfo{"field",
                              "A keyable slider on the groom (channel box) driving a param.",
                              "slider channel box key",
                              {}},
                 [] { return std::make_unique<ControlOp>(); });
}

} // namespace velloran
