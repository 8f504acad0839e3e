/*
 * Pairs a share of the strands with neighbours by root distance and pulls them toward their
 * partners over a span of their length. evaluate reads the parameters and channels, indexes the
 * roots of the possible partners, has pickTanglePartner choose for each strand and then has
 * pullTowardPartner move a copy of the points. All choices are finished before the first pull
 * starts. The pairing stays behind under cacheMutex_, next to a weak reference to the result, and
 * cachedState gives it out only for strands that match that result.
 */
#include "operators/TangleOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "graph/previewStrands.h"
#include "mesh/PointIndex.h"
#include "operators/pickTanglePartner.h"
#include "operators/pullTowardPartner.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

namespace {

// The per-strand channel when it has one value per strand, else null.
const std::vector<float>* strandSizedChannel(const StrandSet& strands, const std::string& name) {
    if (name.empty())
        return nullptr;
    const std::vector<float>* values = strands.strandChannel(name);
    // Callers index the result by strand without a bounds check, so a channel of any other size
    // has to count as missing.
    return values && values->size() == strands.strandCount() ? values : nullptr;
}

// The strands that may become partners: all, or those shown in the preview.
std::vector<uint32_t> partnerCandidates(const StrandSet& strands) {
    const std::vector<float>* preview = strandSizedChannel(strands, "_preview");
    // With preview values 1, 0 and 0.5 the list is strands 0 and 2, so a position in it is not a
    // strand number.
    std::vector<uint32_t> candidates;
    candidates.reserve(strands.strandCount());
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        if (!preview || (*preview)[i] >= 0.5f)
            candidates.push_back(static_cast<uint32_t>(i));
    return candidates;
}

// A pairing without partners, still sized to the strands so that it can be indexed like any other.
std::shared_ptr<const TangleState> lonePairing(uint64_t strands) {
    auto state = std::make_shared<TangleState>();
    state->partner.assign(strands, -1);
    state->spanRandom.assign(strands, 0.0f);
    return state;
}

} // namespace

std::string TangleOp::typeName() const { return "Tangle"; }

std::vector<Port> TangleOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

PortValue TangleOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Tangle");
    const ScalpMesh* scalp = context.scalp();
    ScalarField fraction(params(), "fraction", scalp, nullptr);
    fraction.validate(*input);
    ScalarField strength(params(), "strength", scalp, nullptr);
    strength.validate(*input);
    const auto start = static_cast<float>(params().getNumber("start", 0.3));
    const auto span = static_cast<float>(params().getNumber("span", 0.4));
    // Null leaves the restriction out: clumps is null when sameClump is off or the strands have no
    // clumpId value per strand, regions when the named channel is empty or lacking.
    const std::vector<float>* clumps =
        params().getBool("sameClump", true) ? strandSizedChannel(*input, "clumpId") : nullptr;
    const std::vector<float>* regions =
        strandSizedChannel(*input, params().getString("regionChannel", ""));
    // Forgets the earlier pairing before the work starts, so that cachedState finds nothing while
    // this runs or if it ends in an exception.
    setCachedState(nullptr, nullptr);

    const uint64_t count = input->strandCount();
    std::vector<Vec3f> roots(count);
    parallelFor(
        0, count,
        [&](std::size_t i) {
            roots[i] = input->strandPointCount(i) > 0 ? input->strandPoints(i)[0] : Vec3f{};
        },
        256);
    const std::vector<uint32_t> candidates = partnerCandidates(*input);
    // With no possible partner the input itself is the result. It is still cached with an all -1
    // pairing, so that cachedState can tell "no partners" from "not this node's result".
    if (candidates.empty()) {
        setCachedState(input, lonePairing(count));
        return strandsValue(input);
    }
    // Filled in the order of candidates: entry k is the root of strand candidates[k], not of
    // strand k.
    std::vector<Vec3f> candidateRoots(candidates.size());
    std::transform(candidates.begin(), candidates.end(), candidateRoots.begin(),
                   [&](uint32_t c) { return roots[c]; });
    const PointIndex index(std::move(candidateRoots));

    // Limits for the centre of a span. With start 0.3 and span 0.4, halfSpan is 0.2, low is 0.5
    // and high is 0.9; a span centred at low then begins exactly at start, and one centred at high
    // ends at 1.1. With start and span both 1, low is capped at 1 and high is raised to it, so the
    // limits never cross.
    const float halfSpan = span * 0.5f;
    const float low = std::min(start + halfSpan, 1.0f);
    // A span may run past the tip by up to a quarter of its length.
    const float high = std::max(low, 1.0f - halfSpan * 0.5f);
    // A clump or region limit raises the neighbour count from 7 to 24, because many of the nearest
    // roots may lie in another clump or region and drop out.
    const TanglePairing pairing{
        .strands = *input,
        .fraction = fraction,
        .index = index,
        .candidates = candidates,
        .clumps = clumps,
        .regions = regions,
        .roots = roots,
        .neighbours = clumps || regions ? 24u : 7u,
        .radius = static_cast<float>(params().getNumber("radius", 0.4)),
        .spanLow = low,
        .spanHigh = high,
        .seed = static_cast<uint64_t>(params().getInt("seed", 0)),
    };
    std::vector<int64_t> partners(count, -1);
    std::vector<float> centres(count, 0.0f);
    auto state = std::make_shared<TangleState>();
    state->spanRandom.assign(count, 0.0f);
    // Each iteration writes only the entries of its own strand, so the threads need no lock.
    parallelFor(
        0, count,
        [&](std::size_t i) {
            const TangleChoice choice = pickTanglePartner(pairing, i);
            partners[i] = choice.partner;
            state->spanRandom[i] = choice.spanRandom;
            centres[i] = choice.centre;
        },
        256);
    // Narrows the 64-bit indices used here to the 32-bit entries that TangleState holds; -1 stays
    // -1.
    state->partner.assign(partners.begin(), partners.end());

    // The pull writes to a copy and is given the input as well, so a partner's original position
    // can be read even after its own points have moved.
    auto out = std::make_shared<StrandSet>(*input);
    Vec3f* points = out->mutablePoints().data();
    const TanglePull pull{
        .input = *input,
        .strength = strength,
        .partners = partners,
        .centres = centres,
        .halfSpan = halfSpan,
        .reach = static_cast<float>(params().getNumber("reach", 0.25)),
    };
    parallelFor(
        0, count, [&](std::size_t i) { pullTowardPartner(pull, points, i); }, 256);
    std::shared_ptr<const StrandSet> result = std::move(out);
    // The key has to be the very object that is returned, since cachedState compares later strands
    // with it.
    setCachedState(result, std::move(state));
    return strandsValue(result);
}

void TangleOp::setCachedState(std::shared_ptr<const StrandSet> strands,
                              std::shared_ptr<const TangleState> state) {
    const std::lock_guard lock(cacheMutex_);
    // Held weakly, so the cache does not keep a whole strand set alive once its last owner lets
    // go.
    cacheKey_ = strands;
    cachedState_ = std::move(state);
}

void TangleOp::afterAffect(std::shared_ptr<const StrandSet> own,
                           std::shared_ptr<const StrandSet> blended) {
    const std::lock_guard lock(cacheMutex_);
    // Moves the key to the blended strands only if own is still the current result. The null test
    // is needed because an expired key also locks to null and would equal a null own.
    if (own && cacheKey_.lock() == own)
        cacheKey_ = blended;
}

std::shared_ptr<const TangleState>
TangleOp::cachedState(const std::shared_ptr<const StrandSet>& strands) const {
    const std::lock_guard lock(cacheMutex_);
    if (!strands || !cachedState_ || !lostPreviewChannel(cacheKey_.lock(), strands))
        return nullptr;
    // The caller shares ownership, so a later setCachedState cannot take the pairing away while it
    // is being read.
    return cachedState_;
}

bool tangleCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                       std::shared_ptr<const TangleState>& out) {
    // Any operator may be passed: the cast gives null for other types. The output argument is
    // written only on success, so on false the caller still has its earlier value.
    const auto* tangle = dynamic_cast<const TangleOp*>(&op);
    if (!tangle)
        return false;
    std::shared_ptr<const TangleState> state = tangle->cachedState(strands);
    if (!state)
        return false;
    out = std::move(state);
    return true;
}

std::vector<ParamSpec> TangleOp::paramSpecs() const {
    using detail::withUnit;
    return {
        withUnit(
            ParamSpec("fraction", 0.5, "Fraction of strands that stick to a neighbor (mappable)")
                .softRange(0.0, 1.0),
            "fraction"),
        withUnit(
            ParamSpec("radius", 0.4, "How far apart the roots of stuck strands can be, scene units")
                .min(1e-6)
                .softRange(0.01, 2.0),
            "length"),
        withUnit(ParamSpec("strength", 0.8,
                           "How close stuck strands come, 0-1 (1: they meet) (mappable)")
                     .range(0.0, 1.0),
                 "fraction"),
        ParamSpec("start", 0.3, "Where along the length spans can begin, 0 root to 1 tip")
            .range(0.0, 1.0),
        withUnit(ParamSpec("span", 0.4, "Length of the stuck span, a fraction of the strand")
                     .range(0.01, 1.0),
                 "fraction"),
        ParamSpec("sameClump", true,
                  "Strands stick only to strands of their own clump (the clumpId channel a Clump "
                  "writes), never across the gap to the next clump"),
        ParamSpec("regionChannel", std::string("region"),
                  "Channel numbering each strand's region (an Interpolate's regionMap writes "
                  "region): strands stick only to strands of their own region; empty, or a "
                  "channel the strands lack: across regions")
            .advanced()
            .readsChannel(true),
        withUnit(ParamSpec("reach", 0.25,
                           "How far a strand is pulled to its partner at most, scene units: "
                           "farther apart there, they do not stick (0: no limit)")
                     .min(0.0)
                     .softRange(0.0, 1.0),
                 "length"),
        ParamSpec("seed", 0LL, "Random seed").advanced().notAnimatable(),
    };
}

// evaluate takes the scalp from the context and not from an input port, so the dependency is
// declared here.
std::vector<std::string> TangleOp::graphInputsRead() const { return {"scalp"}; }

std::string TangleOp::role() const { return "look"; }

// The factory makes a new TangleOp on each call, so every node has its own cache and mutex.
void registerTangleOperator(OperatorRegistry& registry) {
    registry.add(
        "Tangle",
        OperatorInfo{"look", "Strands stuck together: mats and wet hair.", "mats matted stuck", {}},
        [] { return std::make_unique<TangleOp>(); });
}

} // namespace velloran
