/*
 * Lays every strand it rewrites along the painted flow, reading the scalp and the flow field as
 * graph inputs by name, not through ports. A run checks the lift field, learns from
 * beginIncrementalRewrite which strands need work, reshapes those, then records the flow, the
 * scalp and the result under a mutex. The GPU preview later asks for that record through
 * flowCachedState, and afterAffect moves the record to the blended strands when they replace the
 * result.
 */
#include "operators/FlowOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "graph/previewStrands.h"
#include "guides/FlowField.h"
#include "mesh/ScalpMesh.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/layStrandOnFlow.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

namespace velloran {

std::string FlowOp::typeName() const { return "Flow"; }

std::vector<Port> FlowOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port FlowOp::output() const { return Port{"out", PortType::Curves}; }

bool FlowOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                 const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Flow");
    // These shared handles keep the scalp and the flow alive for the whole run; the lift field and
    // the laying settings below take plain pointers from them.
    const std::shared_ptr<const ScalpMesh> scalp = sharedInput<ScalpMesh>(context.input("scalp"));
    const std::shared_ptr<const FlowField> flow = sharedInput<FlowField>(context.input("flow"));
    ScalarField lift(params(), "lift", scalp.get(), nullptr);
    lift.validate(*input);

    // A start that ends returns before the cache block, so the state remembered from an earlier
    // run stays as it was.
    const RewriteStart start =
        beginIncrementalRewrite(record, *input, lift.isStrandLocal(), output, outputChanges);
    if (start.ends())
        return start.result();
    auto out = start.writableOutput(*input, PointWrites::reshaped);
    std::vector<Vec3f>& points = out->mutablePoints();
    // A missing field and one without arrows count as the same case: the laying and the cache both
    // get null, so the preview sees what the strands were really laid with.
    const bool haveFlow = flow && !flow->empty();
    if (!haveFlow)
        context.warn("no flow arrows: draw some with the Flow tool; strands lie along their own "
                     "direction");
    // The angle from rollRandom becomes radians here, so the default of 6 degrees is passed on as
    // about 0.105.
    const FlowLaying laying{
        .input = *input,
        .scalp = scalp.get(),
        .flow = haveFlow ? flow.get() : nullptr,
        .lift = lift,
        .bend = static_cast<float>(params().getNumber("bend", 0.6)),
        .rollRandom = static_cast<float>(params().getNumber("rollRandom", 6.0)) * 0.017453292f,
        .seed = static_cast<uint64_t>(params().getInt("seed", 0)),
    };
    Vec3f* written = points.data();
    reshapeStrands(start.rewrite, *out, *input, outputChanges,
                   [&](std::size_t i) { layStrandOnFlow(laying, written, i); });
    // One handle becomes both the output and the cache key, because the key is compared by pointer
    // and not by content.
    std::shared_ptr<const StrandSet> result = std::move(out);
    output = strandsValue(result);

    // The fields are set together under one lock, so a reader can't pair the flow of one run with
    // the scalp of another. The lock comes after the laying, so readers don't wait for it.
    const std::lock_guard lock(cacheMutex_);
    cacheKey_ = result;
    cachedFlow_ = haveFlow ? flow : nullptr;
    cachedScalp_ = scalp;
    cacheValid_ = true;
    return true;
}

void FlowOp::afterAffect(std::shared_ptr<const StrandSet> own,
                         std::shared_ptr<const StrandSet> blended) {
    const std::lock_guard lock(cacheMutex_);
    // The test for a null own matters: an expired key also locks to null and would otherwise
    // compare equal to it. Strands that are not the last result leave the key alone.
    if (own && cacheKey_.lock() == own)
        cacheKey_ = blended;
}

bool FlowOp::cachedState(const std::shared_ptr<const StrandSet>& strands, FlowState& out) const {
    const std::lock_guard lock(cacheMutex_);
    if (!strands || !cacheValid_ || !lostPreviewChannel(cacheKey_.lock(), strands))
        return false;
    // Reached only on a match, so out is untouched when the answer is false. The flow is held
    // strongly, the scalp weakly: a match can give a flow with a null scalp.
    out.flow = cachedFlow_;
    out.scalp = cachedScalp_.lock();
    return true;
}

bool flowCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                     FlowState& out) {
    const auto* flow = dynamic_cast<const FlowOp*>(&op);
    return flow && flow->cachedState(strands, out);
}

// The defaults of bend, rollRandom and seed appear again as fallbacks in run; change both places
// together.
std::vector<ParamSpec> FlowOp::paramSpecs() const {
    using detail::withUnit;
    return {
        withUnit(ParamSpec("lift", 12.0, "Angle off the skin at the root, degrees (mappable)")
                     .softRange(0.0, 90.0),
                 "angle"),
        withUnit(ParamSpec("bend", 0.6,
                           "How much the angle falls toward the tip, 0-1 (1: the tip lies on the "
                           "skin)")
                     .range(0.0, 1.0),
                 "fraction"),
        withUnit(ParamSpec("rollRandom", 6.0,
                           "Up to this many degrees of random turn of each strand around the "
                           "scalp's normal, off the flow")
                     .min(0.0)
                     .softRange(0.0, 45.0),
                 "angle"),
        ParamSpec("seed", 0LL, "Random seed").advanced().notAnimatable(),
    };
}

// The same names that run looks up in the context; keep the two in step.
std::vector<std::string> FlowOp::graphInputsRead() const { return {"scalp", "flow"}; }

// "grow" while its catalogue category is "shape", on purpose.
std::string FlowOp::role() const { return "grow"; }

void registerFlowOperator(OperatorRegistry& registry) {
    registry.add("Flow",
                 OperatorInfo{"shape",
                              "Lays short hair along the flow arrows painted on the scalp.",
                              "arrows comb short hair direction",
                              {}},
                 [] { return std::make_unique<FlowOp>(); });
}

} // namespace velloran
