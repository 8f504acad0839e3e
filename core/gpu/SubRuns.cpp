/*
 * Plans the side branches of a run, a Merge's second input or the branch behind a Clump's centers,
 * as runs of their own. Both planners collect a chain, its planned nodes and its start strands,
 * then go through lowerSubRun, which keeps one entry per Merge or Clump in the parent's cache so
 * that unchanged mapped values are not read again. The caller's run is set as the last step, so
 * after a false return it is as it was and the reason says which branch failed.
 */
#include "gpu/SubRuns.h"

#include "gpu/LookBranch.h"
#include "gpu/LookCentersRun.h"
#include "gpu/chainChecks.h"
#include "gpu/chainWalk.h"
#include "gpu/planChainNodes.h"
#include "gpu/plannerQueries.h"
#include "gpu/readMappedParams.h"
#include "graph/GraphDocument.h"
#include "strands/StrandSet.h"

#include <cstdlib>

namespace velloran::gpu {
namespace {

// Stamp 0 counts as not read. Otherwise there must be one set of values per step, read from the
// very strands the chain has now.
bool fieldsValid(const GraphDocument& doc, const LookChain& chain, const MappedValues& fields) {
    return fields.stamp != 0 && fields.fields.size() == chain.steps.size() &&
           fields.sources == chainStrands(doc, chain);
}

// Compares counts of strands and of points: if a has 100 strands with 1600 points and b 50 with
// 800, the result must have 150 and 2400. False while the Merge or its first input has no cached
// strands.
bool laidOutAfterA(const GraphDocument& doc, uint32_t merge, const StrandSet& b) {
    uint32_t source = 0;
    doc.graph.inputSource(merge, 0, &source);
    const auto merged = cachedStrands(doc, merge);
    const auto a = cachedStrands(doc, source);
    return merged && a && merged->strandCount() == a->strandCount() + b.strandCount() &&
           merged->points.get().size() == a->points.get().size() + b.points.get().size();
}

// Reads the sub-run's mapped values when its chain or strands changed, and lowers it with its
// own cache; the parent's counters take over the sub-cache's.
template <typename Entry>
bool lowerSubRun(LookInputs& cache, const GraphDocument& doc, std::shared_ptr<Entry>& slot,
                 const SubRunInputs& inputs, LookCentersRun& run, const std::string& label,
                 std::string& reason) {
    // The slot lives in the parent's cache, so the entry and its sub-cache outlast this plan and
    // serve the next one.
    if (!slot)
        slot = std::make_shared<Entry>();
    Entry& entry = *slot;
    if (!entry.cache)
        entry.cache = std::make_shared<LookInputs>();
    std::string inner;
    if (!entry.chain.sameSteps(run.chain) || !fieldsValid(doc, run.chain, entry.fields)) {
        // Read into a local first, so the entry never holds half-read values. A failed read
        // empties both fields and chain, which makes the next plan read again.
        MappedValues read;
        if (!readMappedParams(doc, run.chain, run.scalp, read, inner)) {
            entry.fields = MappedValues();
            entry.chain = LookChain();
            reason = label + ": " + inner;
            return false;
        }
        entry.fields = std::move(read);
        entry.chain = run.chain;
    }
    // Runs for reused values as well as for those just read.
    if (!checkMappedReads(doc, run.chain, entry.fields, inner)) {
        reason = label + ": " + inner;
        return false;
    }
    run.plan.mapped = entry.fields;
    LoweringInputs lowering;
    lowering.partLines = inputs.partLines;
    lowering.runNodes = inputs.runNodes;
    lowering.runScalp = inputs.runScalp;
    // The groom's scalp comes from the parent's cache; the other inputs are passed through from
    // the caller.
    lowering.groomScalp = cache.scalp;
    lowering.guideOverrides = inputs.guideOverrides;
    if (!lowerChain(*entry.cache, doc, run.chain, run.plan, lowering, inner)) {
        reason = label + ": " + inner;
        return false;
    }
    // The sub-cache's rebinds are a running total, so the parent adds the growth alone: 3 seen and
    // 5 now adds 2. A failed lowering returns before this, and its rebinds are added after the
    // next one that succeeds.
    cache.rebinds += entry.cache->rebinds - entry.rebindsSeen;
    entry.rebindsSeen = entry.cache->rebinds;
    cache.guidesRebuilt += entry.cache->guidesRebuilt;
    return true;
}

} // namespace

bool planMergeRun(LookInputs& cache, const GraphDocument& doc, uint32_t merge,
                  const LookBranch& branch, const SubRunInputs& inputs,
                  std::shared_ptr<const LookCentersRun>& run, std::string& reason) {
    const std::string name = doc.nodeName(merge);
    const std::string label = name + "'s input b";
    auto made = std::make_shared<LookCentersRun>();
    // The caller has already walked and planned the branch, so its chain and nodes are copied, and
    // what remains is to find the start strands and lower it.
    made->chain = branch.chain;
    made->plan.nodes = branch.nodes;
    made->scalp = inputs.runScalp;
    std::shared_ptr<const StrandSet> output;
    std::string inner;
    if (!resolveStartStrands(doc, made->chain, made->strands, output, inner)) {
        reason = label + ": " + inner;
        return false;
    }
    // The sub-run's strands have to follow a's in the Merge's result, so without start strands or
    // with other counts the plan is refused.
    if (!made->strands || !laidOutAfterA(doc, merge, *made->strands)) {
        reason = label + ": its strands are not laid out after a's in " + name + "'s result";
        return false;
    }
    if (!lowerSubRun(cache, doc, cache.branchRuns[merge], inputs, *made, label, reason))
        return false;
    run = std::move(made);
    return true;
}

bool planCentersRun(LookInputs& cache, const GraphDocument& doc, uint32_t clump, uint32_t centers,
                    const SubRunInputs& inputs, std::shared_ptr<const LookCentersRun>& run,
                    std::string& reason) {
    const std::string label = doc.nodeName(clump) + "'s centers";
    LookChain walked;
    std::string inner;
    if (!walkChain(doc, centers, walked, inner)) {
        reason = label + ": " + inner;
        return false;
    }
    // A negative index means that no walked step is made from the run's nodes, so there is no step
    // to start the sub-run at.
    const int64_t first = firstStepMadeFrom(doc, walked, inputs.runNodes);
    if (first < 0) {
        reason =
            label + " are made by nodes the GPU does not run (" + doc.nodeName(walked.start) + ")";
        return false;
    }
    auto made = std::make_shared<LookCentersRun>();
    // Steps before the first affected one are left out; with first = 2, steps 0 and 1 are not run
    // again and their cached result serves as the start.
    made->chain = cutChain(doc, walked, static_cast<std::size_t>(first));
    // The start strands are taken as they were last evaluated, so the run must not move anything
    // they are made from.
    if (dependsOnAny(doc, made->chain.start, inputs.runNodes)) {
        reason = label + " are made from strands the run moves before the GPU's part of their "
                         "branch (the CPU's)";
        return false;
    }
    std::shared_ptr<const StrandSet> output;
    // If planning fails, the strands are not resolved, so inner holds the message of the call that
    // failed.
    if (!planChainNodes(doc, made->chain, {}, made->plan.nodes, inner) ||
        !resolveStartStrands(doc, made->chain, made->strands, output, inner)) {
        reason = label + ": " + inner;
        return false;
    }
    // The entry is keyed by the Clump, not by the node that makes its centers.
    if (!lowerSubRun(cache, doc, cache.centersRuns[clump], inputs, *made, label, reason))
        return false;
    run = std::move(made);
    return true;
}

bool centersBranchEnabled() {
    // The static is initialised once, even with several threads calling, so later changes to the
    // environment have no effect. Unset, empty and "1" enable the branch; "0" and "01" disable it.
    static const bool enabled = [] {
        const char* value = std::getenv("VELLORAN_GPU_CENTERS_BRANCH");
        return value == nullptr || value[0] != '0';
    }();
    return enabled;
}

} // namespace velloran::gpu
