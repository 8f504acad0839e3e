/*
 * Moves the points of each strand by a distance scaled along its length, either along the scalp's
 * normal or along a direction. The run method resolves what is common to all strands once, namely
 * the fields, the profile table and the normalized constant direction, and then lets deformStrands
 * call displaceStrand for single strands. The incremental record and change list go through the
 * same call, so one path serves both kinds of evaluation.
 */
#include "operators/DisplaceOp.h"

#include "fields/VectorField.h"
#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "operators/ProfileTable.h"
#include "operators/deform/deformStrands.h"
#include "operators/deform/displaceStrand.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

namespace velloran {

namespace {

// Pairs of position and value: nothing at the root, the full distance from a fifth of the length
// to the tip. With a distance of 0.1 the root moves 0 and the tip 0.1. The 0 at the root is what
// holds the strand in place there.
Ramp defaultProfile() {
    Ramp ramp;
    ramp.keys = {{0.0f, 0.0f}, {0.2f, 1.0f}, {1.0f, 1.0f}};
    return ramp;
}

} // namespace

std::string DisplaceOp::typeName() const { return "Displace"; }

std::vector<Port> DisplaceOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port DisplaceOp::output() const { return Port{"out", PortType::Curves}; }

bool DisplaceOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                     const IncrementalInput* record, PortValue& output,
                     StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Displace");
    const ScalpMesh* scalp = context.scalp();
    ScalarField distance(params(), "distance", scalp, nullptr);
    distance.validate(*input);
    const Ramp profile = params().getRamp("profile", Ramp(1.0f));
    VectorField direction(params(), "direction", scalp);
    direction.validate(*input);
    const float directionLength = length(direction.constant);
    // Built once from the ramp and the input, then shared by the calls for all strands, so it must
    // outlive deformStrands.
    const ProfileTable profileTable(profile, *input);
    // The constant direction is normalized here so that its length does not scale the distance:
    // (0, 2, 0) becomes (0, 1, 0). A length of 1e-6 or less gives the zero vector instead of a
    // division by almost nothing.
    const DisplaceSettings displace{
        .distance = distance,
        .direction = direction,
        .profile = profileTable,
        .input = *input,
        .scalp = scalp,
        .perPoint = distance.perPoint(),
        .useNormal = params().getString("along", "") != "direction",
        .constantDirection =
            directionLength > 1e-6f ? direction.constant / directionLength : Vec3f{},
    };
    // The direction field counts here whatever along says, so an expression that is not strand
    // local has its effect in normal mode too.
    const bool strandLocal = distance.isStrandLocal() && direction.isStrandLocal();
    // The false is the skip flag, so no setting is singled out as a shortcut, a distance of 0
    // included.
    return deformStrands(
        input, false, strandLocal, record, output, outputChanges,
        [&](StrandSet& strands, uint64_t s) { displaceStrand(displace, strands, s); });
}

std::vector<ParamSpec> DisplaceOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    using detail::withVectorExpression;
    // The direction param can hold an expression, which is why run reads it as a VectorField and
    // not as a plain vector.
    return {
        withUnit(ParamSpec("distance", 0.1,
                           "How far each point moves, scene units (mappable, per point; "
                           "negative: the other way)")
                     .softRange(-1.0, 1.0),
                 "length"),
        ParamSpec("profile", defaultProfile(), "Distance along the length, root to tip"),
        withChoices(ParamSpec("along", std::string("normal"),
                              "normal: along the scalp's normal at the root; direction: along "
                              "`direction`"),
                    {"normal", "direction"}),
        withVectorExpression(ParamSpec("direction", Vec3f{0.0f, 1.0f, 0.0f},
                                       "The way strands move (world space; unrooted strands "
                                       "too; or an expression giving a vector per strand)")
                                 .worldDirection()),
    };
}

std::vector<std::string> DisplaceOp::graphInputsRead() const { return {"scalp"}; }

std::string DisplaceOp::role() const { return "shape"; }

void registerDisplaceOperator(OperatorRegistry& registry) {
    registry.add("Displace",
                 OperatorInfo{"deform",
                              "Moves strands along the scalp's normal (or a direction): volume "
                              "off the scalp.",
                              "volume push offset normal",
                              {}},
                 [] { return std::make_unique<DisplaceOp>(); });
}

} // namespace velloran
