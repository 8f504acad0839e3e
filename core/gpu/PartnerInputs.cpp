/*
 * Prepares the per-strand tables for steps that need a second source besides their own strands: a
 * reference shape, neighbours, a partner or a flow field. buildPartnerInputs finds the strands
 * entering the node and its cache entry, then hands both to the lowering for the step's kind. Each
 * lowering shown here first checks that the cached state still fits the strands and does not
 * depend on what the run itself changes, and refuses with a reason if it does. The restore and
 * tangle tables are rebuilt only when the strands or the state behind them become other objects.
 * The graph must have been evaluated beforehand, since everything is read from cached outputs.
 */
#include "gpu/PartnerInputs.h"

#include "gpu/FieldReads.h"
#include "gpu/FlowPartnerInputs.h"
#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/PartnerCacheEntry.h"
#include "gpu/boundParams.h"
#include "gpu/longestPolyline.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "graph/ParamSet.h"
#include "graph/PortValue.h"
#include "graph/ScalarField.h"
#include "guides/GuideSet.h"
#include "operators/BlendNeighborsOp.h"
#include "operators/BlendNeighborsSearch.h"
#include "operators/TangleOp.h"
#include "operators/TangleState.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace velloran::gpu {
namespace {

// Strands per block in buildRestore, and the grain of the loop in buildPairs.
constexpr std::size_t restoreGrain = 1024;

// Borrows its points, so it is valid only while the strand set or guide set it came from is alive
// and unchanged.
struct Polyline {
    const Vec3f* points = nullptr;
    std::size_t count = 0;
};

using ReferenceIndex = std::unordered_map<uint64_t, Polyline>;

// Uses the strands if given and reads the guides otherwise, so one of the two must not be null.
// Curves with fewer than two points have no segment and are left out. When an id occurs twice, the
// first curve with a segment wins, because try_emplace does not overwrite.
ReferenceIndex indexReference(const StrandSet* strands, const GuideSet* guides) {
    ReferenceIndex index;
    if (strands != nullptr) {
        const std::vector<uint64_t>& ids = strands->ids.get();
        const std::vector<uint64_t>& offsets = strands->offsets.get();
        const Vec3f* points = strands->points.get().data();
        for (std::size_t s = 0; s < ids.size(); ++s)
            if (offsets[s + 1] - offsets[s] > 1)
                index.try_emplace(ids[s],
                                  Polyline{points + offsets[s], offsets[s + 1] - offsets[s]});
    } else {
        for (const Guide& guide : guides->guides)
            if (guide.points.size() > 1)
                index.try_emplace(guide.id, Polyline{guide.points.data(), guide.points.size()});
    }
    return index;
}

struct BuiltRestore {
    std::shared_ptr<const RestoreInputs> inputs;
    float longest = 0.0f;
};

// Matches strands to references by id, not by position, so the reference may hold other strands or
// another order. Both tables start as zeros, and a strand without a match has only its first rest
// length changed, to -1.
BuiltRestore buildRestore(const StrandSet& strands, const ReferenceIndex& index) {
    const std::vector<uint64_t>& ids = strands.ids.get();
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    auto restLengths = std::make_shared<std::vector<float>>(strands.points.get().size(), 0.0f);
    auto firstSegments = std::make_shared<std::vector<float>>(4 * ids.size(), 0.0f);
    std::vector<float> lengths(ids.size(), 0.0f);
    // One resampling buffer per block of strands.
    const std::size_t blocks = (ids.size() + restoreGrain - 1) / restoreGrain;
    // The loop runs over blocks, hence the grain of 1 at its end. With 2500 strands there are
    // (2500 + 1023) / 1024 = 3 blocks, the last covering strands 2048 to 2499.
    parallelFor(
        0, blocks,
        [&](std::size_t block) {
            std::vector<Vec3f> resampled;
            const std::size_t begin = block * restoreGrain;
            const std::size_t end = std::min(ids.size(), begin + restoreGrain);
            for (std::size_t s = begin; s < end; ++s) {
                const std::size_t b = offsets[s];
                const std::size_t n = offsets[s + 1] - b;
                if (n == 0)
                    continue;
                (*restLengths)[b] = -1.0f;
                // A strand of one point has no segment to restore, so it is treated like one whose
                // id is not in the index and keeps the -1.
                const auto found = n < 2 ? index.end() : index.find(ids[s]);
                if (found == index.end())
                    continue;
                const Polyline& reference = found->second;
                const Vec3f* used = reference.points;
                // With equal point counts the reference is read in place; otherwise it is
                // resampled so that segment k of the strand has a segment k to compare with.
                if (reference.count != n) {
                    resampled.resize(n);
                    resamplePolylineInto(reference.points, reference.count, resampled.data(), n,
                                         1.0f);
                    used = resampled.data();
                }
                // Measured on the reference's own points, not the resampled ones, so the stored
                // length does not vary with the strand's point count.
                const float stored = polylineLength(reference.points, reference.count);
                (*restLengths)[b] = stored;
                lengths[s] = stored;
                // For a strand whose points start at 10 and number 4, entry 10 holds the whole
                // length and entries 11 to 13 hold segments 1 to 3.
                for (std::size_t k = 1; k < n; ++k)
                    (*restLengths)[b + k] = length(used[k] - used[k - 1]);
                const Vec3f first = used[1] - used[0];
                (*firstSegments)[4 * s] = first.x;
                (*firstSegments)[4 * s + 1] = first.y;
                (*firstSegments)[4 * s + 2] = first.z;
            }
        },
        1);
    auto inputs = std::make_shared<RestoreInputs>();
    inputs->restLengths = std::move(restLengths);
    inputs->firstSegments = std::move(firstSegments);
    BuiltRestore built;
    built.inputs = std::move(inputs);
    // max_element returns the end iterator for an empty vector, which must not be read, so no
    // strands give 0.
    built.longest =
        lengths.empty() ? 0.0f : std::max(0.0f, *std::max_element(lengths.begin(), lengths.end()));
    return built;
}

// There are three outcomes that succeed: no reference is needed or connected, the reference is
// another step of the run, or it is a cached output outside the run. Only the last fills
// nodeInputs.restore; the second contributes just a longest length.
bool lowerRestore(const GraphDocument& doc, const PartnerStep& step,
                  const std::shared_ptr<const StrandSet>& strands, PartnerCacheEntry& entry,
                  LookNodeInputs& nodeInputs, std::string& reason) {
    const LookStep& own = (*step.steps)[step.stepIndex];
    const std::string name = doc.nodeName(own.node);
    if (boundParams(doc, own.node).getString("mode", "") == "even")
        return true;
    if (own.input2 != -1) {
        const auto reference = cachedStrands(doc, (*step.steps)[std::size_t(own.input2)].node);
        // Strand s and point k must mean the same in both sets, so ids and offsets have to match
        // in full, order included.
        if (!reference || reference->ids.get() != strands->ids.get() ||
            reference->offsets.get() != strands->offsets.get()) {
            reason = name + "'s reference is other strands than it takes (the CPU's)";
            return false;
        }
        // Raises the value and never lowers it, as the node may already carry a longer length.
        if (reference->strandCount() > 0)
            nodeInputs.longest = std::max(nodeInputs.longest, longestPolyline(*reference));
        return true;
    }
    uint32_t source = 0;
    uint64_t output = 0;
    if (!doc.graph.inputSource(own.node, 1, &source, &output) || source == 0)
        return true;
    // The cached output would still show the state before the run, so a reference that depends on
    // the run's nodes cannot be read from it.
    if (dependsOnAny(doc, source, *step.runNodes)) {
        reason = name + "'s reference is made from what the run moves, through nodes the GPU "
                        "does not run (the CPU's)";
        return false;
    }
    const PortValue value = doc.graph.cachedOutputAt(source, output);
    const auto referenceStrands = sharedInput<StrandSet>(value);
    const auto referenceGuides = referenceStrands ? nullptr : sharedInput<GuideSet>(value);
    // The address of whichever object was found, strands before guides. It is null when the output
    // holds neither.
    const void* key = referenceStrands ? static_cast<const void*>(referenceStrands.get())
                                       : static_cast<const void*>(referenceGuides.get());
    if (key == nullptr) {
        reason = name + "'s reference is not evaluated";
        return false;
    }
    if (entry.strands != strands || entry.stateKey != key || !entry.restore) {
        const BuiltRestore built =
            buildRestore(*strands, indexReference(referenceStrands.get(), referenceGuides.get()));
        entry.strands = strands;
        entry.stateKey = key;
        // Owning the object behind the key keeps its address from being given to a new reference,
        // which would then pass for the old one.
        entry.stateKeeper = referenceStrands ? std::shared_ptr<const void>(referenceStrands)
                                             : std::shared_ptr<const void>(referenceGuides);
        entry.restore = built.inputs;
        entry.longestReference = built.longest;
    }
    nodeInputs.restore = entry.restore;
    // Taken from the entry rather than from a fresh build, so a cache hit reports the same length
    // as the build did.
    nodeInputs.longest = std::max(nodeInputs.longest, entry.longestReference);
    return true;
}

// Needs no cache entry, since the operator's own state is handed on as it is. The size test ties
// that state to the incoming strands: 100 strands need 101 offsets and 100 root normals.
bool lowerBlendNeighbors(const GraphDocument& doc, const PartnerStep& step,
                         const std::shared_ptr<const StrandSet>& strands,
                         LookNodeInputs& nodeInputs, std::string& reason) {
    const uint32_t node = (*step.steps)[step.stepIndex].node;
    const std::string name = doc.nodeName(node);
    std::shared_ptr<const BlendNeighborsState> state;
    // The operator keeps its neighbours under the strands it output.
    const bool kept = blendNeighborsCachedState(doc.graph.nodeOperatorConst(node),
                                                cachedStrands(doc, node), state) &&
                      state && state->offsets.size() == strands->strandCount() + 1 &&
                      state->rootNormals.size() == strands->strandCount();
    if (!kept) {
        reason = name + " keeps no neighbours for its result";
        return false;
    }
    const std::string region = boundParams(doc, node).getString("regionChannel", "");
    // The neighbours were found with the region values of the last evaluation, so they no longer
    // hold if the run rewrites that channel.
    if (!region.empty() && !channelKept(doc, *step.steps, step.stepIndex, region, step.rebound)) {
        reason = name + " blends within regions the run writes anew (the CPU's)";
        return false;
    }
    nodeInputs.blendNeighbors = std::move(state);
    return true;
}

// True when the fraction comes from a map or a field; a plain number is the same for the whole run
// and needs no further check.
bool fractionVaries(const ParamSet& params) {
    const auto value = params.values.find("fraction");
    return (value != params.values.end() && std::holds_alternative<MapRef>(value->second)) ||
           params.field("fraction") != nullptr;
}

// Whether the fraction picking the strands that stick reads what the run changes.
bool fractionChangedByRun(const GraphDocument& doc, const PartnerStep& step, const ParamSet& params,
                          const StrandSet& strands) {
    try {
        ScalarField field(params, "fraction", step.runScalp, nullptr);
        field.validate(strands);
        const auto value = params.values.find("fraction");
        const MapRef* map =
            value != params.values.end() ? std::get_if<MapRef>(&value->second) : nullptr;
        const FieldReads reads =
            fieldReads(doc, *step.steps, step.stepIndex, map, field.readsStrands());
        // A rewritten strand channel counts only when the step is rebound, whereas the other reads
        // count in either case.
        return reads.changed || reads.pointChannelRewritten || reads.readsStrands ||
               reads.readsInfluence || (reads.strandChannelRewritten && step.rebound);
    } catch (const std::exception&) {
        // A fraction that cannot be built or validated counts as changed, which leaves the node to
        // the CPU.
        return true;
    }
}

// Expects partner and spanRandom to hold one value per strand, which lowerTangle checks before the
// call.
std::shared_ptr<const TangleInputs> buildPairs(const StrandSet& strands, const TangleState& state) {
    const std::vector<uint64_t>& ids = strands.ids.get();
    const std::size_t count = ids.size();
    auto pairs = std::make_shared<std::vector<uint32_t>>(4 * count, 0u);
    parallelFor(
        0, count,
        [&](std::size_t s) {
            // A negative partner turns into a huge unsigned number, -1 into 0xFFFFFFFF, so the
            // single range test below catches it along with indices past the end.
            const uint32_t p = static_cast<uint32_t>(state.partner[s]);
            uint32_t* words = pairs->data() + 4 * s;
            if (p >= count) {
                words[0] = noPartner;
                return;
            }
            words[0] = p;
            // Mutual means the partner also picked this strand. Both then take the phase of the
            // one with the lower id: strands with ids 7 and 12 both use that of 7, so the pair
            // agrees. Each gets weight 0.5, and the two add up to 1. A one-sided pick keeps its
            // own phase and weight 1.
            const bool mutual = static_cast<uint32_t>(state.partner[p]) == s;
            const float phase =
                mutual && ids[p] < ids[s] ? state.spanRandom[p] : state.spanRandom[s];
            words[1] = std::bit_cast<uint32_t>(phase);
            words[2] = std::bit_cast<uint32_t>(mutual ? 0.5f : 1.0f);
        },
        restoreGrain);
    auto inputs = std::make_shared<TangleInputs>();
    inputs->pairs = std::move(pairs);
    return inputs;
}

// The partners come from the node's last result, so they are usable only if all that decided them
// still holds: the strand count, the clump and region channels, and the fraction of strands that
// stick.
bool lowerTangle(const GraphDocument& doc, const PartnerStep& step,
                 const std::shared_ptr<const StrandSet>& strands, PartnerCacheEntry& entry,
                 LookNodeInputs& nodeInputs, std::string& reason) {
    const uint32_t node = (*step.steps)[step.stepIndex].node;
    const std::string name = doc.nodeName(node);
    std::shared_ptr<const TangleState> state;
    const bool kept =
        tangleCachedState(doc.graph.nodeOperatorConst(node), cachedStrands(doc, node), state) &&
        state && state->partner.size() == strands->strandCount() &&
        state->spanRandom.size() == strands->strandCount();
    if (!kept) {
        reason = name + " keeps no partners for its result";
        return false;
    }
    const ParamSet params = boundParams(doc, node);
    // An empty name means that the partners were not limited by that channel, and the loop below
    // passes over it.
    const std::string clump = params.getBool("sameClump", false) ? "clumpId" : "";
    const std::string region = params.getString("regionChannel", "");
    for (const std::string& channel : {clump, region})
        if (!channel.empty() &&
            !channelKept(doc, *step.steps, step.stepIndex, channel, step.rebound)) {
            reason = name + " picks its partners by clumps or regions the run writes anew (the "
                            "CPU's)";
            return false;
        }
    // The first step has no earlier step that could change what the fraction reads, so the check
    // starts with the second.
    if (step.stepIndex > 0 && fractionVaries(params) &&
        fractionChangedByRun(doc, step, params, *strands)) {
        reason = name + " picks the strands that stick by a fraction the run changes (the CPU's)";
        return false;
    }
    // The key is the address of an array inside the state. The entry therefore keeps the whole
    // state alive, not just the array.
    if (entry.strands != strands || entry.stateKey != &state->partner || !entry.tangle) {
        entry.tangle = buildPairs(*strands, *state);
        entry.strands = strands;
        entry.stateKey = &state->partner;
        entry.stateKeeper = state;
    }
    nodeInputs.tangle = entry.tangle;
    return true;
}

} // namespace

bool buildPartnerInputs(LookInputs& cache, const GraphDocument& doc, const PartnerStep& step,
                        LookNodeInputs& nodeInputs, std::string& reason) {
    const LookStep& own = (*step.steps)[step.stepIndex];
    uint32_t source = 0;
    doc.graph.inputSource(own.node, 0, &source);
    const auto strands = cachedStrands(doc, source);
    if (!strands) {
        reason = "not evaluated";
        return false;
    }
    // A reference into the cache, so what a lowering stores through it is found again at the next
    // call for this node. The entry is made even if the lowering then refuses the step.
    auto& slot = cache.partnerCache[own.node];
    if (!slot)
        slot = std::make_shared<PartnerCacheEntry>();
    switch (static_cast<LookKind>(own.kind)) {
    case LookKind::RestoreLength:
        return lowerRestore(doc, step, strands, *slot, nodeInputs, reason);
    case LookKind::BlendNeighbors:
        return lowerBlendNeighbors(doc, step, strands, nodeInputs, reason);
    case LookKind::Tangle:
        return lowerTangle(doc, step, strands, *slot, nodeInputs, reason);
    default: // Flow: the driver sends kinds 21 to 24 only
        return detail::lowerFlow(doc, step, strands, *slot, nodeInputs, reason);
    }
}

} // namespace velloran::gpu
