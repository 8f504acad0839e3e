/*
 * Holds one constant chosen by the "kind" parameter and hands it out as a uniform value. output
 * derives the port's value kind from the same parameter that evaluate branches on, so the declared
 * type and the value produced change together. A new kind has to be added to the kind mapping, the
 * branches in evaluate and the choices in paramSpecs.
 */
#include "fields/ValueOp.h"

#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"

namespace velloran {

namespace {

// Unknown kinds give the number, so the port says number too.
ValueKind valueKindOfKindText(const std::string& kind) {
    if (kind == "integer")
        return ValueKind::integer;
    if (kind == "bool")
        return ValueKind::boolean;
    // Vectors and colours share one value kind; both are three floats.
    if (kind == "vector" || kind == "color")
        return ValueKind::vec3;
    if (kind == "text")
        return ValueKind::text;
    return ValueKind::number;
}

} // namespace

std::string ValueOp::typeName() const { return "Value"; }

std::vector<Port> ValueOp::inputs() const { return {}; }

// The port is rebuilt from the current parameters on each call, so its value kind can change when
// "kind" is edited. An absent kind reads as empty text and gives number.
Port ValueOp::output() const {
    return Port{"value", PortType::Value, false,
                valueKindOfKindText(params().getString("kind", ""))};
}

PortValue ValueOp::evaluate(EvalContext&, const std::vector<PortValue>&) {
    const std::string kind = params().getString("kind", "");
    // Starting from the number covers "number", an absent kind and an unknown one alike, in
    // agreement with the port's fallback. For "integer" with 7 stored, the number is read first
    // and then replaced by 7.
    ParamValue value = params().getNumber("number", 0.0);
    const Vec3f zero{0.0f, 0.0f, 0.0f};
    if (kind == "integer")
        value = params().getInt("integer", 0);
    else if (kind == "bool")
        value = params().getBool("on", false);
    else if (kind == "vector")
        value = params().getVec3("vector", zero);
    else if (kind == "color")
        value = params().getVec3("color", zero);
    else if (kind == "text")
        value = params().getString("text", "");
    return std::make_shared<const UniformValue>(UniformValue{std::move(value), false});
}

std::vector<ParamSpec> ValueOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    // The names given to showWhen must match the choices of "kind" exactly, since they tie each
    // value parameter to the kind that uses it.
    return {
        withChoices(ParamSpec("kind", std::string("number"),
                              "What it gives: a number, an integer, a switch (bool), a vector, a "
                              "color or text (text also feeds a param's choices: one of them, by "
                              "name)"),
                    {"number", "integer", "bool", "vector", "color", "text"}),
        ParamSpec("number", 0.0, "The number").softRange(0.0, 1.0).showWhen("kind", {"number"}),
        ParamSpec("integer", 0LL, "The whole number")
            .softRange(0.0, 10.0)
            .showWhen("kind", {"integer"}),
        ParamSpec("on", false, "The switch").showWhen("kind", {"bool"}),
        ParamSpec("vector", Vec3f{0.0f, 1.0f, 0.0f}, "The vector").showWhen("kind", {"vector"}),
        withUnit(ParamSpec("color", Vec3f{0.5f, 0.5f, 0.5f}, "The color (linear RGB)")
                     .showWhen("kind", {"color"}),
                 "color"),
        ParamSpec("text", std::string(), "The text: a name, or one of a param's choices")
            .showWhen("kind", {"text"}),
    };
}

std::string ValueOp::role() const { return "utility"; }

void registerValueOperator(OperatorRegistry& registry) {
    // The name repeats typeName(), so the two must change together. The factory makes a new
    // operator on each call.
    registry.add("Value",
                 OperatorInfo{"utility",
                              "One value for a whole node: a number, integer, switch, vector, "
                              "color or text that drives any exposed param.",
                              "number constant parameter",
                              {}},
                 [] { return std::make_unique<ValueOp>(); });
}

} // namespace velloran
