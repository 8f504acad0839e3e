/*
 * Bends strands under their weight by handing gravityStrand to deformStrands, which applies it to
 * strands by index and takes care of partial runs. The run gathers strength, direction, stiffness
 * and an optional painted direction into one settings object that the strands share. The painted
 * colour set is looked up by name on the scalp, so contextHash adds its content to what the node
 * depends on.
 */
#include "operators/GravityOp.h"

#include "fields/VectorField.h"
#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "mesh/ScalpMesh.h"
#include "operators/deform/deformStrands.h"
#include "operators/deform/gravityStrand.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

namespace velloran {

namespace {

// Keys are pairs of position and value, root to tip. The profile multiplies the stiffness
// parameter: with a stiffness of 0.6, the root gets 0.6 and the strand from a quarter of its
// length on gets 0.3.
Ramp defaultStiffnessProfile() {
    Ramp ramp;
    ramp.keys = {{0.0f, 1.0f}, {0.25f, 0.5f}, {1.0f, 0.5f}};
    return ramp;
}

} // namespace

std::string GravityOp::typeName() const { return "Gravity"; }

// Input and output are both of the Curves type, so the node isn't tied to strands alone.
std::vector<Port> GravityOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port GravityOp::output() const { return Port{"out", PortType::Curves}; }

bool GravityOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                    const IncrementalInput* record, PortValue& output,
                    StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Gravity");
    const ScalpMesh* scalp = context.scalp();
    // Both fields are validated against the input first, so a bad mapping or expression is met
    // before any strand is bent.
    ScalarField strength(params(), "strength", scalp, nullptr);
    strength.validate(*input);
    VectorField direction(params(), "direction", scalp);
    direction.validate(*input);
    // The name and the profile are kept in locals declared before the settings, so they outlive
    // the deformStrands call that uses them.
    const std::string colorSet = params().getString("directionColorSet", "");
    const Ramp stiffnessProfile = params().getRamp("stiffnessProfile", Ramp(1.0f));
    // The painted direction is used only when a name is given, a scalp exists and the scalp has
    // that set. The order matters, as the scalp pointer is tested before it is followed. An
    // unknown name turns the flag off without an error.
    const GravitySettings gravity{
        .strength = strength,
        .direction = direction,
        .input = *input,
        .scalp = scalp,
        .colorSet = colorSet,
        .useColorSet = !colorSet.empty() && scalp && scalp->hasColorSet(colorSet),
        .stiffness = static_cast<float>(params().getNumber("stiffness", 0.0)),
        .stiffnessProfile = stiffnessProfile,
    };
    // Both must be strand-local, because a strand's bend depends on its strength and its direction
    // alike. The painted direction is not part of the test: it is one colour per root.
    const bool strandLocal = strength.isStrandLocal() && direction.isStrandLocal();
    // The callback edits the set it is given, while the settings go on referring to the original
    // input.
    return deformStrands(
        input, false, strandLocal, record, output, outputChanges,
        [&](StrandSet& strands, uint64_t s) { gravityStrand(gravity, strands, s); });
}

std::vector<ParamSpec> GravityOp::paramSpecs() const {
    using detail::withUnit;
    using detail::withVectorExpression;
    // For directionColorSet, a painted RGB of (0.5, 0, 0.5) means (0, -1, 0), straight down, the
    // same as the default direction.
    return {
        ParamSpec("strength", 1.0,
                  "How far strands bend under their weight (mappable): 0 none, 1 hanging, more "
                  "heavier")
            .softRange(0.0, 2.0),
        withVectorExpression(ParamSpec("direction", Vec3f{0.0f, -1.0f, 0.0f},
                                       "Gravity's direction (world space; or an expression "
                                       "giving a vector per strand)")
                                 .worldDirection()),
        ParamSpec("directionColorSet", std::string(),
                  "Scalp color set holding a painted direction per root (RGB 0-1 = XYZ -1..1; "
                  "empty: none)"),
        withUnit(ParamSpec("stiffness", 1.0,
                           "Bend stiffness: how much strands resist bending, 0-1, times "
                           "stiffnessProfile (1 there: not at all)")
                     .range(0.0, 1.0),
                 "fraction"),
        ParamSpec("stiffnessProfile", defaultStiffnessProfile(),
                  "Stiffness along the length, root to tip (1 at the root: strands leave the "
                  "scalp in their own direction)"),
    };
}

std::vector<std::string> GravityOp::graphInputsRead() const { return {"scalp"}; }

// The parameter holds just the name of the set, which stays the same when its colours are
// repainted, so the content is hashed here. Without a name or without a scalp there is no paint to
// follow and the result is a constant 0.
uint64_t GravityOp::contextHash(const EvalContext& context) const {
    const std::string colorSet = params().getString("directionColorSet", "");
    const ScalpMesh* scalp = context.scalp();
    return !colorSet.empty() && scalp ? scalp->colorSetHash(colorSet) : 0;
}

// The role differs from the catalogue category "deform" given at registration.
std::string GravityOp::role() const { return "shape"; }

void registerGravityOperator(OperatorRegistry& registry) {
    registry.add("Gravity",
                 OperatorInfo{"deform",
                              "Bends strands from the root under their weight; stiff at the root "
                              "(a Collide after it keeps them off the scalp).",
                              "weight droop sag fall",
                              {}},
                 [] { return std::make_unique<GravityOp>(); });
}

} // namespace velloran
