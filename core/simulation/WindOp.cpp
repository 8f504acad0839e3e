/*
 * Bends strands toward a wind whose gusts come from noise sampled at the strand roots. run checks
 * the input, settles whether strands can be handed on or rewritten incrementally, then lets a
 * WindPass weigh and bend the strands in parallel. Results are remembered with their time and
 * frame rate under a mutex, which cachedState later reports for strands that match. contextHash
 * decides whether the time of evaluation counts toward the result at all.
 */
#include "simulation/WindOp.h"

#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "graph/previewStrands.h"
#include "operators/ProfileTable.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/requireStrands.h"
#include "operators/writableCopy.h"
#include "simulation/windField.h"
#include "strands/GradientNoise.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {

namespace {

// What one evaluation blows strands with, shared read-only by the strand tasks.
struct WindPass {
    // Tasks read and write this set at once. That works because each bends only its own strand and
    // the points are made private beforehand. The references point at locals of run, so a pass
    // must not outlive that call.
    StrandSet& output;
    const ScalarField& strength;
    const ProfileTable& profile;
    WindField field;
    Vec3f direction;
    float frequency;
    float gust;
    float turbulence;
    uint64_t seedGust;
    uint64_t seedDirection;
    uint64_t seedFlutter;

    // Samples at the root, which bend never moves, so weight and bend see the same position
    // whichever runs first.
    WindNoisePosition noiseAt(uint64_t i) const {
        return windNoisePosition(field, direction, frequency, output.strandPoints(i)[0]);
    }

    // The strand's strength scaled by its gust, never negative. With strength 0.3, gust 0.5 and
    // noise -0.4 the factor is 1 - 0.3 = 0.7 and the weight 0.21; with gust 1 and noise -0.8 the
    // factor would be -0.2, so the strand stays still.
    float weight(uint64_t i) const {
        if (output.strandPointCount(i) < 2)
            return 0.0f;
        const float a = strength.atStrand(output, i);
        // Written as a negation so that a NaN strength also gives 0.
        if (!(a > 0.0f))
            return 0.0f;
        float g = 0.0f;
        if (gust > 0.0f) {
            const WindNoisePosition at = noiseAt(i);
            g = field.looping ? fbmNoise(at.position, at.w, seedGust, 2)
                              : fbmNoise(at.position, seedGust, 2);
        }
        return std::max(1.0f + 1.5f * gust * g, 0.0f) * a;
    }

    // Turns each segment toward the local wind by its share of the profile, keeping lengths.
    void bend(uint64_t i, float w) const {
        const uint64_t n = output.strandPointCount(i);
        if (!(w > 0.0f) || n < 2)
            return;
        const WindNoisePosition at = noiseAt(i);
        Vec3f wind = direction;
        if (gust > 0.0f) {
            // The offset and a separate seed keep the change of direction from following the gust
            // strength, which is sampled at the unshifted position.
            const Vec3f shifted = at.position + Vec3f{17.3f, -4.1f, 9.7f};
            const Vec3f turn = field.looping
                                   ? vectorFbmNoise(shifted, at.w + 2.9f, seedDirection, 1)
                                   : vectorFbmNoise(shifted, seedDirection, 1);
            const Vec3f v = direction + 0.35f * gust * turn;
            // If the turn cancels the direction almost exactly there is nothing to normalise, and
            // the steady direction stays.
            if (length(v) > 1e-6f)
                wind = normalized(v);
        }
        Vec3f flutter;
        float phase = 0.0f;
        if (turbulence > 0.0f) {
            const Vec3f shifted = 4.0f * at.position + Vec3f{-3.7f, 11.9f, 5.3f};
            flutter = turbulence *
                      (field.looping ? vectorFbmNoise(shifted, 4.0f * at.w - 7.1f, seedFlutter, 1)
                                     : vectorFbmNoise(shifted, seedFlutter, 1));
            // The phase hangs on the strand's id, not its index, so a strand keeps its flutter
            // when others are added or removed before it.
            const uint64_t id = output.ids.get()[i];
            phase = 2.0f * std::numbers::pi_v<float> * unitFloat(hashMix(id ^ seedFlutter));
        }
        Vec3f* p = output.mutableStrandPoints(i);
        // Holds the unbent position of the previous joint. p[k - 1] has already moved when segment
        // k is measured, so subtracting it would give a wrong length and direction.
        Vec3f before = p[0];
        for (uint64_t k = 1; k < n; ++k) {
            const float s = static_cast<float>(k) / static_cast<float>(n - 1);
            Vec3f segmentWind = wind;
            if (turbulence > 0.0f) {
                // The factor s makes the flutter grow from the root to full size at the tip;
                // 9.424778 is 3 pi, one and a half waves along the strand.
                const float wave = s * std::sin(9.424778f * s - field.flutterPhase + phase);
                const Vec3f v = wind + wave * flutter;
                if (length(v) > 1e-6f)
                    segmentWind = v / length(v);
            }
            // Gusts can lift the weight above 1: a profile of 0.9 and a weight of 1.4 give 1.26,
            // clamped to 1, which aligns the segment fully with the wind.
            const float blend = std::clamp(profile.at(k, n) * w, 0.0f, 1.0f);
            const Vec3f segment = p[k] - before;
            before = p[k];
            const float q = length(segment);
            // A segment without length has no direction to turn, so the joint follows its moved
            // neighbour. before is already updated, so the next segment is still measured
            // correctly.
            if (!(q > 0.0f)) {
                p[k] = p[k - 1];
                continue;
            }
            const Vec3f d = segment / q;
            // Mixes directions, then restores the length. A segment along y with a blend of 0.25
            // toward x gives (0.25, 0.75, 0), which is normalised and scaled back to q.
            Vec3f m = (1.0f - blend) * d + blend * segmentWind;
            // A segment pointing straight against the wind cancels out at a blend of 0.5; it then
            // keeps its direction.
            if (length(m) < 1e-6f)
                m = d;
            p[k] = p[k - 1] + normalized(m) * q;
        }
    }
};

} // namespace

std::string WindOp::typeName() const { return "Wind"; }

std::vector<Port> WindOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port WindOp::output() const { return Port{"out", PortType::Curves}; }

// Returns false, leaving output unset, when a record is given but there is no wind direction or no
// strand to work on. Without a record the same case passes the input through and returns true.
bool WindOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                 const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Wind");
    ScalarField strength(params(), "strength", context.scalp(), nullptr);
    strength.validate(*input);
    const Vec3f direction = params().getVec3("direction", Vec3f{});
    if (length(direction) < 1e-6f || input->strandCount() == 0) {
        if (record)
            return false;
        output = strandsValue(input);
        remember(input, context);
        return true;
    }
    const Vec3f dir = direction / length(direction);
    const auto seed = static_cast<uint64_t>(params().getInt("seed", 0));
    const auto frequency = static_cast<float>(params().getNumber("frequency", 0.0));
    const WindField field = windField(
        dir, frequency, params().getNumber("speed", 0.0), context.time, context.framesPerSecond,
        params().getBool("loop", false), static_cast<double>(params().getInt("loopStart", 0)),
        static_cast<double>(params().getInt("loopEnd", 0)));

    const RewriteStart start =
        beginIncrementalRewrite(record, *input, strength.isStrandLocal(), output, outputChanges);
    // The previous result serves again at this evaluation's time, so the remembered time and frame
    // rate must be renewed.
    if (start.step == RewriteStart::Step::handedOn)
        remember(start.rewrite->previous, context);
    if (start.ends())
        return start.result();
    const std::optional<StrandRewrite>& rewrite = start.rewrite;

    auto out = std::make_shared<StrandSet>(*input);
    const ProfileTable profile(params().getRamp("profile", Ramp(1.0f)), *out);
    // Initialised by position: frequency, gust and turbulence are all floats and the three seeds
    // share a type, so a changed member order would compile and silently swap them.
    const WindPass pass{*out,
                        strength,
                        profile,
                        field,
                        dir,
                        frequency,
                        static_cast<float>(params().getNumber("gust", 0.0)),
                        static_cast<float>(params().getNumber("turbulence", 0.0)),
                        hashCombine(seed, uint64_t{24663}),
                        hashCombine(seed, uint64_t{1447}),
                        hashCombine(seed, uint64_t{61927})};
    std::vector<float> weights;
    // A full run weighs all strands first. If none bends, the input itself is passed on and no
    // points are copied; otherwise bend reuses the weights. An incremental run weighs a strand
    // just before bending it.
    if (!rewrite) {
        weights.resize(input->strandCount());
        parallelFor(
            0, weights.size(), [&](std::size_t i) { weights[i] = pass.weight(i); }, 256);
        if (std::none_of(weights.begin(), weights.end(), [](float w) { return w > 0.0f; })) {
            output = strandsValue(input);
            remember(input, context);
            return true;
        }
        // Private before the strand tasks start, so that none of them swaps the array under
        // another's reads.
        out->copyPointsFrom(*input);
    } else {
        takeOrCopyPoints(*out, rewrite->previous, *record);
    }
    reshapeStrands(rewrite, *out, *input, outputChanges,
                   [&](std::size_t i) { pass.bend(i, rewrite ? pass.weight(i) : weights[i]); });
    // Has to precede the move below, which leaves out null.
    remember(out, context);
    output = strandsValue(std::move(out));
    return true;
}

// Stores result and times under one lock, so cachedState never pairs strands with another
// evaluation's time. The result is held weakly and can expire once nobody else owns it.
void WindOp::remember(const std::shared_ptr<const StrandSet>& result, const EvalContext& context) {
    const std::lock_guard lock(mutex_);
    lastResult_ = result;
    lastSeconds_ = context.time;
    lastFps_ = context.framesPerSecond;
}

// Swaps in the blended strands only while own is still the latest result, so a newer evaluation is
// not overwritten; the times stay as they were.
void WindOp::afterAffect(std::shared_ptr<const StrandSet> own,
                         std::shared_ptr<const StrandSet> blended) {
    const std::lock_guard lock(mutex_);
    if (own && lastResult_.lock() == own)
        lastResult_ = blended;
}

// On false neither seconds nor fps is written. fps may be null.
bool WindOp::cachedState(const std::shared_ptr<const StrandSet>& strands, double& seconds,
                         double* fps) const {
    const std::lock_guard lock(mutex_);
    const std::shared_ptr<const StrandSet> remembered = lastResult_.lock();
    if (!strands || !remembered || !lostPreviewChannel(remembered, strands))
        return false;
    seconds = lastSeconds_;
    if (fps)
        *fps = lastFps_;
    return true;
}

// Any operator other than a WindOp gives false.
bool windCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                     double& seconds, double* fps) {
    const auto* wind = dynamic_cast<const WindOp*>(&op);
    return wind && wind->cachedState(strands, seconds, fps);
}

uint64_t WindOp::contextHash(const EvalContext& context) const {
    // A constant strength of exactly 0 bends nothing at any time, so the hash stays 0 and playback
    // needs no new result. A mapped strength may differ per strand and takes the path below.
    if (params().has("strength") && !params().field("strength")) {
        const auto* number = std::get_if<double>(&params().value("strength"));
        if (number && *number == 0.0)
            return 0;
    }
    uint64_t h = hashCombine(uint64_t{0x7e2d8298834b4e2e}, context.time);
    // The loop's ends are given in frames, so the frame rate affects its timing only when looping.
    if (params().getBool("loop", false))
        h = hashCombine(h, context.framesPerSecond);
    return h;
}

std::vector<ParamSpec> WindOp::paramSpecs() const {
    using detail::withUnit;
    Ramp rootToTip;
    // Keeps the lower part stiff: at a steady weight of 0.3 the blend is 0.075 where the profile
    // is 0.25 and 0.3 at the tip.
    rootToTip.keys = {{0.0f, 0.0f}, {0.4f, 0.25f}, {1.0f, 1.0f}};
    return {
        ParamSpec("direction", Vec3f{1.0f, 0.0f, 0.0f}, "Where the wind blows to (world space)")
            .worldDirection(),
        ParamSpec("strength", 0.3, "How far strands bend with the wind, 0-1 (mappable); 0: no wind")
            .softRange(0.0, 1.0),
        ParamSpec("gust", 0.5, "How much the wind varies over space and time, 0-1 (0: steady)")
            .range(0.0, 1.0),
        withUnit(ParamSpec("frequency", 0.1,
                           "Gust size: noise features per scene unit (smaller: broader gusts)")
                     .min(0.0)
                     .softRange(0.0, 1.0),
                 "perLength"),
        withUnit(ParamSpec("speed", 20.0,
                           "How fast the gusts travel with the wind, scene units per second")
                     .softRange(0.0, 100.0),
                 "length"),
        ParamSpec("turbulence", 0.2, "A fast small flutter growing toward the tips, 0-1")
            .min(0.0)
            .softRange(0.0, 1.0),
        ParamSpec("profile", rootToTip, "How much each part bends, root to tip"),
        ParamSpec("loop", false,
                  "Repeat the wind every loopEnd - loopStart frames, seamlessly: a looping "
                  "animation (the gusts repeat speed x the loop's length apart along the wind)")
            .notAnimatable(),
        ParamSpec("loopStart", 1LL, "The frame the loop starts at")
            .notAnimatable()
            .showWhen("loop", {"true"}),
        ParamSpec("loopEnd", 49LL,
                  "The frame the loop ends at: the wind there is the wind at loopStart (after "
                  "loopStart; else no loop)")
            .notAnimatable()
            .showWhen("loop", {"true"}),
        ParamSpec("seed", 0LL, "Another wind with the same settings").notAnimatable().advanced(),
    };
}

// run hands the context's scalp to the strength field, so a change of scalp can change the result.
std::vector<std::string> WindOp::graphInputsRead() const { return {"scalp"}; }

std::string WindOp::role() const { return "motion"; }

// The factory makes a new WindOp per call, so operators do not share a remembered result or mutex.
void registerWindOperator(OperatorRegistry& registry) {
    registry.add("Wind",
                 OperatorInfo{"motion",
                              "Strands bend along a wind moving through space and time. Play "
                              "the timeline to see it.",
                              "breeze air turbulence",
                              {}},
                 [] { return std::make_unique<WindOp>(); });
}

} // namespace velloran
