/*
 * Turns strands towards a direction given by inclination, roll and strength. The run method
 * gathers the params into one AimSettings and hands deformStrands a callback that aims a single
 * strand, so that the choice of strands and the building of the output are left to deformStrands.
 * Full and incremental evaluation share this one path: the record and the change list are passed
 * straight through. The three mappable params are scalar fields, each validated against the input
 * before any strand is turned.
 */
#include "operators/DirectionOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "operators/deform/aimStrand.h"
#include "operators/deform/deformStrands.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

namespace velloran {

std::string DirectionOp::typeName() const { return "Direction"; }

std::vector<Port> DirectionOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port DirectionOp::output() const { return Port{"out", PortType::Curves}; }

bool DirectionOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                      const IncrementalInput* record, PortValue& output,
                      StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Direction");
    const ScalpMesh* scalp = context.scalp();
    ScalarField inclination(params(), "inclination", scalp, nullptr);
    inclination.validate(*input);
    ScalarField roll(params(), "roll", scalp, nullptr);
    roll.validate(*input);
    ScalarField strength(params(), "strength", scalp, nullptr);
    strength.validate(*input);
    // Designated initializers have to follow the order in which AimSettings declares its members.
    // Any text for along other than exactly "tangent" leaves useUv false. The input goes in beside
    // the settings, so aimStrand can consult it apart from the set it is writing.
    const AimSettings aim{
        .inclination = inclination,
        .roll = roll,
        .strength = strength,
        .input = *input,
        .scalp = scalp,
        .useUv = params().getString("along", "") == "tangent",
        .direction = params().getVec3("direction", Vec3f{}),
        .inclinationRandom = static_cast<float>(params().getNumber("inclinationRandom", 0.0)),
        .rollRandom = static_cast<float>(params().getNumber("rollRandom", 0.0)),
        .seed = static_cast<uint64_t>(params().getInt("seed", 0)),
    };
    // A uniform strength of 0 or less turns nothing. Written as a negated comparison so that NaN
    // skips as well: 0.01 runs, while 0, -0.5 and NaN skip. A mapped strength is not skipped,
    // whatever its values.
    const bool skip = !strength.mapped && !(strength.maxValue() > 0.0f);
    // One field that is not strand local is enough to lose this, because a changed strand could
    // then affect others. The random amounts and the seed are plain numbers, the same for the
    // whole set, and need no test.
    const bool strandLocal =
        inclination.isStrandLocal() && roll.isStrandLocal() && strength.isStrandLocal();
    // The callback captures aim by reference, so aim and the fields it was built from must stay
    // alive until deformStrands returns. It may touch only strand s, since the incremental path
    // relies on the strands being independent.
    return deformStrands(input, skip, strandLocal, record, output, outputChanges,
                         [&](StrandSet& strands, uint64_t s) { aimStrand(aim, strands, s); });
}

std::vector<ParamSpec> DirectionOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    // The names must match the strings that run looks up, and the first choice of along must stay
    // the text that run compares with. A renamed param would leave run with its fallback value.
    return {
        withUnit(ParamSpec("inclination", 45.0,
                           "Degrees from the scalp's normal at the root: 0 straight out, 90 flat "
                           "along the scalp (mappable)")
                     .softRange(0.0, 90.0),
                 "angle"),
        withUnit(ParamSpec("roll", 0.0,
                           "Degrees around the normal from where roll 0 points (along) "
                           "(mappable)")
                     .softRange(-180.0, 180.0),
                 "angle"),
        withUnit(ParamSpec("strength", 1.0,
                           "How far each strand turns to its direction, 0-1: that share of the "
                           "turn (mappable)")
                     .softRange(0.0, 1.0),
                 "fraction"),
        withChoices(ParamSpec("along", std::string("tangent"),
                              "Where roll 0 points: tangent: the scalp's U direction (its UVs; "
                              "without them the direction below); direction: the direction "
                              "below, laid onto the scalp"),
                    {"tangent", "direction"}),
        ParamSpec("direction", Vec3f{0.0f, -1.0f, 0.0f},
                  "Where roll 0 points (world space), laid onto the scalp at each root")
            .worldDirection(),
        withUnit(ParamSpec("inclinationRandom", 0.0,
                           "Up to this many degrees more or less inclination per strand")
                     .min(0.0)
                     .softRange(0.0, 45.0)
                     .inGroup("Random"),
                 "angle"),
        withUnit(
            ParamSpec("rollRandom", 0.0, "Up to this many degrees more or less roll per strand")
                .min(0.0)
                .softRange(0.0, 180.0)
                .inGroup("Random"),
            "angle"),
        ParamSpec("seed", 0LL, "Random seed").inGroup("Random").notAnimatable().advanced(),
    };
}

// The scalp is handed to all three fields and to the aim settings, so the result depends on it
// even when no param is mapped.
std::vector<std::string> DirectionOp::graphInputsRead() const { return {"scalp"}; }

std::string DirectionOp::role() const { return "shape"; }

void registerDirectionOperator(OperatorRegistry& registry) {
    registry.add("Direction",
                 OperatorInfo{"shape",
                              "Points strands by inclination from the scalp and roll around its "
                              "normal, at the root.",
                              "inclination roll angle orient",
                              {}},
                 [] { return std::make_unique<DirectionOp>(); });
}

} // namespace velloran
