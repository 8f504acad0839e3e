/*
 * Prepares, step by step, the inputs that the kernels of a planned chain read. For each step it
 * runs the builder that comes before the longest strand, then that measurement, then the builder
 * after it, and only then adds the node to the run's changed nodes, which later steps see. Results
 * are cached in LookInputs for one document, and the plan receives them only when every step
 * succeeded.
 */
#include "gpu/lowerChain.h"

#include "gpu/ClumpInputs.h"
#include "gpu/CollideInputs.h"
#include "gpu/CurlInputs.h"
#include "gpu/HairGridInputs.h"
#include "gpu/InterpolateInputs.h"
#include "gpu/JiggleInputs.h"
#include "gpu/LookKind.h"
#include "gpu/MeshCutInputs.h"
#include "gpu/PartInputs.h"
#include "gpu/PartnerInputs.h"
#include "gpu/RootInputs.h"
#include "gpu/SubRuns.h"
#include "gpu/TieInputs.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <chrono>

namespace velloran::gpu {

// The longest strand a node's input held, kept with the strands it was measured on.
struct LongestCacheEntry {
    // Holding the pointer keeps the strands alive, so no new set can take their address and a
    // pointer match in lowerLongest really means the same strands.
    std::shared_ptr<const StrandSet> strands;
    float longest = 0.0f;
};

namespace {

constexpr std::size_t lengthGrain = 4096;

// These are raw kind numbers with inclusive ranges, so 11, 18 and 19 give false. A change to the
// numbering of LookKind has to be carried over here.
bool readsLongest(uint32_t kind) {
    return (kind >= 7 && kind <= 10) || (kind >= 12 && kind <= 17) || (kind >= 20 && kind <= 25);
}

float longestStrand(const StrandSet& strands) {
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    const Vec3f* points = strands.points.get().data();
    // Each task writes only its own strand's length and the maximum is taken afterwards, so the
    // parallel loop shares no running maximum.
    std::vector<float> lengths(strands.strandCount(), 0.0f);
    parallelFor(
        0, lengths.size(),
        [&](std::size_t s) {
            lengths[s] = polylineLength(points + offsets[s], offsets[s + 1] - offsets[s]);
        },
        lengthGrain);
    return lengths.empty() ? 0.0f : *std::max_element(lengths.begin(), lengths.end());
}

bool lowerLongest(LookInputs& cache, const GraphDocument& doc, uint32_t node,
                  LookNodeInputs& inputs, std::string& reason) {
    uint32_t source = 0;
    doc.graph.inputSource(node, 0, &source);
    auto strands = cachedStrands(doc, source);
    if (!strands) {
        reason = "not evaluated";
        return false;
    }
    // Cached per node but valid only for the strand set it was measured on: once the input has
    // been evaluated into another set, the pointers differ and the length is measured again.
    auto& entry = cache.longestCache[node];
    if (!entry || entry->strands != strands) {
        // A fresh entry replaces the old one instead of changing it, so whoever still holds the
        // old entry keeps a matching pair of strands and length.
        auto measured = std::make_shared<LongestCacheEntry>();
        measured->longest = longestStrand(*strands);
        measured->strands = std::move(strands);
        entry = std::move(measured);
    }
    inputs.longest = entry->longest;
    return true;
}

// Runs the builder of the node's kind that comes before the longest input strand, if any.
bool lowerFirst(LookInputs& cache, const GraphDocument& doc, const LookChain& chain, std::size_t i,
                const LookNode& node, LoweringInputs& inputs, LookNodeInputs& out,
                std::string& reason) {
    switch (static_cast<LookKind>(node.kind)) {
    case LookKind::Interpolate:
        return lowerInterpolate(cache, doc, node, inputs, out, reason);
    case LookKind::Clump:
        return lowerClump(cache, doc, chain, i, node, inputs, out, reason);
    case LookKind::Curl:
        // planCurl sets flags[2] when the coherence is "clump"; other curls need no clump inputs
        // and succeed at once.
        return node.flags[2] == 0 ||
               lowerCurlClumps(cache, doc, node, inputs.runScalp, out, reason);
    case LookKind::Part:
        return lowerPart(cache, doc, node.node, inputs.partLines, inputs.runScalp, out, reason);
    default:
        return true;
    }
}

// Collide and Jiggle read their params from the planned node of this very step.
bool plannedForStep(const GraphDocument& doc, const LookChain& chain, std::size_t i,
                    const LookNode& node, std::string& reason) {
    // The plan and the chain are matched by index, so this catches a plan whose node at i belongs
    // to a different chain before its params are used.
    if (node.node == chain.steps[i].node)
        return true;
    reason = doc.nodeName(chain.steps[i].node) + ": its params were read for another chain";
    return false;
}

std::set<uint32_t> overriddenNodes(const SculptOverrides& overrides) {
    std::set<uint32_t> nodes;
    for (const auto& [node, guides] : overrides)
        nodes.insert(node);
    return nodes;
}

// Runs the builder of the node's kind that comes after the longest input strand, if any.
bool lowerAfterLongest(LookInputs& cache, const GraphDocument& doc, const LookChain& chain,
                       const LookNode& node, std::size_t i, LoweringInputs& inputs,
                       const std::set<uint32_t>& callerNodes, LookNodeInputs& out,
                       std::string& reason) {
    // The kind and the node id come from the chain's step, while params already read into the plan
    // come from `node`.
    const LookStep& step = chain.steps[i];
    switch (static_cast<LookKind>(step.kind)) {
    case LookKind::SelfCollide:
    case LookKind::Static:
        return lowerHairGrid(cache, doc, step, inputs.runScalp, inputs.groomScalp, out, reason);
    case LookKind::Collide:
        return plannedForStep(doc, chain, i, node, reason) &&
               lowerCollide(cache, doc, node, out, reason);
    case LookKind::Tie:
        return buildTieInputs(cache, doc, chain.steps, i, inputs.runScalp, inputs.groomScalp, out,
                              reason);
    case LookKind::Bend:
    case LookKind::Direction:
    case LookKind::Transform:
    case LookKind::Displace:
        return buildRootInputs(cache, doc, step.node, inputs.runScalp, out, reason);
    case LookKind::Twist:
        // Twist is told only which nodes have overriding guides, not the guides themselves.
        return buildTwistInputs(cache, doc, step.node, overriddenNodes(inputs.guideOverrides), out,
                                reason);
    case LookKind::RestoreLength:
    case LookKind::BlendNeighbors:
    case LookKind::Tangle:
    case LookKind::Flow: {
        // Holds pointers into the chain and the inputs rather than copies. At this moment runNodes
        // contains the steps lowered before this one but not this one, and rebound tells whether
        // an earlier step bound its guides again.
        PartnerStep partner;
        partner.steps = &chain.steps;
        partner.stepIndex = i;
        partner.runNodes = &inputs.runNodes;
        partner.rebound = inputs.rebound;
        partner.runScalp = inputs.runScalp;
        partner.groomScalp = inputs.groomScalp;
        return buildPartnerInputs(cache, doc, partner, out, reason);
    }
    case LookKind::Jiggle:
        return plannedForStep(doc, chain, i, node, reason) &&
               lowerJiggle(cache, doc, node, out, reason);
    case LookKind::MeshCut:
        lowerMeshCut(cache, doc, step.node, out);
        return true;
    case LookKind::Merge: {
        // Without a planned branch there is no second run to prepare, and the step succeeds with
        // no inputs of its own.
        if (!node.branch)
            return true;
        SubRunInputs sub;
        sub.partLines = inputs.partLines;
        sub.runScalp = inputs.runScalp;
        // The branch gets the run nodes as the caller gave them, not inputs.runNodes, which by now
        // also names the earlier steps of this chain.
        sub.runNodes = callerNodes;
        sub.guideOverrides = inputs.guideOverrides;
        return planMergeRun(cache, doc, step.node, *node.branch, sub, out.branchRun, reason);
    }
    default:
        return true;
    }
}

// Later nodes reading blended guide values would read them from the old binding.
bool readsBlendAfterRebind(const GraphDocument& doc, const LookChain& chain,
                           const MappedValues& mapped, std::string& reason) {
    // Chain steps and mapped fields are paired by index, so only the length they share is
    // searched.
    const std::size_t steps = std::min(chain.steps.size(), mapped.fields.size());
    for (std::size_t i = 0; i < steps; ++i)
        for (const MappedParam& slot : mapped.fields[i].slots)
            if (slot.readsBlend) {
                reason = doc.nodeName(chain.steps[i].node) +
                         " reads what Interpolate blends from guides bound again (the CPU's)";
                return true;
            }
    return false;
}

} // namespace

bool lowerChain(LookInputs& cache, const GraphDocument& doc, const LookChain& chain, LookPlan& plan,
                LoweringInputs& inputs, std::string& reason) {
    const auto started = std::chrono::steady_clock::now();
    // Cached entries are keyed by node id, which means something only within one graph, so another
    // document starts with an empty cache.
    if (cache.graph != &doc) {
        cache = LookInputs();
        cache.graph = &doc;
    }
    cache.scalp = inputs.groomScalp;
    cache.guidesRebuilt = 0;
    // These flags are outputs of this call; resetting them keeps an earlier lowering's result from
    // leaking into this one.
    inputs.rebound = false;
    inputs.interpolateParamsKept = true;
    // Copied before the loop because inputs.runNodes grows with each lowered step, while Merge
    // branches need the caller's set.
    const std::set<uint32_t> callerNodes = inputs.runNodes;
    std::vector<LookNodeInputs> lowered(chain.steps.size());
    for (std::size_t i = 0; i < chain.steps.size() && i < plan.nodes.size(); ++i) {
        const LookNode& node = plan.nodes[i];
        const LookStep& step = chain.steps[i];
        if (!lowerFirst(cache, doc, chain, i, node, inputs, lowered[i], reason))
            return false;
        if (readsLongest(step.kind) && !lowerLongest(cache, doc, step.node, lowered[i], reason))
            return false;
        if (!lowerAfterLongest(cache, doc, chain, node, i, inputs, callerNodes, lowered[i], reason))
            return false;
        // Inserted only after the step's builders ran, so a node never sees itself among the
        // changed nodes.
        inputs.runNodes.insert(step.node);
    }
    // Tested after the loop, when every Interpolate has had its chance to set rebound.
    if (inputs.rebound && readsBlendAfterRebind(doc, chain, plan.mapped, reason))
        return false;
    // Reached only on success: after a failure plan.inputs keeps its former content, though the
    // cache and inputs.runNodes may already have changed.
    plan.inputs = std::move(lowered);
    cache.lowerMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    return true;
}

} // namespace velloran::gpu
