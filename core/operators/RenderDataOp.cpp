/*
 * Writes the per-point opacity channel on a copy of the incoming strands. run gathers the
 * parameters into one OpacityPass, lets beginIncrementalRewrite settle whether to end early, redo
 * part or redo everything, then fills the channel in parallel through writeStrandOpacity. A
 * partial run continues from the previous output's values, while a full run adds the channel with
 * a default of 1.
 */
#include "operators/RenderDataOp.h"

#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/look/reuseChannel.h"
#include "operators/look/writeStrandOpacity.h"
#include "operators/requireStrands.h"
#include "operators/writableCopy.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

namespace velloran {

std::string RenderDataOp::typeName() const { return "RenderData"; }

std::vector<Port> RenderDataOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

bool RenderDataOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                       const IncrementalInput* record, PortValue& output,
                       StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "RenderData");
    const StrandSet& strands = *input;
    ScalarField opacity(params(), "opacity", context.scalp(), nullptr);
    opacity.validate(strands);
    OpacityPass pass;
    pass.strands = &strands;
    pass.opacity = &opacity;
    pass.profile = params().getRamp("opacityProfile", Ramp(1.0f));
    pass.random = static_cast<float>(params().getNumber("opacityRandom", 0.0));
    pass.seed = static_cast<uint64_t>(params().getInt("seed", 0));

    // Redoing only the listed strands is right only if no strand's opacity depends on another
    // strand, hence isStrandLocal.
    const RewriteStart start =
        beginIncrementalRewrite(record, strands, opacity.isStrandLocal(), output, outputChanges);
    if (start.ends())
        return start.result();
    const std::optional<StrandRewrite>& rewrite = start.rewrite;

    auto out = std::make_shared<StrandSet>(strands);
    // Strands that are not listed keep the values held in the previous output's channel, so a
    // partial run must start from that channel and not from a new one.
    std::vector<float>* values = rewrite ? reuseChannel(*out, "opacity", true, *rewrite->previous,
                                                        mayTakeOver(*record, rewrite->previous))
                                         : &out->addPointChannel("opacity", 1.0f);
    // Only the reuse branch can give null, as the other takes an address. Leaving here comes
    // before output is assigned below.
    if (!values)
        return false;
    pass.out = values->data();
    // With no common point count m is 0 and the table stays empty. For m = 5 the profile is read
    // at 0, 0.25, 0.5, 0.75 and 1; a single point reads the root, which avoids dividing by zero.
    const uint64_t m = out->uniformPointCount();
    pass.table.resize(m);
    for (uint64_t j = 0; j < m; ++j)
        pass.table[j] =
            pass.profile.evaluate(m > 1 ? static_cast<float>(j) / static_cast<float>(m - 1) : 0.0f);

    if (rewrite) {
        // Listed strands keep their roots (list changes never move them), so an opacity that
        // does not read the strands keeps its previous values there.
        if (opacity.readsStrands()) {
            const std::vector<uint32_t>& changed = rewrite->strands->strands;
            parallelFor(
                0, changed.size(), [&](std::size_t k) { writeStrandOpacity(pass, changed[k]); },
                128);
        }
        *outputChanges = *rewrite->changes;
    } else {
        parallelFor(
            0, strands.strandCount(), [&](std::size_t i) { writeStrandOpacity(pass, i); }, 256);
    }
    output = strandsValue(std::move(out));
    return true;
}

std::vector<ParamSpec> RenderDataOp::paramSpecs() const {
    using detail::withUnit;
    // The fallbacks run passes for opacityProfile, opacityRandom and seed repeat these defaults,
    // so change both together.
    return {
        withUnit(ParamSpec("opacity", 1.0,
                           "How opaque each strand is, 0-1 (mappable), times opacityProfile")
                     .range(0.0, 1.0)
                     .inGroup("Opacity"),
                 "fraction"),
        ParamSpec("opacityProfile", Ramp(1.0f),
                  "Opacity along the strand, root to tip, times opacity")
            .inGroup("Opacity"),
        withUnit(
            ParamSpec("opacityRandom", 0.0, "Each strand up to this share less opaque, at random")
                .range(0.0, 1.0)
                .inGroup("Opacity"),
            "fraction"),
        ParamSpec("seed", 0LL, "Random seed").notAnimatable().advanced(),
    };
}

// The opacity field is built with context.scalp(), so the result can depend on the scalp as well
// as on the strands.
std::vector<std::string> RenderDataOp::graphInputsRead() const { return {"scalp"}; }

// Must name the same channel that run writes.
std::vector<ChannelUse> RenderDataOp::channelsWritten() const {
    return {ChannelUse{"opacity", {}, false}};
}

std::string RenderDataOp::role() const { return "color"; }

void registerRenderDataOperator(OperatorRegistry& registry) {
    registry.add("RenderData",
                 OperatorInfo{"color",
                              "Render controls per strand for the shader: opacity along the "
                              "strands.",
                              "opacity shader",
                              {}},
                 [] { return std::make_unique<RenderDataOp>(); });
}

} // namespace velloran
