/*
 * Turns strands by an angle toward a chosen target, one strand at a time. run reads the parameters
 * once into a BendSettings, then hands deformStrands a callback that applies bendStrand to a
 * single strand index; the skip and strand-local flags, the incremental record and both outputs go
 * along with it. paramSpecs declares the parameters under the names that run reads, so the two
 * have to change together.
 */
#include "operators/BendOp.h"

#include "fields/VectorField.h"
#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "operators/deform/bendStrand.h"
#include "operators/deform/deformStrands.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

namespace velloran {

namespace {

// Any name other than the two tested, the empty string included, gives tangent, so a new choice in
// paramSpecs also needs a branch here.
BendTarget bendTargetNamed(const std::string& along) {
    if (along == "normal")
        return BendTarget::normal;
    if (along == "direction")
        return BendTarget::direction;
    return BendTarget::tangent;
}

} // namespace

std::string BendOp::typeName() const { return "Bend"; }

// The single port is index 0, the index run passes to requireStrands.
std::vector<Port> BendOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port BendOp::output() const { return Port{"out", PortType::Curves}; }

bool BendOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                 const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Bend");
    const ScalpMesh* scalp = context.scalp();
    ScalarField angle(params(), "angle", scalp, nullptr);
    angle.validate(*input);
    VectorField direction(params(), "direction", scalp);
    direction.validate(*input);
    const BendSettings bend{
        .angle = angle,
        .direction = direction,
        .input = *input,
        .scalp = scalp,
        .target = bendTargetNamed(params().getString("along", "")),
        .start = static_cast<float>(params().getNumber("start", 0.0)),
        .end = static_cast<float>(params().getNumber("end", 0.0)),
        .randomness = static_cast<float>(params().getNumber("randomness", 0.0)),
        .seed = static_cast<uint64_t>(params().getInt("seed", 0)),
    };
    // Only a constant angle of exactly 0 skips the work. A mapped angle can differ from strand to
    // strand, and the test is for equality because negative angles bend too: a constant -30 still
    // runs.
    const bool skip = !angle.mapped && angle.maxValue() == 0.0f;
    // One field that is not strand-local is enough to make the whole bend not strand-local. The
    // direction counts even when along is normal.
    const bool strandLocal = angle.isStrandLocal() && direction.isStrandLocal();
    return deformStrands(input, skip, strandLocal, record, output, outputChanges,
                         [&](StrandSet& strands, uint64_t s) { bendStrand(bend, strands, s); });
}

std::vector<ParamSpec> BendOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    using detail::withVectorExpression;
    // By these descriptions, an angle of 90 with start 0.2 and end 0.6 has turned a strand 45
    // degrees at 0.4, halfway between them, unless it reaches the direction first. The direction
    // is shown for tangent as well, since tangent falls back to it on a scalp without UVs.
    return {
        withUnit(ParamSpec("angle", 30.0,
                           "Degrees the strands bend between start and end (mappable), never past "
                           "the direction; positive toward it (with the normal: away from the "
                           "scalp), negative away from it (down onto the scalp); 180 with start "
                           "and end 0 points them along it")
                     .softRange(-180.0, 180.0),
                 "angle"),
        withUnit(ParamSpec("start", 0.0, "Where the bend starts along the length, 0 root to 1 tip")
                     .range(0.0, 1.0),
                 "fraction"),
        withUnit(ParamSpec("end", 1.0,
                           "Where it ends: the strand turns evenly between start and end and "
                           "holds its shape past it")
                     .range(0.0, 1.0),
                 "fraction"),
        withChoices(ParamSpec("along", std::string("normal"),
                              "normal: the scalp's normal at the root (never below the scalp's "
                              "tangent plane); tangent: the scalp's U direction (its UVs; without "
                              "them the direction below); direction: the direction below, laid "
                              "onto the scalp at the root (as a comb lays hair)"),
                    {"normal", "tangent", "direction"}),
        withVectorExpression(
            ParamSpec("direction", Vec3f{1.0f, 0.0f, 0.0f},
                      "The way strands bend (world space; or an expression giving a vector per "
                      "strand)")
                .worldDirection()
                .showWhen("along", {"tangent", "direction"})),
        withUnit(ParamSpec("randomness", 0.0,
                           "Each strand's angle scaled down by up to this share, at random")
                     .range(0.0, 1.0),
                 "fraction"),
        ParamSpec("seed", 0LL, "Random seed").notAnimatable().advanced(),
    };
}

// run asks the context for the scalp whatever the target, so this list does not depend on the
// parameters.
std::vector<std::string> BendOp::graphInputsRead() const { return {"scalp"}; }

std::string BendOp::role() const { return "shape"; }

void registerBendOperator(OperatorRegistry& registry) {
    // The same string as typeName returns.
    registry.add("Bend",
                 OperatorInfo{"deform",
                              "Bends strands toward or away from the scalp, or combs them toward a "
                              "direction, between a start and an end; start and end 0 stand them "
                              "up at the root.",
                              "comb curve lift lay",
                              {}},
                 [] { return std::make_unique<BendOp>(); });
}

} // namespace velloran
