#include "operators/NoiseOp.h"

#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/cacheLimitBytes.h"
#include "graph/detail/specFields.h"
#include "operators/NoiseField.h"
#include "operators/ProfileTable.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/copyStrandPoints.h"
#include "operators/noiseDisplacement.h"
#include "operators/requireStrands.h"
#include "strands/GradientNoise.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <charconv>

namespace velloran {

namespace {

Ramp rootToTip() {
    Ramp ramp;
    ramp.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    return ramp;
}

// The number as "%f" prints it in the C locale, whatever the process locale.
std::string fixedSixDecimals(float value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, end.ptr);
}

// Strand-space smooth noise fades out octave by octave as a feature nears one segment; warns
// when even the first octave is gone.
void warnWhenTooFine(const EvalContext& context, float frequency, uint64_t pointCount) {
    if (pointCount < 2)
        return;
    float firstWeight = 1.0f;
    octaveWeights(frequency / static_cast<float>(pointCount - 1), 1, &firstWeight);
    if (firstWeight != 0.0f)
        return;
    context.warn("frequency " + fixedSixDecimals(frequency) + " is finer than the strands' " +
                 std::to_string(pointCount - 1) +
                 " segments draw: the noise fades out; raise Resample's segments or lower the "
                 "frequency");
}

// What one evaluation displaces strands with, shared read-only by the strand tasks.
struct NoisePass {
    const StrandSet& input;
    StrandSet& output;
    const ScalarField& amplitude;
    const ScalarField& fraction;
    const ProfileTable& profile;
    StrandNoise noise;
    // The input's field when one is kept, else null: the noise is sampled strand by strand.
    const NoiseField* field = nullptr;

    void displace(uint64_t i) const {
        copyStrandPoints(output, input, i);
        const uint64_t id = input.ids.get()[i];
        const float share = fraction.atStrand(input, i);
        if (share < 1.0f && noiseSelection(id, noise.seed) >= share)
            return;
        const uint64_t n = input.strandPointCount(i);
        // Grows to the longest strand a thread meets, then is reused.
        thread_local std::vector<float> weights;
        if (weights.size() < n)
            weights.resize(n);
        const bool perPoint = amplitude.perPoint();
        const float strandAmplitude = perPoint ? 0.0f : amplitude.atStrand(input, i);
        for (uint64_t j = 0; j < n; ++j)
            weights[j] =
                profile.at(j, n) * (perPoint ? amplitude.atPoint(input, i, j) : strandAmplitude);
        Vec3f* points = output.mutableStrandPoints(i);
        if (field)
            applyStrandNoise(points, n, weights.data(), field->strandValues(i));
        else
            displaceStrand(points, n, weights.data(), id, noise);
    }
};

} // namespace

std::string NoiseOp::typeName() const { return "Noise"; }

std::vector<Port> NoiseOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port NoiseOp::output() const { return Port{"out", PortType::Curves}; }

bool NoiseOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                  const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Noise");
    ScalarField amplitude(params(), "amplitude", context.scalp(), nullptr);
    amplitude.validate(*input);
    ScalarField fraction(params(), "fraction", context.scalp(), nullptr);
    fraction.validate(*input);
    StrandNoise noise;
    noise.frequency = static_cast<float>(params().getNumber("frequency", 3.0));
    noise.octaves = static_cast<int32_t>(params().getInt("octaves", 2));
    const Ramp profile = params().getRamp("profile", rootToTip());
    noise.worldSpace = params().getString("space", "strand") == "world";
    noise.seed = static_cast<uint64_t>(params().getInt("seed", 0));
    noise.kinky = params().getString("mode", "smooth") == "kinky";

    const RewriteStart start = beginIncrementalRewrite(
        record, *input, amplitude.isStrandLocal() && fraction.isStrandLocal(), output,
        outputChanges);
    if (start.ends())
        return start.result();
    const std::optional<StrandRewrite>& rewrite = start.rewrite;

    // Every strand is copied over before it is displaced, so the old contents do not matter.
    auto out = start.writableOutput(*input, PointWrites::everyOfEachStrand);
    if (!rewrite && !noise.kinky && !noise.worldSpace)
        warnWhenTooFine(context, noise.frequency, input->uniformPointCount());
    // A viewport keeps the field: a drag of the amplitude, profile or fraction, or of a node
    // upstream that moves points but keeps the strands, only scales it again; so does a run
    // over strands a dab moved, in strand space, where the noise does not read the points.
    std::shared_ptr<const NoiseField> field;
    if (context.viewport && !rewrite)
        field = fieldFor(*input, noise);
    else if (context.viewport && !noise.worldSpace)
        if (std::shared_ptr<const NoiseField> kept = keptField(); kept && kept->fits(*input, noise))
            field = std::move(kept);
    const ProfileTable profileTable(profile, *out);
    const NoisePass pass{*input, *out, amplitude, fraction, profileTable, noise, field.get()};
    rewriteStrands(rewrite, *input, outputChanges, [&](std::size_t i) { pass.displace(i); });
    output = strandsValue(std::move(out));
    return true;
}

std::shared_ptr<const NoiseField> NoiseOp::fieldFor(const StrandSet& input,
                                                    const StrandNoise& noise) {
    if (std::shared_ptr<const NoiseField> kept = keptField(); kept && kept->fits(input, noise))
        return kept;
    // The field is as large as the points and lives outside the trimmed results: within a
    // quarter of their limit it is kept, else the noise is sampled strand by strand.
    const uint64_t limit = cacheLimitBytes();
    if (limit > 0 && input.points.get().size() * sizeof(Vec3f) > limit / 4) {
        std::lock_guard lock(mutex_);
        field_.reset();
        return nullptr;
    }
    std::shared_ptr<const NoiseField> field = NoiseField::sample(input, noise);
    std::lock_guard lock(mutex_);
    field_ = field;
    return field;
}

std::shared_ptr<const NoiseField> NoiseOp::keptField() const {
    std::lock_guard lock(mutex_);
    return field_;
}

void NoiseOp::adoptState(const Operator& previous) {
    const auto* other = dynamic_cast<const NoiseOp*>(&previous);
    if (!other || other == this)
        return;
    std::shared_ptr<const NoiseField> adopted = other->keptField();
    std::lock_guard lock(mutex_);
    if (!field_)
        field_ = std::move(adopted);
}

std::vector<ParamSpec> NoiseOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    return {
        withUnit(ParamSpec("amplitude", 0.2, "Displacement size, scene units (mappable, per point)")
                     .softRange(0.0, 1.0),
                 "length"),
        withUnit(ParamSpec("frequency", 3.0,
                           "Features per scene unit (world) or per strand length (strand)")
                     .softRange(0.0, 20.0)
                     .unitWhen("space", {"world"}),
                 "perLength"),
        ParamSpec("octaves", 2LL, "Fractal octaves").range(1.0, 8.0).advanced(),
        ParamSpec("profile", rootToTip(), "Amplitude along the length, root to tip"),
        withChoices(ParamSpec("space", std::string("strand"),
                              "strand: independent per strand; world: coherent across strands"),
                    {"strand", "world"}),
        withUnit(ParamSpec("fraction", 1.0,
                           "Share of the strands that get it, 0-1 (mappable): a few, at a high "
                           "frequency, for frizz")
                     .softRange(0.0, 1.0),
                 "fraction"),
        ParamSpec("seed", 0LL, "Random seed").advanced().notAnimatable(),
        withChoices(ParamSpec("mode", std::string("smooth"),
                              "smooth: waves; kinky: sharp kinks, straight between random "
                              "offsets frequency apart (scraggle, frizz)"),
                    {"smooth", "kinky"}),
    };
}

std::string NoiseOp::role() const { return "look"; }

void registerNoiseOperator(OperatorRegistry& registry) {
    registry.add("Noise",
                 OperatorInfo{"look",
                              "Random displacement; on a fraction of the strands at a high "
                              "frequency, frizz.",
                              "frizz random jitter",
                              {}},
                 [] { return std::make_unique<NoiseOp>(); });
}

} // namespace velloran
