/*
 * Recolors strands by gathering the parameters into one BandsPass and calling colorBandsStrand for
 * strands in parallel. Fields and choices are read and validated first; then the run either hands
 * the input on untouched, colors all strands, or colors just the changed ones on top of an earlier
 * output. The color channels are opened on a copy of the strand set before the parallel loop
 * starts, and the pass reaches them through its writers. The remaining functions describe the
 * node's parameters and channels to the graph and register it.
 */
#include "operators/BandsOp.h"

#include "fields/ColorField.h"
#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/look/StrandLook.h"
#include "operators/look/colorBandsStrand.h"
#include "operators/look/guardLengthThreshold.h"
#include "operators/look/validateColorField.h"
#include "operators/requireStrands.h"
#include "operators/writableCopy.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

namespace velloran {

namespace {

Ramp agoutiProfile() {
    Ramp ramp;
    ramp.keys = {{0.0f, 0.0f},  {0.5f, 0.0f},  {0.6f, 1.0f},
                 {0.78f, 1.0f}, {0.88f, 0.0f}, {1.0f, 0.0f}};
    return ramp;
}

} // namespace

std::string BandsOp::typeName() const { return "Bands"; }

std::vector<Port> BandsOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

// Throws GraphError for an unknown guardsBy. Returns false when the record yields no changes for
// the strands input or the color channels cannot all be opened.
bool BandsOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                  const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Bands");
    const StrandSet& strands = *input;
    ScalarField strength(params(), "strength", context.scalp(), nullptr);
    strength.validate(strands);
    const auto number = [&](const char* name) {
        return static_cast<float>(params().getNumber(name, 0.0));
    };
    BandsPass pass;
    // A mapped strength counts as active without being sampled, since it may be above zero
    // somewhere; a constant has to be above zero itself.
    pass.active = strength.mapped || strength.constant > 0.0f;
    pass.strengthPerPoint = strength.perPoint();
    pass.melanin = number("melanin");
    pass.redness = number("redness");
    const ColorField dye(params(), "dye");
    pass.profile = params().getRamp("profile", Ramp(1.0f));
    pass.count = static_cast<int32_t>(params().getInt("count", 1));
    pass.randomness = number("randomness");
    pass.offsetRandom = number("offsetRandom");
    pass.widthRandom = number("widthRandom");
    pass.guards = number("guards");
    const std::string guardsBy = params().getString("guardsBy", "");
    // Checked even with guards at 1, where the choice has no effect.
    if (guardsBy != "random" && guardsBy != "longest")
        throw GraphError("Bands: guardsBy must be random or longest");
    // With guards at 1 all strands take the bands and there is no undercoat. With guards at 0.4
    // the pass is partial, and "longest" then also needs a length threshold.
    pass.partial = pass.guards < 1.0f;
    pass.byLength = pass.partial && guardsBy == "longest";
    const ColorField undercoatDye(params(), "undercoatDye");
    // Both dyes are checked ahead of the pass-through below, so the checks run even when the node
    // colors nothing.
    validateColorField(dye, strands);
    validateColorField(undercoatDye, strands);
    pass.seed = static_cast<uint64_t>(params().getInt("seed", 0));

    if (record) {
        const std::shared_ptr<const StrandChanges> changes = incrementalChanges(*record, 0);
        if (!changes)
            return false;
        // Strength 0 with all strands as guards leaves nothing to color. The output is then the
        // input itself, so the input's changes are exactly the output's and no rewrite needs to be
        // set up.
        if (!pass.active && !pass.partial) {
            output = inputs[0];
            *outputChanges = *changes;
            return true;
        }
    }
    // Guards chosen by length depend on the whole set. With lengths 1, 2, 3, 4 and guards at 0.5,
    // the strands of 3 and 4 are guards; if the first grows to 5, the strand of 3 drops out
    // although it did not change. Recoloring the changed strands alone would miss it.
    const bool strandLocal = strength.isStrandLocal() && dye.isStrandLocal() &&
                             undercoatDye.isStrandLocal() && !pass.byLength;
    const RewriteStart start =
        beginIncrementalRewrite(record, strands, strandLocal, output, outputChanges);
    if (start.ends())
        return start.result();
    const std::optional<StrandRewrite>& rewrite = start.rewrite;
    // Only a run without a record gets here with nothing to color, as the block above has dealt
    // with the others. There are thus no changes to report.
    if (!pass.active && !pass.partial) {
        output = inputs[0];
        return true;
    }

    // Built on the input rather than the copy, so what the pass reads is separate from the
    // channels it writes.
    const StrandLook look(strands);
    auto out = std::make_shared<StrandSet>(strands);
    // A full run passes no previous output. The test of rewrite must come before mayTakeOver,
    // because an empty optional has no previous to read.
    pass.writers =
        openColorChannels(*out, strands, rewrite ? rewrite->previous.get() : nullptr, pass.partial,
                          rewrite && mayTakeOver(*record, rewrite->previous));
    // Which writers are required depends on pass.partial, so the same flag must go to
    // openColorChannels and to this check.
    if (!pass.writers.complete(pass.partial))
        return false;
    // One threshold serves the whole set, so it has to be known before the first strand is
    // colored. A partial run does not rely on it, since byLength makes strandLocal false.
    if (pass.byLength)
        pass.guardLength = guardLengthThreshold(*out, pass.guards, context.scale);
    // The pass keeps bare addresses of this call's locals, so it must not be used after run
    // returns.
    pass.strands = &strands;
    pass.look = &look;
    pass.strength = &strength;
    pass.dye = &dye;
    pass.undercoatDye = &undercoatDye;

    if (rewrite) {
        // k is a position in the changed list and is turned into a strand index: with changed =
        // {3, 8}, k = 1 colors strand 8.
        const std::vector<uint32_t>& changed = rewrite->strands->strands;
        parallelFor(
            0, changed.size(), [&](std::size_t k) { colorBandsStrand(pass, changed[k]); }, 128);
        *outputChanges = *rewrite->changes;
    } else {
        parallelFor(
            0, strands.strandCount(), [&](std::size_t i) { colorBandsStrand(pass, i); }, 256);
    }
    output = strandsValue(std::move(out));
    return true;
}

// The names are the keys run looks up, so a rename has to be made in both places. A new guardsBy
// choice also needs to be let through by the check in run, which throws on other texts.
std::vector<ParamSpec> BandsOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    return {
        withUnit(ParamSpec("strength", 1.0,
                           "How strongly the bands show, 0 (none) to 1 (mappable, per point)")
                     .range(0.0, 1.0),
                 "fraction"),
        ParamSpec("melanin", 0.08, "The bands' pigment, 0 (pale) to 1 (black)").range(0.0, 1.0),
        ParamSpec("redness", 0.6,
                  "The bands' redness, 0 (brown) to 1 (red): agouti's band is a pale yellow-red")
            .range(0.0, 1.0),
        withUnit(ParamSpec("dye", Vec3f{1.0f, 1.0f, 1.0f},
                           "Dye over the bands' pigment, linear RGB (white: none)")
                     .colorField(),
                 "color"),
        ParamSpec("profile", agoutiProfile(),
                  "Where the band color is along one period of the pattern, root to tip: 0 the "
                  "hair's own, 1 the band's"),
        ParamSpec("count", 1LL,
                  "How many times the profile repeats root to tip (ticked fur: several)")
            .range(1.0, 1000.0)
            .softRange(1.0, 10.0),
        withUnit(ParamSpec("guards", 1.0,
                           "Share of the strands that are guard hairs, which take the bands and "
                           "keep the tip color (1: all); the rest are undercoat in the plain color")
                     .range(0.0, 1.0)
                     .inGroup("Guard hairs"),
                 "fraction"),
        withChoices(ParamSpec("guardsBy", std::string("random"),
                              "Which strands are the guard hairs: at random, or the longest")
                        .inGroup("Guard hairs"),
                    {"random", "longest"}),
        withUnit(ParamSpec("undercoatDye", Vec3f{1.0f, 1.0f, 1.0f},
                           "Tint over the undercoat's color, linear RGB (white: the hair's own)")
                     .inGroup("Guard hairs")
                     .colorField(),
                 "color"),
        ParamSpec("randomness", 0.1,
                  "Random offset of each strand's band pigment (melanin and redness), +/-")
            .softRange(0.0, 0.5)
            .inGroup("Random"),
        withUnit(ParamSpec("offsetRandom", 0.15,
                           "Random shift of each strand's bands along it, as a share of a period, "
                           "so bands do not line up across the coat")
                     .range(0.0, 1.0)
                     .inGroup("Random"),
                 "fraction"),
        withUnit(
            ParamSpec("widthRandom", 0.1, "Random stretch of each strand's bands, +/- this share")
                .range(0.0, 0.9)
                .inGroup("Random"),
            "fraction"),
        ParamSpec("seed", 0LL, "Random seed (HairColor's, for the same pigment offsets)")
            .notAnimatable()
            .advanced()
            .inGroup("Advanced"),
    };
}

// Only the strength field is given the scalp in run; the two dyes are built from the parameters
// alone.
std::vector<std::string> BandsOp::graphInputsRead() const { return {"scalp"}; }

// The list is fixed and does not follow the parameters: it names the channels even for settings
// where run hands the input on as it is.
std::vector<ChannelUse> BandsOp::channelsWritten() const {
    return {ChannelUse{"colorR", {}, false}, ChannelUse{"colorG", {}, false},
            ChannelUse{"colorB", {}, false}};
}

std::string BandsOp::role() const { return "color"; }

void registerBandsOperator(OperatorRegistry& registry) {
    // The key must stay equal to what typeName() returns.
    registry.add("Bands",
                 OperatorInfo{"color",
                              "Bands of another pigment along each hair, on the guard hairs: "
                              "agouti, ticked, shaded fur. After HairColor.",
                              "agouti ticked stripes",
                              {}},
                 [] { return std::make_unique<BandsOp>(); });
}

} // namespace velloran
