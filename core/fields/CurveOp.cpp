/*
 * Shapes a ramp parameter into one new ramp for the output port. evaluate takes no ports and reads
 * nothing from the context, so the result depends on the node's parameters alone. shapeCurve does
 * the work, while paramSpecs declares the choices and slider ranges the settings come from.
 */
#include "fields/CurveOp.h"

#include "fields/detail/identityRamp.h"
#include "fields/shapeCurve.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"

namespace velloran {

namespace {

// The match is exact, case included. Text that is neither "ease" nor "linear" gives smooth, so
// "Linear" runs smooth and raises no error.
ShapeCurveInterpolation interpolationOf(const std::string& text) {
    if (text == "ease")
        return ShapeCurveInterpolation::ease;
    if (text == "linear")
        return ShapeCurveInterpolation::linear;
    return ShapeCurveInterpolation::smooth;
}

} // namespace

std::string CurveOp::typeName() const { return "Curve"; }

std::vector<Port> CurveOp::inputs() const { return {}; }

Port CurveOp::output() const { return Port{"curve", PortType::Curve}; }

PortValue CurveOp::evaluate(EvalContext&, const std::vector<PortValue>&) {
    const Ramp curve = params().getRamp("curve", Ramp(1.0f));
    const ShapeCurveInterpolation interpolation =
        interpolationOf(params().getString("interpolation", ""));
    const bool flip = params().getBool("flip", false);
    const auto min = static_cast<float>(params().getNumber("min", 0.0));
    const auto max = static_cast<float>(params().getNumber("max", 0.0));
    // The result is a new immutable ramp held by a shared pointer, so its receivers can share it
    // and the parameter stays untouched. With min 0.2 and max 0.8, a curve value of 0.25 becomes
    // 0.2 + 0.6 x 0.25 = 0.35.
    return std::make_shared<const Ramp>(shapeCurve(curve, interpolation, flip, min, max));
}

std::vector<ParamSpec> CurveOp::paramSpecs() const {
    using detail::withChoices;
    return {
        ParamSpec("curve", detail::identityRamp(),
                  "The curve, 0 to 1 along its input (root to tip for profiles)"),
        withChoices(ParamSpec("interpolation", std::string("smooth"),
                              "How the curve runs between its keys: smooth, one smooth curve "
                              "through them; ease, easing in and out of every key (flat at each "
                              "key); linear, straight lines"),
                    {"smooth", "ease", "linear"}),
        ParamSpec("flip", false, "Run the curve backwards (tip to root)"),
        ParamSpec("min", 0.0, "Output where the curve is 0: output = min + (max - min) x curve")
            .softRange(-1.0, 1.0),
        ParamSpec("max", 1.0, "Output where the curve is 1").softRange(-1.0, 2.0),
    };
}

std::string CurveOp::role() const { return "field"; }

void registerCurveOperator(OperatorRegistry& registry) {
    registry.add("Curve",
                 OperatorInfo{"field", "A ramp shared by several params.", "ramp shared", {}},
                 [] { return std::make_unique<CurveOp>(); });
}

} // namespace velloran
