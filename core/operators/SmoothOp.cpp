/*
 * Smooths each strand toward a simpler shape, with the amount set by a mappable strength and a
 * profile along the length. run() returns early when there is nothing to smooth, then lets
 * beginIncrementalRewrite choose between all strands and only the changed ones. The chosen strands
 * are smoothed in place in the output by parallel tasks. These share one SmoothPass, whose
 * references point at locals of run(), so it must not outlive that call.
 */
#include "operators/SmoothOp.h"

#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "operators/ProfileTable.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/copyStrandPoints.h"
#include "operators/requireStrands.h"
#include "operators/smoothStrand.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

namespace {

// What one evaluation smooths strands with, shared read-only by the strand tasks.
struct SmoothPass {
    StrandSet& output;
    const ScalarField& strength;
    const ProfileTable& profile;
    float scale;
    uint32_t samples;

    void smooth(uint64_t i) const {
        // One scratch buffer per thread, reused from strand to strand, so parallel tasks never
        // share working memory.
        thread_local SmoothingScratch scratch;
        // Strand i is read and written in the output itself, and its strength is sampled there
        // too. Each call changes only its own strand's points, which is what lets the tasks run
        // side by side.
        smoothStrand(output.mutableStrandPoints(i), output.strandPointCount(i),
                     strength.atStrand(output, i), profile, scale, samples, scratch);
    }
};

} // namespace

std::string SmoothOp::typeName() const { return "Smooth"; }

std::vector<Port> SmoothOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port SmoothOp::output() const { return Port{"out", PortType::Curves}; }

bool SmoothOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                   const IncrementalInput* record, PortValue& output,
                   StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Smooth");
    ScalarField strength(params(), "strength", context.scalp(), nullptr);
    strength.validate(*input);
    // A NaN passes the clamp unchanged and smooths nothing.
    const float scale =
        std::clamp(static_cast<float>(params().getNumber("scale", 0.0)), 0.0f, 1.0f);
    const Ramp profile = params().getRamp("profile", Ramp(1.0f));
    // Written as a negated comparison so that a NaN scale also lands here; "scale <= 0" would let
    // it through. With a record this case returns false, so only a full run hands the input on
    // unchanged.
    if (!(scale > 0.0f) || input->strandCount() == 0) {
        if (record)
            return false;
        output = strandsValue(input);
        return true;
    }
    const uint32_t samples = smoothingSamples(scale);

    // Partial redo depends on the strength field being strand-local: the other settings are the
    // same for the whole set.
    const RewriteStart start =
        beginIncrementalRewrite(record, *input, strength.isStrandLocal(), output, outputChanges);
    if (start.ends())
        return start.result();

    auto out = start.writableOutput(*input, PointWrites::reshaped);
    // The table is built from the output strands, so the writable output has to exist first.
    const ProfileTable profileTable(profile, *out);
    const SmoothPass pass{*out, strength, profileTable, scale, samples};
    // The rewrite selects which strands reach the callback; outputChanges is passed along so the
    // changes can be reported with it.
    reshapeStrands(start.rewrite, *out, *input, outputChanges,
                   [&](std::size_t i) { pass.smooth(i); });
    output = strandsValue(std::move(out));
    return true;
}

std::vector<ParamSpec> SmoothOp::paramSpecs() const {
    using detail::withUnit;
    return {
        withUnit(ParamSpec("strength", 1.0,
                           "How far toward the smoothed shape, 0-1, lengths kept (mappable)")
                     .range(0.0, 1.0),
                 "fraction"),
        withUnit(ParamSpec("scale", 0.09,
                           "The size of the bumps it takes out, as a share of the strand's "
                           "length: small takes out kinks, 1 straightens the strand along the "
                           "line from its root to its tip")
                     .range(0.0, 1.0),
                 "fraction"),
        ParamSpec("profile", Ramp(1.0f), "Smoothing along the length, root to tip"),
    };
}

// The strength field is built with the context's scalp, so a new scalp can change the result even
// when the strands stay the same.
std::vector<std::string> SmoothOp::graphInputsRead() const { return {"scalp"}; }

std::string SmoothOp::role() const { return "shape"; }

void registerSmoothOperator(OperatorRegistry& registry) {
    registry.add("Smooth",
                 OperatorInfo{"shape",
                              "Takes out bumps up to a size (a share of the length; 1 "
                              "straightens), keeping lengths and roots.",
                              "relax straighten bumps",
                              {}},
                 [] { return std::make_unique<SmoothOp>(); });
}

} // namespace velloran
