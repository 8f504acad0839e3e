/*
 * Builds a noise field over the scalp from the node's parameters. There are no input ports; the
 * mesh arrives through the context under "scalp", the name graphInputsRead announces. evaluate
 * samples nothing itself: it passes the settings to a NoiseFieldValue together with its shared
 * hold on the mesh.
 */
#include "fields/FieldNoiseOp.h"

#include "fields/NoiseFieldValue.h"
#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "mesh/ScalpMesh.h"

namespace velloran {

std::string FieldNoiseOp::typeName() const { return "FieldNoise"; }

std::vector<Port> FieldNoiseOp::inputs() const { return {}; }

Port FieldNoiseOp::output() const { return Port{"field", PortType::Field}; }

PortValue FieldNoiseOp::evaluate(EvalContext& context, const std::vector<PortValue>&) {
    // May be null and is passed on as it is, so the case without a scalp rests with
    // NoiseFieldValue.
    std::shared_ptr<const ScalpMesh> scalp = sharedInput<ScalpMesh>(context.input("scalp"));
    const auto octaves = static_cast<int32_t>(params().getInt("octaves", 2));
    const auto max = static_cast<float>(params().getNumber("max", 1.0));
    const auto min = static_cast<float>(params().getNumber("min", 0.0));
    // A negative seed wraps round in the cast: -1 becomes 2^64 - 1, the same number each time.
    const auto seed = static_cast<uint64_t>(params().getInt("seed", 0));
    // The offset is added after the frequency, so its reach in length shrinks as the frequency
    // grows: at 2 features per unit an offset of 1 moves the pattern by half a unit, at 4 by a
    // quarter.
    const Vec3f offset = params().getVec3("offset", Vec3f{0.0f, 0.0f, 0.0f});
    const auto frequency = static_cast<float>(params().getNumber("frequency", 2.0));
    // The constructor takes bare numbers, so min and max swapped here would still compile and
    // would turn the output range round.
    return std::shared_ptr<const FieldValue>(std::make_shared<const NoiseFieldValue>(
        std::move(scalp), frequency, offset, seed, octaves, min, max));
}

std::vector<ParamSpec> FieldNoiseOp::paramSpecs() const {
    using detail::withUnit;
    return {
        withUnit(ParamSpec("frequency", 2.0, "Features per unit").softRange(0.0, 10.0),
                 "perLength"),
        ParamSpec("octaves", 2LL, "Layers of finer detail").range(1.0, 8.0).advanced(),
        ParamSpec("offset", Vec3f{0.0f, 0.0f, 0.0f},
                  "Moves the pattern, in features (it is added after the frequency: unitless)"),
        ParamSpec("seed", 0LL, "Random seed").notAnimatable().advanced(),
        ParamSpec("min", 0.0,
                  "Output in the troughs: what the noise's 0 becomes (an output range, not a "
                  "limit)")
            .softRange(0.0, 1.0),
        ParamSpec("max", 1.0,
                  "Output at the peaks: what the noise's 1 becomes (an output range, not a limit)")
            .softRange(0.0, 1.0),
    };
}

std::vector<std::string> FieldNoiseOp::graphInputsRead() const { return {"scalp"}; }

std::string FieldNoiseOp::role() const { return "field"; }

void registerFieldNoiseOperator(OperatorRegistry& registry) {
    registry.add("FieldNoise",
                 OperatorInfo{"field",
                              "Smooth noise over the scalp, feeding any param.",
                              "noise texture variation",
                              {}},
                 [] { return std::make_unique<FieldNoiseOp>(); });
}

} // namespace velloran
