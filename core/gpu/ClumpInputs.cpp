/*
 * Turns the center plan a Clump or a Wet level kept for its cached result into the record the GPU
 * step reads, and caches it per node and level. lowerClump finds the cache entry, has buildBase
 * fill the parts that follow from the result alone, then decides whether the plan's own curves
 * serve or the centers must come from strands of the run. In the second case a copy of the base
 * drops its curves and names those strands, with a sub-run attached when a centers' branch makes
 * them. The seeded variation goes in last, into another copy, because a record already handed out
 * is shared and must not change.
 */
#include "gpu/ClumpInputs.h"

#include "gpu/FieldReads.h"
#include "gpu/LookCentersRun.h"
#include "gpu/LookChain.h"
#include "gpu/LookInputs.h"
#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/SubRuns.h"
#include "gpu/boundParams.h"
#include "gpu/longestPolyline.h"
#include "gpu/lowerChain.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "mesh/PointIndex.h"
#include "operators/WetOp.h"
#include "operators/clump/ClumpPlan.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <optional>

namespace velloran::gpu {

// Replaced as a whole when the node's cached result is another object. base, moved and handed are
// copies of one record that share their tables through pointers, so a further copy costs little.
struct ClumpCacheEntry {
    std::shared_ptr<const StrandSet> result; // the node's own result the entry was built for
    std::shared_ptr<const ClumpInputs> base;
    std::vector<uint64_t> centerIds;
    bool hasVariation = false;
    uint64_t variationSeed = 0;
    std::shared_ptr<const std::vector<float>> variation;
    // Set before the strands are looked up, so a failure is remembered as well: with this set and
    // moved null, later calls refuse without trying again until the result changes.
    bool tried = false;
    // True when the picks came from centerStrands for want of completeCenters; lowerClump then has
    // to ask whether the run changes the centerWeight behind them.
    bool pickedByOperator = false;
    bool fromBranch = false;
    std::shared_ptr<const ClumpInputs> moved;  // the run-dependent inputs
    std::shared_ptr<const ClumpInputs> handed; // the last record handed out, with its source
    std::shared_ptr<const ClumpInputs> handedFrom;
};

namespace {

constexpr std::size_t shareGrain = 16;
// Together with the leading count this fills the nine words of shareRowWords exactly; raising it
// alone would let a row run into the next center's.
constexpr std::size_t maxShareNeighbors = 8;
constexpr uint32_t noStrand = 0xFFFFFFFFu;

// Lists for each center the nearest other centers by anchor. With three centers that all have
// strands and k = 2, a row holds 2, the two other indices and six zeros.
std::shared_ptr<const std::vector<uint32_t>> shareTable(const ClumpPlan& plan, std::size_t k) {
    const std::size_t count = plan.anchors.size();
    const bool strandPerCenter = plan.axisStrands.size() == count;
    auto table = std::make_shared<std::vector<uint32_t>>(shareRowWords * count, 0u);
    const PointIndex index(plan.anchors);
    parallelFor(
        0, count,
        [&](std::size_t c) {
            // The row stays all zero, which reads as no neighbours.
            if (strandPerCenter && plan.axisStrands[c] == noStrand)
                return;
            std::array<std::size_t, maxShareNeighbors + 1> found{};
            std::array<float, maxShareNeighbors + 1> distances{};
            // One more than k is asked for because a center normally finds itself. Where anchors
            // coincide it may be missing from the results, and the kept < k test then ends the row
            // at k.
            const std::size_t n =
                index.nearest(plan.anchors[c], k + 1, found.data(), distances.data());
            uint32_t* row = table->data() + shareRowWords * c;
            uint32_t kept = 0;
            for (std::size_t j = 0; j < n && kept < k; ++j) {
                // A neighbour without a strand is dropped and no farther one takes its place, so
                // the count in row[0] can be below k.
                if (found[j] == c || (strandPerCenter && plan.axisStrands[found[j]] == noStrand))
                    continue;
                row[1 + kept++] = static_cast<uint32_t>(found[j]);
            }
            row[0] = kept;
        },
        shareGrain);
    return table;
}

// Writes to the entry only at the end, so a failure leaves it without a base and the next call
// tries again.
bool buildBase(const std::string& name, const ClumpPlan* plan, const ParamSet& params,
               const std::shared_ptr<const StrandSet>& reaching, ClumpCacheEntry& entry,
               std::string& reason) {
    if (plan == nullptr || !plan->assignment) {
        reason = name + " keeps no center choice for its result";
        return false;
    }
    const std::size_t count = plan->axes.size();
    // Anchors, IDs and axes are all indexed by center number later on, so their counts must agree.
    if (plan->centerIds.size() != count || plan->anchors.size() != count) {
        reason = name + " keeps no centers' IDs";
        return false;
    }
    auto base = std::make_shared<ClumpInputs>();
    base->centerOfStrand = plan->assignment;
    base->centerCount = count;
    auto curves = std::make_shared<std::vector<Vec3f>>();
    curves->reserve(count * kAxisPoints);
    for (const ClumpAxis& axis : plan->axes)
        curves->insert(curves->end(), axis.begin(), axis.end());
    base->centerCurves = std::move(curves);
    base->centerNormals = std::make_shared<const std::vector<Vec3f>>(plan->normals);
    if (params.getNumber("copyAmount", 0.0) > 0.0 && count > 1) {
        const auto wanted = static_cast<std::size_t>(
            std::clamp<long long>(params.getInt("copyNeighbors", 1), 1, maxShareNeighbors));
        // k can't exceed the number of other centers: with 3 centers and copyNeighbors 5 it is
        // min(2, 5) = 2.
        base->shareTable = shareTable(*plan, std::min(count - 1, wanted));
    }
    if (params.getString("pastTip", "gather") == "extend" && reaching)
        base->longest = longestPolyline(*reaching);
    // Kept beside the base so that a new seed can remake the variation without fetching the plan
    // again.
    entry.centerIds = plan->centerIds;
    entry.base = std::move(base);
    return true;
}

// The strands serving as centers when the run moves them; empty when they cannot be had.
std::vector<uint32_t> chosenCenters(const GraphDocument& doc, const ClumpPlan& plan,
                                    const std::string& from, uint32_t centersNode, bool firstOutput,
                                    ClumpCacheEntry& entry) {
    const std::size_t count = plan.axes.size();
    std::vector<uint32_t> chosen;
    if (from == "pick") {
        const bool complete = !plan.completeCenters.empty();
        const std::vector<uint64_t>& list = complete ? plan.completeCenters : plan.centerStrands;
        entry.pickedByOperator = !complete;
        // A longer list is accepted and only its first count entries are used; a shorter one would
        // leave centers without a strand.
        if (list.size() < count)
            return {};
        for (std::size_t c = 0; c < count; ++c)
            chosen.push_back(static_cast<uint32_t>(list[c]));
    } else if (from == "inputPoints") {
        if (plan.axisStrands.size() != count)
            return {};
        // A center without a strand gets index 0 as a filler, which keeps the list aligned with
        // the center numbers.
        for (const uint32_t strand : plan.axisStrands)
            chosen.push_back(strand == noStrand ? 0u : strand);
    } else if (from == "inputCurves" && firstOutput && centersBranchEnabled()) {
        const auto centers = cachedStrands(doc, centersNode);
        if (!centers || plan.axisStrands.size() != count)
            return {};
        // The shown strands are those "_preview" selects; all without the channel.
        const std::vector<float>* preview = centers->strandChannel("_preview");
        std::vector<uint32_t> shown;
        const std::vector<uint64_t>& offsets = centers->offsets.get();
        for (std::size_t s = 0; s < centers->strandCount(); ++s)
            if (preview == nullptr || (*preview)[s] >= 0.5f)
                shown.push_back(static_cast<uint32_t>(s));
        // axisStrands counts among the shown strands only, so it is mapped back to the whole set.
        // With "_preview" values 1, 0, 1 shown is {0, 2}, and an axisStrands value of 1 means
        // strand 2. One index out of range, noStrand included, or one strand under two points
        // gives up the whole list.
        for (std::size_t c = 0; c < count; ++c) {
            const uint32_t index = plan.axisStrands[c];
            if (index >= shown.size() || offsets[shown[index] + 1] - offsets[shown[index]] < 2)
                return {};
            chosen.push_back(shown[index]);
        }
        // Set only once each center has its strand; it makes lowerClump plan a sub-run of the
        // branch.
        entry.fromBranch = true;
    }
    return chosen;
}

// Tells whether the run could change the weights the operator picked its centers by. What can't be
// determined, such as missing input strands or a field that throws, counts as changed, so the
// caller refuses instead of keeping picks that may no longer hold.
bool centerWeightChangedByRun(const GraphDocument& doc, const LookChain& chain, std::size_t i,
                              const ParamSet& params, const LoweringInputs& lowering,
                              const std::shared_ptr<const StrandSet>& reaching) {
    if (!reaching)
        return true;
    try {
        ScalarField field(params, "centerWeight", lowering.runScalp, nullptr);
        field.validate(*reaching);
        const auto value = params.values.find("centerWeight");
        const MapRef* map =
            value != params.values.end() ? std::get_if<MapRef>(&value->second) : nullptr;
        const FieldReads reads = fieldReads(doc, chain.steps, i, map, field.readsStrands());
        // Two of these reads count only under a condition: a rewritten strand channel when the run
        // is rebound, and the influence unless the Interpolate's parameters were kept.
        return reads.changed || reads.pointChannelRewritten || reads.readsStrands ||
               (reads.strandChannelRewritten && lowering.rebound) ||
               (reads.readsInfluence && !lowering.interpolateParamsKept);
    } catch (const std::exception&) {
        return true;
    }
}

// Hashes the center's ID, not its index, so a center keeps its values when its position in the
// list shifts. Each float mixes its own constant into the seed, without which the three would be
// equal; the fourth stays 0.
std::shared_ptr<const std::vector<float>> variationOf(const std::vector<uint64_t>& ids,
                                                      uint64_t seed) {
    auto variation = std::make_shared<std::vector<float>>(4 * ids.size(), 0.0f);
    for (std::size_t c = 0; c < ids.size(); ++c) {
        (*variation)[4 * c] = unitFloat(hashCombine(ids[c], uint64_t(seed ^ 0x57e4aU)));
        (*variation)[4 * c + 1] = unitFloat(hashCombine(ids[c], uint64_t(seed ^ 0x2ad1bU)));
        (*variation)[4 * c + 2] = unitFloat(hashCombine(ids[c], uint64_t(seed ^ 0xf1a7U)));
    }
    return variation;
}

} // namespace

bool lowerClump(LookInputs& cache, const GraphDocument& doc, const LookChain& chain, std::size_t i,
                const LookNode& node, LoweringInputs& lowering, LookNodeInputs& out,
                std::string& reason) {
    const LookStep& step = chain.steps[i];
    const uint32_t id = step.node;
    const std::string name = doc.nodeName(id);
    const auto result = cachedStrands(doc, id);
    // The level is part of the key because the levels of one Wet node share a node id and a result
    // but have separate plans.
    auto& slot = cache.clumpCache[{id, step.level}];
    // Identity is enough here: the entry keeps the old result alive, so a new strand set can't
    // turn up at the same address.
    if (!slot || slot->result != result) {
        slot = std::make_shared<ClumpCacheEntry>();
        slot->result = result;
    }
    ClumpCacheEntry& entry = *slot;
    const uint64_t seed = node.seed;
    const bool wetLevel = step.level >= 0;

    // The center plan is copied out only when something is built from it.
    std::optional<ClumpPlan> plan;
    ParamSet params;
    // A Wet level reads its plan and parameters from the state kept for this result, not from the
    // node's bound parameters, and both lists must reach this level.
    if (wetLevel) {
        std::shared_ptr<const WetState> wet;
        if (!wetCachedState(doc.graph.nodeOperatorConst(id), result, wet) || !wet ||
            wet->levelPlans.size() <= std::size_t(step.level) ||
            wet->levelParams.size() <= std::size_t(step.level)) {
            reason = name + " keeps no center choice for its result";
            return false;
        }
        plan = wet->levelPlans[std::size_t(step.level)];
        params = wet->levelParams[std::size_t(step.level)];
    } else {
        params = boundParams(doc, id);
    }
    // Fetches a Clump's plan on first use and keeps it for the rest of the call, so buildBase and
    // chosenCenters share one copy. The pointer is into the local plan and must not outlive this
    // function.
    const auto takePlan = [&]() -> const ClumpPlan* {
        if (!plan && !wetLevel) {
            ClumpPlan kept;
            if (!cachedClumpPlan(doc.graph.nodeOperatorConst(id), result, kept))
                return nullptr;
            plan = std::move(kept);
        }
        return plan ? &*plan : nullptr;
    };
    uint32_t source = 0;
    doc.graph.inputSource(id, 0, &source);
    const auto reaching = cachedStrands(doc, source);
    if (!entry.base && !buildBase(name, takePlan(), params, reaching, entry, reason))
        return false;

    const std::string from = params.getString("centersFrom", "pick");
    uint32_t centersNode = source;
    uint64_t centersOutput = 0;
    if (from != "pick") {
        uint32_t second = 0;
        if (!doc.graph.inputSource(id, 1, &second, &centersOutput)) {
            reason = name + " has no centers connected";
            return false;
        }
        // Picked centers and those chosen by input points are strands of input 0, so the test for
        // moving centers must look at that source and not at the second input.
        if (from != "inputPoints")
            centersNode = second;
    }
    std::shared_ptr<const ClumpInputs> inputs = entry.base;
    // Wet levels above 0 take the moved path even if the centers' node does not depend on the run.
    const bool fixedChecked = !wetLevel || step.level == 0;
    if (!fixedChecked || dependsOnAny(doc, centersNode, lowering.runNodes)) {
        if (!entry.tried) {
            entry.tried = true;
            const ClumpPlan* kept = takePlan();
            std::vector<uint32_t> chosen;
            if (kept != nullptr)
                chosen = chosenCenters(doc, *kept, from, centersNode, centersOutput == 0, entry);
            // A plan without axes rightly yields an empty list; with axes, an empty list means the
            // strands could not be had.
            if (!chosen.empty() || (kept != nullptr && kept->axes.empty())) {
                auto moved = std::make_shared<ClumpInputs>(*entry.base);
                moved->centerCurves = nullptr;
                moved->chosenCenters =
                    std::make_shared<const std::vector<uint32_t>>(std::move(chosen));
                entry.moved = std::move(moved);
            }
        }
        if (!entry.moved) {
            reason = name + "'s centers move with the strands the run moves, and are not strands "
                            "it takes";
            return false;
        }
        // Asked again on each call, unlike the choice itself, because the answer depends on this
        // run's chain and inputs.
        if (entry.pickedByOperator && !wetLevel &&
            centerWeightChangedByRun(doc, chain, i, params, lowering, reaching)) {
            reason = name + " picks its centers by a centerWeight the run changes (the CPU's)";
            return false;
        }
        inputs = entry.moved;
        if (entry.fromBranch) {
            SubRunInputs sub;
            sub.partLines = lowering.partLines;
            sub.runScalp = lowering.runScalp;
            sub.runNodes = lowering.runNodes;
            sub.guideOverrides = lowering.guideOverrides;
            std::shared_ptr<const LookCentersRun> run;
            if (!planCentersRun(cache, doc, id, centersNode, sub, run, reason))
                return false;
            // The indices were taken from the cached strands, while the branch's run may make
            // fewer: index 5 is refused when it makes 5 strands.
            const uint64_t made = run->strands ? run->strands->strandCount() : 0;
            for (const uint32_t strand : *inputs->chosenCenters)
                if (strand >= made) {
                    reason = name + "'s centers are other strands than its centers' branch makes";
                    return false;
                }
            // The sub-run belongs to this call, so it goes into a copy and entry.moved stays free
            // of it.
            auto withRun = std::make_shared<ClumpInputs>(*inputs);
            withRun->centersRun = std::move(run);
            inputs = std::move(withRun);
        }
    }
    // The flag is needed besides the seed because variationSeed starts at 0, which may be a real
    // seed.
    if (!entry.hasVariation || entry.variationSeed != seed) {
        entry.variation = variationOf(entry.centerIds, seed);
        entry.variationSeed = seed;
        entry.hasVariation = true;
    }
    // While source and variation are the same objects, the same record is handed out again. With a
    // centers' branch inputs is a fresh copy on each call, so a new record is made each time.
    if (!entry.handed || entry.handedFrom != inputs || entry.handed->variation != entry.variation) {
        auto withVariation = std::make_shared<ClumpInputs>(*inputs);
        withVariation->variation = entry.variation;
        entry.handed = std::move(withVariation);
        entry.handedFrom = inputs;
    }
    out.clump = entry.handed;
    return true;
}

} // namespace velloran::gpu
