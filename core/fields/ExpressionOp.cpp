/*
 * Turns a formula into either a field or a single number, as the "output" parameter decides. Both
 * paths start alike: the node's variables are parsed, then overwritten from the control fields the
 * host supplies. In value mode the formula is compiled and run here once; in field mode it is
 * packed into a map reference and handed to a MapFieldValue with the scalp. givesValue picks the
 * port type, the evaluation path and the graph inputs, so the three stay in step.
 */
#include "fields/ExpressionOp.h"

#include "expression/BuiltinFunction.h"
#include "expression/Expression.h"
#include "expression/ExpressionError.h"
#include "expression/parseControlSpec.h"
#include "fields/MapFieldValue.h"
#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <array>
#include <optional>

namespace velloran {

namespace {

// Rethrows the parser's ExpressionError as a GraphError with the operator's name in front, so bad
// variables surface as the error type evaluate promises.
std::vector<ExpressionVariable> readVariables(const std::string& text) {
    try {
        return parseExpressionVariables(text);
    } catch (const ExpressionError& error) {
        throw GraphError(std::string("Expression: ") + error.what());
    }
}

// Keyable variables take the control's value where its input holds a field. True when any
// variable is keyable, present or not, since the host may key it on another frame.
bool applyControls(const EvalContext& context, const std::string& text,
                   std::vector<ExpressionVariable>& variables) {
    // An empty parameter is read as an empty JSON object, which declares no controls.
    const std::vector<ControlBinding> bindings = parseControlSpec(text.empty() ? "{}" : text);
    for (const ControlBinding& binding : bindings) {
        const auto field = sharedInput<FieldValue>(context.input("control:" + binding.control));
        // Without a field the variable keeps the number written in its JSON, such as the 0.5 of
        // {"value": 0.5, "control": "name"}.
        if (!field)
            continue;
        // Matching is by variable name, not by position. A variable holds one number for the whole
        // node, so the field is reduced to what maxValue reports and its variation over the
        // strands is lost.
        for (ExpressionVariable& variable : variables)
            if (variable.name == binding.variable)
                variable.value = field->maxValue();
    }
    return !bindings.empty();
}

// Whether the code reads anything but frame, time and the node's variables: per-strand and
// per-point variables, channels, and the functions rand, map and cmap.
bool readsPerStrand(const Expression& expression) {
    // Ids are looked up by name, so the scan compares them with the operands the compiled code
    // carries.
    const int frame = variableIndex("frame");
    const int time = variableIndex("time");
    // "rand" has two ids, one of them for its range form. Both must be listed, or a formula using
    // the other form would pass as strand-free.
    const std::array<int, 4> perStrandFunctions = {builtinId("rand"), builtinId("rand range"),
                                                   builtinId("map"), builtinId("cmap")};
    // The scan covers the compiled instructions, whether or not running the formula would reach
    // them.
    return std::any_of(
        expression.code().begin(), expression.code().end(), [&](const Instruction& instruction) {
            const int operand = instruction.arg;
            switch (instruction.op) {
            // Frame and time are the same for the whole groom, so they are the two variables let
            // through.
            case Opcode::PushVariable:
                return operand != frame && operand != time;
            case Opcode::PushChannel:
                return true;
            // Both call forms carry the function's id in the operand, so one test serves them.
            case Opcode::Call:
            case Opcode::CallEach:
                return std::find(perStrandFunctions.begin(), perStrandFunctions.end(), operand) !=
                       perStrandFunctions.end();
            // Opcodes not named above count as strand-free. A new opcode that reads strand or
            // point data needs a case of its own here.
            default:
                return false;
            }
        });
}

// The formula once, at a root on no triangle; compiled under the pass's environment, so it
// sees the frame and time being evaluated.
PortValue evaluateValue(const std::string& text, const std::vector<ExpressionVariable>& variables,
                        float min, float max, bool keyable) {
    // Optional, because the expression is built inside the try block and used after it.
    std::optional<Expression> expression;
    try {
        expression.emplace(text, variables, ExpressionKind::Number);
    } catch (const ExpressionError& error) {
        throw GraphError(std::string("Expression: ") + error.what());
    }
    // This has to come before evalRoot: the root given there is a placeholder, so a formula that
    // reads strand data would yield a number without meaning.
    if (readsPerStrand(*expression))
        throw GraphError("Expression: set to give one value, it reads only frame, time and its "
                         "own variables (no strand, point, channel, map or rand: those are per "
                         "strand; set it to give a field)");
    const float v = expression->evalRoot(StrandRoot{-1, 0.0f, 0.0f}, nullptr);
    // Linear and unclamped: with min 2 and max 6, a formula value of 0.5 gives 2 + 4 x 0.5 = 4,
    // and 1.5 gives 8. The sum is done in double, so it is not rounded to float on the way.
    const double number =
        static_cast<double>(min) + (static_cast<double>(max) - min) * static_cast<double>(v);
    // The flag marks a number that may differ on another frame, either because the formula reads
    // time or because a control is bound.
    return std::make_shared<const UniformValue>(
        UniformValue{number, expression->readsTime() || keyable});
}

} // namespace

std::string ExpressionOp::typeName() const { return "Expression"; }

std::vector<Port> ExpressionOp::inputs() const { return {}; }

bool ExpressionOp::givesValue() const { return params().getString("output", "") == "value"; }

Port ExpressionOp::output() const {
    if (givesValue())
        return Port{"value", PortType::Value, false, ValueKind::number};
    return Port{"field", PortType::Field};
}

PortValue ExpressionOp::evaluate(EvalContext& context, const std::vector<PortValue>&) {
    const std::string text = params().getString("expression", "");
    // Checked before the variables are parsed, so an empty formula is the error reported even when
    // the variables are bad too.
    if (text.empty())
        throw GraphError("Expression: the expression is empty");
    const auto min = static_cast<float>(params().getNumber("min", 0.0));
    const auto max = static_cast<float>(params().getNumber("max", 0.0));
    const std::string variablesText = params().getString("variables", "");
    // Must run before applyControls, which only changes variables already in the list and adds
    // none.
    std::vector<ExpressionVariable> variables = readVariables(variablesText);
    const bool keyable = applyControls(context, variablesText, variables);
    if (givesValue())
        return evaluateValue(text, variables, min, max, keyable);

    // Field mode does not evaluate the formula here. The range travels inside the map reference,
    // so the scaling that evaluateValue does by hand is left to the field.
    MapRef map;
    map.kind = MapSource::expression;
    map.source = text;
    map.component = 0;
    map.min = min;
    map.max = max;
    // The values go in with the controls already applied, so the field holds the numbers of this
    // evaluation.
    for (const ExpressionVariable& variable : variables)
        map.entries.emplace_back(variable.name, variable.value);
    ParamSet mapParams;
    mapParams.set("map", std::move(map));
    // No guides are passed. The pointer is converted to the FieldValue base first, the type that
    // sharedInput<FieldValue> asks for on the receiving side.
    return std::shared_ptr<const FieldValue>(std::make_shared<const MapFieldValue>(
        mapParams, sharedInput<ScalpMesh>(context.input("scalp")), nullptr));
}

std::vector<ParamSpec> ExpressionOp::paramSpecs() const {
    using detail::withChoices;
    // "output" is read by output() and graphInputsRead(), which have no evaluation context, so
    // they can only go by the stored parameter.
    return {
        withChoices(ParamSpec("output", std::string("field"),
                              "field: a value per strand (and per point) for a mappable param; "
                              "value: one number for the whole node, of the frame, the time and "
                              "the node's own variables, for any param (a count, a seed, a "
                              "switch...)")
                        .noPort(),
                    {"field", "value"}),
        ParamSpec(
            "expression", std::string("$length / $longest"),
            "Per strand: length, longest, reach, straightness, lift, tipx/y/z, u, v, x, y, z, nx, "
            "ny, nz, rand, index, any strand channel (e.g. clumpId, guideInfluence); per point: t "
            "(root 0 to tip 1 by arc length), pt (by point index), px/py/pz, pointIndex, any "
            "point channel; frame, time; vectors [x, y, z], P, N, tip, pointP, .x .y .z; + - * / "
            "^, comparisons, c ? a : b; sin cos abs sqrt min max clamp mix smoothstep fit remap "
            "step, dot cross length normalize rotate, noise fbm turbulence voronoi cellnoise "
            "vnoise, curve spline, pick choose cycle, map(\"name\") ..."),
        ParamSpec("min", 0.0,
                  "Output where the expression is 0: what its 0 becomes (an output range, not a "
                  "limit)")
            .softRange(0.0, 1.0),
        ParamSpec("max", 1.0,
                  "Output where the expression is 1: what its 1 becomes (in between: linear, and "
                  "beyond it too; an output range, not a limit)")
            .softRange(0.0, 1.0),
        ParamSpec("variables", std::string("{}"),
                  "The node's own variables as JSON, numbers and vectors: {\"amount\": 0.5, "
                  "\"center\": [0, 1, 0]}, read as $amount and $center.x (.y, .z); a keyable "
                  "number is {\"value\": 0.5, \"control\": \"name\"}, set by the host's control "
                  "of that name (ctl_name on the groom in Maya); a number measuring something "
                  "says so, {\"value\": 2, \"unit\": \"length\"} (length, width, density, "
                  "perLength), so presets fit it to the scalp"),
    };
}

std::vector<std::string> ExpressionOp::graphInputsRead() const {
    std::vector<std::string> names;
    // Value mode leaves the scalp out, as evaluateValue does not use it.
    if (!givesValue())
        names.emplace_back("scalp");
    // Parses the same text as applyControls, so each control looked up there is announced here. A
    // variable bound to the control "lift" adds "control:lift". Names are not deduplicated here:
    // bindings that share a control repeat it.
    const std::string text = params().getString("variables", "");
    for (const ControlBinding& binding : parseControlSpec(text.empty() ? "{}" : text))
        names.push_back("control:" + binding.control);
    return names;
}

std::string ExpressionOp::role() const { return "field"; }

void registerExpressionOperator(OperatorRegistry& registry) {
    registry.add("Expression",
                 OperatorInfo{"field",
                              "A value per strand from a formula, feeding any param (or one "
                              "value, of the frame and its variables).",
                              "formula code script",
                              {}},
                 [] { return std::make_unique<ExpressionOp>(); });
}

} // namespace velloran
