/*
 * Gives every point of the strands a width made from a width field, a profile along the length and
 * a random factor per strand. run gathers the parameters into one WidthPass, and each strand task
 * fills its own strand's slice of the shared widths array. beginIncrementalRewrite comes first and
 * settles whether the run ends early, redoes the listed strands in the previous output's widths,
 * or fills a new array. Both kinds of run go through the same apply, so a strand is computed the
 * same way in either.
 */
#include "operators/WidthOp.h"

#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/requireStrands.h"
#include "operators/strandWidths.h"
#include "operators/writableCopy.h"
#include "strands/Ramp.h"
#include "strands/RampTable.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

namespace velloran {

namespace {

// Default profile: full width at the root and 0.3 of it at the tip, so a width of 0.007 ends at
// 0.0021.
Ramp taper() {
    Ramp ramp;
    ramp.keys = {{0.0f, 1.0f}, {1.0f, 0.3f}};
    return ramp;
}

// What one evaluation writes widths with, shared read-only by the strand tasks.
struct WidthPass {
    const StrandSet& input;
    // Start of the whole output array, one value per point; a strand's slice begins at its offset
    // in the input.
    float* widths;
    const ScalarField& width;
    bool perPoint;
    const RampTable& profile;
    float randomness;
    uint64_t seed;

    void apply(uint64_t i) const {
        const uint64_t n = input.strandPointCount(i);
        if (n == 0)
            return;
        // Keyed by the strand's id, not by i, so the factor does not hang on the strand's position
        // in the set.
        const float factor = widthFactor(input.ids.get()[i], seed, randomness);
        float* out = widths + input.offsets.get()[i];
        if (perPoint) {
            // The profile is written at scale 1, then each point is multiplied by its own field
            // value: profile 0.3, field 0.01 and factor 1.1 give 0.0033.
            writeProfileWidths(input.strandPoints(i), n, profile, 1.0f, out);
            for (uint64_t k = 0; k < n; ++k)
                out[k] *= width.atPoint(input, i, k) * factor;
            return;
        }
        // One field value serves the whole strand, so it goes into the scale and no second pass
        // over the points is needed.
        writeProfileWidths(input.strandPoints(i), n, profile, width.atStrand(input, i) * factor,
                           out);
    }
};

// A rewrite writes the listed strands' widths into the previous output's, one per point.
bool previousWidthsPerPoint(const IncrementalInput* record, const StrandSet& input) {
    const auto previous = record ? sharedInput<StrandSet>(record->previous) : nullptr;
    // Any other length, an empty array included, rules out a rewrite, since the input's offsets
    // would not fit that array.
    return previous && previous->widths.get().size() == input.pointCount();
}

} // namespace

std::string WidthOp::typeName() const { return "Width"; }

std::vector<Port> WidthOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

bool WidthOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                  const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Width");
    ScalarField width(params(), "width", context.scalp(), nullptr);
    width.validate(*input);
    const Ramp profile = params().getRamp("profile", Ramp(1.0f));
    const auto randomness = static_cast<float>(params().getNumber("randomness", 0.0));
    const auto seed = static_cast<uint64_t>(params().getInt("seed", 0));

    // A field that is not strand-local could change the width of a strand the record does not
    // list, so it rules out the rewrite.
    const RewriteStart start = beginIncrementalRewrite(
        record, *input, width.isStrandLocal() && previousWidthsPerPoint(record, *input), output,
        outputChanges);
    if (start.ends())
        return start.result();
    const std::optional<StrandRewrite>& rewrite = start.rewrite;

    // Starts as a copy of the input, so everything but the widths passes through unchanged.
    auto out = std::make_shared<StrandSet>(*input);
    // One width per point, whatever the input holds: every width of a strand with points is
    // written, so a full run starts from an uncopied array.
    float* widths =
        rewrite
            ? takeOrCopyWidths(*out, rewrite->previous, *record, &rewrite->strands->strands).data()
            : out->widths.allocate(input->pointCount());
    const RampTable profileTable(profile);
    // The pass refers to locals of this run, which must outlive the strand tasks.
    const WidthPass pass{*input, widths, width, width.perPoint(), profileTable, randomness, seed};
    rewriteStrands(rewrite, *input, outputChanges, [&](std::size_t i) { pass.apply(i); });
    output = strandsValue(std::move(out));
    return true;
}

std::vector<ParamSpec> WidthOp::paramSpecs() const {
    using detail::withUnit;
    return {
        withUnit(ParamSpec("width", 0.007,
                           "Width, scene units (mappable, per point: e.g. an expression of t or a "
                           "point channel)")
                     .softRange(0.0, 0.05),
                 "width"),
        ParamSpec("profile", taper(), "Width along the length, root to tip, times width"),
        withUnit(ParamSpec("randomness", 0.0,
                           "Per-strand variation of the width, 0-1: up to that share thinner or "
                           "thicker")
                     .range(0.0, 1.0),
                 "fraction"),
        ParamSpec("seed", 0LL, "Random seed").notAnimatable().advanced(),
    };
}

// run hands the scalp to the width field, so the node declares that it reads it.
std::vector<std::string> WidthOp::graphInputsRead() const { return {"scalp"}; }

std::string WidthOp::role() const { return "shape"; }

void registerWidthOperator(OperatorRegistry& registry) {
    registry.add(
        "Width",
        OperatorInfo{"shape", "Strand thickness, root to tip.", "thickness radius taper", {}},
        [] { return std::make_unique<WidthOp>(); });
}

} // namespace velloran
