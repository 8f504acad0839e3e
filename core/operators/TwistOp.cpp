/*
 * Winds strands around axes, which come either from connected guides or from the strands' own
 * clumps. run first settles the cases that need no twisting and asks whether an incremental
 * rewrite is possible, then builds the axes and a lookup from strand to axis. Both sources end in
 * the same axes and axisOf, so the twisting loops need not know which was used. The loops either
 * redo the changed strands or go through the whole set.
 */
#include "operators/TwistOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "guides/GuideSet.h"
#include "mesh/PointIndex.h"
#include "operators/ProfileTable.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/clump/strandValues.h"
#include "operators/copyStrandPoints.h"
#include "operators/requireStrands.h"
#include "operators/twistAxes.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <optional>

namespace velloran {

std::string TwistOp::typeName() const { return "Twist"; }

std::vector<Port> TwistOp::inputs() const {
    return {Port{"strands", PortType::Curves}, Port{"axes", PortType::Guides, true}};
}

Port TwistOp::output() const { return Port{"out", PortType::Curves}; }

bool TwistOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                  const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Twist");
    // With no strands a full run passes the input on as it is. An incremental run returns false
    // instead and leaves output alone.
    if (input->strandCount() == 0) {
        if (record)
            return false;
        output = strandsValue(input);
        return true;
    }
    // The axes port is optional, so the input list may hold one entry. A connected but empty guide
    // set counts as not connected and falls back to the clumps.
    const auto guides = inputs.size() > 1 ? sharedInput<GuideSet>(inputs[1]) : nullptr;
    const bool axesConnected = guides && !guides->guides.empty();
    ScalarField turns(params(), "turns", context.scalp(), nullptr);
    turns.validate(*input);
    const Ramp profile = params().getRamp("profile", Ramp(1.0f));

    // Clump axes are made from the strands themselves, so one changed strand can move the axis of
    // its whole clump; only unchanged guides allow redoing changed strands alone. The tests run
    // left to right: record is checked for null, then for a second entry, before entry 1 is read.
    const bool axesKept =
        axesConnected && record && record->inputChanges.size() >= 2 && inputUnchanged(*record, 1);
    const RewriteStart start = beginIncrementalRewrite(
        record, *input, axesKept && turns.isStrandLocal(), output, outputChanges);
    if (start.ends())
        return start.result();
    const std::optional<StrandRewrite>& rewrite = start.rewrite;

    // With guides each strand turns around the one rooted nearest; else around its clump.
    TwistAxisSamples axes;
    // Filled only when guides supply the axes; axisOf uses that to tell the two cases apart.
    std::optional<PointIndex> roots;
    std::vector<int64_t> clumpOfStrand;
    if (axesConnected) {
        axes = guideAxes(*guides);
        // Guides were connected, but none of them gave an axis, so there is nothing to turn
        // around.
        if (axes.count() == 0) {
            if (record)
                return false;
            output = strandsValue(input);
            return true;
        }
        roots.emplace(axisRoots(axes));
    } else {
        const std::string channel = params().getString("clumpChannel", "");
        const float* values = strandValues(*input, channel);
        if (!values)
            throw GraphError("Twist: connect axes (guides), or put a Clump before it (no '" +
                             channel + "' channel to find the clumps)");
        // The axes and each strand's axis number come from one call and belong together: the
        // numbers index into exactly these axes.
        ClumpAxes clumps = clumpAxes(*input, values);
        axes = std::move(clumps.axes);
        clumpOfStrand = std::move(clumps.strandAxis);
    }
    const auto axisOf = [&](uint64_t i) -> int64_t {
        if (!roots)
            return clumpOfStrand[i];
        // The lookup needs the strand's first point; a strand without points gets -1 for no axis.
        if (input->strandPointCount(i) == 0)
            return -1;
        // Reads the root from input and not from the output, so strands already twisted by other
        // threads cannot affect the choice.
        return static_cast<int64_t>(roots->nearest(input->strandPoints(i)[0]));
    };

    auto out = start.writableOutput(*input, PointWrites::some);
    const ProfileTable profileTable(profile, *out);
    if (rewrite) {
        const std::vector<uint32_t>& changed = rewrite->strands->strands;
        parallelFor(
            0, changed.size(),
            [&](std::size_t k) {
                // k counts through the list of changed strands: with 4, 9 in the list, k = 1
                // redoes strand 9.
                const uint32_t i = changed[k];
                // twistStrand works in place on the output, so the strand's input points are put
                // back first. Without this the twist would be laid over whatever points the output
                // already held.
                copyStrandPoints(*out, *input, i);
                twistStrand(*out, i, axisOf(i), axes, turns, profileTable);
            },
            128);
        *outputChanges = *rewrite->changes;
    } else {
        // No copy is needed here, since a full run's output starts with the input's points.
        parallelFor(
            0, input->strandCount(),
            [&](std::size_t i) { twistStrand(*out, i, axisOf(i), axes, turns, profileTable); },
            256);
    }
    output = strandsValue(std::move(out));
    return true;
}

std::vector<ParamSpec> TwistOp::paramSpecs() const {
    // The default clumpChannel is the same "clumpId" that Wet writes by default, so a Twist placed
    // after a Wet finds its biggest clumps without any setup.
    return {
        detail::withUnit(ParamSpec("turns", 1.0,
                                   "Turns around the axis per unit of its length; negative turns "
                                   "the other way (mappable)")
                             .softRange(-2.0, 2.0),
                         "perLength"),
        ParamSpec("profile", Ramp(1.0f), "How much of the twist along the length, root to tip"),
        ParamSpec("clumpChannel", std::string("clumpId"),
                  "With nothing on the axes input: strands sharing this channel (a Clump's "
                  "clumpChannel) twist around their core strands' mean (those every preview "
                  "holds). Unused while axes are connected")
            .advanced()
            .readsChannel(false),
    };
}

// The scalp is read through the context for the turns field, not through a port.
std::vector<std::string> TwistOp::graphInputsRead() const { return {"scalp"}; }

std::string TwistOp::role() const { return "shape"; }

void registerTwistOperator(OperatorRegistry& registry) {
    registry.add("Twist",
                 OperatorInfo{"look",
                              "Twists strands around a lock or clump: ropes, twisted locks.",
                              "rope twisted locks",
                              {}},
                 [] { return std::make_unique<TwistOp>(); });
}

} // namespace velloran
