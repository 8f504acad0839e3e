/*
 * Turns a share of the strands into strays and keeps a per-strand mark of which ones they are.
 * Points and marks travel together: a full run starts the marks from the input's, a partial run
 * starts them from the previous result's, and each strand visited then has its mark reset before
 * makeFlyaway works on it. The share and the stray distance may be mapped over the scalp, so both
 * fields are validated before anything is written.
 */
#include "operators/FlyawayOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/makeFlyaway.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran {

namespace {

// One constant serves reading, writing and declaring the channel, so the three can't drift apart.
const std::string channelName = "flyaway";

// The input's marks when they have one value per strand, else null.
const std::vector<float>* inputMarks(const StrandSet& input) {
    // A channel of the wrong length counts as absent, so callers may index the result with any
    // strand number without a range check.
    const std::vector<float>* marks = input.strandChannel(channelName);
    return marks && marks->size() == input.strandCount() ? marks : nullptr;
}

} // namespace

std::string FlyawayOp::typeName() const { return "Flyaway"; }

std::vector<Port> FlyawayOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

bool FlyawayOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                    const IncrementalInput* record, PortValue& output,
                    StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Flyaway");
    const ScalpMesh* scalp = context.scalp();
    ScalarField fraction(params(), "fraction", scalp, nullptr);
    fraction.validate(*input);
    ScalarField stray(params(), "stray", scalp, nullptr);
    stray.validate(*input);

    // Both fields must be strand-local: if stray is and fraction is not, the flag passed is false.
    const RewriteStart start = beginIncrementalRewrite(
        record, *input, fraction.isStrandLocal() && stray.isStrandLocal(), output, outputChanges);
    if (start.ends())
        return start.result();
    // Engaged for a partial run, empty for a full one. A partial run needs the previous marks as
    // well as the previous points, since strands it doesn't visit keep both; without usable marks
    // it gives up before asking for a writable output.
    const std::optional<StrandRewrite>& rewrite = start.rewrite;
    // Checked before the previous points may be taken over.
    if (rewrite && !inputMarks(*rewrite->previous))
        return false;
    // Null when the input has no usable marks; the reset below then uses 0. It points into the
    // input, which the shared handle keeps alive until the end of the run.
    const std::vector<float>* before = inputMarks(*input);
    auto out = start.writableOutput(*input, PointWrites::reshaped);
    std::vector<Vec3f>& points = out->mutablePoints();
    std::vector<float>* marks = nullptr;
    if (rewrite) {
        // Copies the marks of all strands from the previous result; the loop below then replaces
        // those of the visited ones.
        marks = out->copyStrandChannelFrom(channelName, *rewrite->previous);
    } else {
        // Strands start unmarked, then take the input's marks if it has them, so strays marked by
        // an earlier node stay marked.
        marks = &out->addStrandChannel(channelName, 0.0f);
        if (before)
            std::copy(before->begin(), before->end(), marks->begin());
    }
    const FlyawaySettings settings{
        .input = *input,
        .fraction = fraction,
        .stray = stray,
        .frequency = static_cast<float>(params().getNumber("frequency", 1.5)),
        .start = static_cast<float>(params().getNumber("start", 0.25)),
        .standOut = static_cast<float>(params().getNumber("standOut", 0.5)),
        .lengthen = static_cast<float>(params().getNumber("lengthen", 0.15)),
        .seed = static_cast<uint64_t>(params().getInt("seed", 0)),
    };
    Vec3f* written = points.data();
    float* marked = marks->data();
    reshapeStrands(rewrite, *out, *input, outputChanges, [&](std::size_t i) {
        // The reset drops the mark left by the previous result. For example, a strand marked 1
        // last time whose input mark is 0 goes back to 0 here, and is 1 again only if makeFlyaway
        // still makes it a stray.
        marked[i] = before ? (*before)[i] : 0.0f;
        makeFlyaway(settings, written, marked, i);
    });
    // The set is handed over here, so written and marked must not be used after this line.
    output = strandsValue(std::move(out));
    return true;
}

// The defaults of frequency, start, standOut, lengthen and seed are repeated as fallbacks in run.
// The start stops at 0.99, which leaves at least the last hundredth of the length for a stray to
// leave the flow in.
std::vector<ParamSpec> FlyawayOp::paramSpecs() const {
    using detail::withUnit;
    return {
        withUnit(ParamSpec("fraction", 0.03, "Fraction of strands that stray (mappable)")
                     .softRange(0.0, 1.0),
                 "fraction"),
        withUnit(ParamSpec("stray", 0.75,
                           "How far strays wander from the flow at the tip, scene units "
                           "(mappable)")
                     .softRange(0.0, 3.0),
                 "length"),
        ParamSpec("frequency", 1.5, "Arcs per strand length").softRange(0.0, 5.0),
        ParamSpec("start", 0.25, "Where along the length strays leave the flow, 0 root to 1 tip")
            .range(0.0, 0.99),
        withUnit(
            ParamSpec("standOut", 0.5, "How much strays stand out along their root direction, 0-1")
                .range(0.0, 1.0),
            "fraction"),
        ParamSpec("lengthen", 0.15, "Extra length of strays, a fraction of their length (up to)")
            .min(0.0)
            .softRange(0.0, 1.0),
        ParamSpec("seed", 0LL, "Random seed").advanced().notAnimatable(),
    };
}

// The scalp is read because fraction and stray may be mapped over it.
std::vector<std::string> FlyawayOp::graphInputsRead() const { return {"scalp"}; }

std::vector<ChannelUse> FlyawayOp::channelsWritten() const {
    return {ChannelUse{channelName, "", false}};
}

std::string FlyawayOp::role() const { return "look"; }

void registerFlyawayOperator(OperatorRegistry& registry) {
    registry.add(
        "Flyaway",
        OperatorInfo{
            "look", "Stray hairs leaving the flow. After Clump.", "strays frizz loose", {}},
        [] { return std::make_unique<FlyawayOp>(); });
}

} // namespace velloran
