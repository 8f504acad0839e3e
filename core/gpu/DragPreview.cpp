/*
 * Plans a GPU run of the look chain for a parameter drag or a brush stroke, and uploads the
 * strands it starts from. Planning picks the first step to run, cuts the chain there, checks the
 * viewport against the graph's output, refreshes the mapped values and lowers the result. The
 * stroke calls wrap that planning, keep its plan in strokeRun and track whether the preview is
 * running or refused. The upload remembers which result it sent, so a later one for the same start
 * node can send changes only. Mapped values and the lowering cache outlive a plan and are dropped
 * by reset.
 */
#include "gpu/DragPreview.h"

#include "gpu/LookEngine.h"
#include "gpu/LookKind.h"
#include "gpu/chainChecks.h"
#include "gpu/chainWalk.h"
#include "gpu/lowerChain.h"
#include "gpu/planChainNodes.h"
#include "gpu/plannerQueries.h"
#include "gpu/readMappedParams.h"
#include "gpu/scaleDragValues.h"
#include "graph/GraphDocument.h"
#include "graph/StrandChanges.h"
#include "session/GroomSession.h"

namespace velloran::gpu {
namespace {

// Takes the dragged Sculpt nodes out of the values, with the guides each makes at its dragged
// strength.
bool takeSculptOverrides(const GraphDocument& doc, const GroomSession& session, DragValues& values,
                         SculptOverrides& overrides, std::string& reason) {
    // Entries of unknown or non-Sculpt nodes stay for the planner. A Sculpt entry is erased even
    // when it has no numeric strength, in which case it adds no override. The loop advances either
    // by hand or through the iterator erase returns, since the erased one is no longer valid.
    for (auto entry = values.begin(); entry != values.end();) {
        auto found = doc.nodeIds.find(entry->first);
        if (found == doc.nodeIds.end() ||
            doc.graph.nodeOperatorConst(found->second).typeName() != "Sculpt") {
            ++entry;
            continue;
        }
        auto strength = entry->second.find("strength");
        if (strength != entry->second.end() && std::holds_alternative<double>(strength->second)) {
            const auto edits = session.sculptNodeEdits(entry->first);
            std::shared_ptr<const GuideSet> guides;
            if (!sculptOverride(doc, found->second, edits.get(), std::get<double>(strength->second),
                                guides, reason))
                return false;
            overrides[found->second] = std::move(guides);
        }
        entry = values.erase(entry);
    }
    return true;
}

// Returns the index of the step the run begins at, or -1 with the reason set. A stroke begins at
// the first Interpolate; a drag begins at the earliest step touched by a dragged value or by an
// overridden Sculpt's guides.
int64_t firstRunStep(const GraphDocument& doc, const LookChain& chain, const DragValues& values,
                     PlanMode mode, const SculptOverrides& overrides, std::string& reason) {
    if (mode == PlanMode::Stroke) {
        // No step has node 0, so a chain without an Interpolate answers -1.
        const int64_t first =
            chain.indexOf(chain.firstNodeOfKind(kindNumber(LookKind::Interpolate)));
        if (first < 0)
            reason = "the guides do not shape the strands through an Interpolate the GPU runs";
        return first;
    }
    int64_t first = firstDraggedStep(doc, chain, values);
    if (!overrides.empty()) {
        std::set<uint32_t> ids;
        for (const auto& [id, guides] : overrides)
            ids.insert(id);
        const int64_t made = firstStepMadeFrom(doc, chain, ids);
        // The earlier step wins, since the run must cover both kinds of change: a value dragged at
        // step 5 and overridden guides feeding step 2 give 2. With no dragged step (-1), the
        // guides' step is taken as it is.
        if (made >= 0 && (first < 0 || made < first))
            first = made;
    }
    if (first < 0)
        reason = "no node of the drag is one the GPU runs";
    return first;
}

// The kept values fit only while there is one entry per step and the chain's strands are those
// they were read from, so a new evaluation that yields other strands forces a new read even when
// the steps are the same.
bool mappedValid(const GraphDocument& doc, const LookChain& chain, const MappedValues& mapped) {
    return mapped.stamp != 0 && mapped.fields.size() == chain.steps.size() &&
           mapped.sources == chainStrands(doc, chain);
}

} // namespace

// The caller's run is written only after the last check, so a refusal leaves it as it was. The
// members mapped, mappedChain and cache may have changed by then.
bool DragPreview::begin(const GroomSession& session, const ShownStrands& shown,
                        const DragValues& values, PlanMode mode, LookRun& run,
                        std::string& reason) {
    if (mode == PlanMode::Drag && session.strokeInProgress()) {
        reason = "a brush stroke is live";
        return false;
    }
    const std::shared_ptr<const StrandSet> shownStrands = shown();
    const GraphDocument* graph = session.lastUsedGraph();
    if (!graph) {
        reason = "no graph";
        return false;
    }
    const GraphDocument& doc = *graph;
    DragValues scaled;
    // A stroke ignores the passed values and plans with none.
    if (mode == PlanMode::Drag) {
        if (!checkDragValues(doc, values, reason))
            return false;
        scaled = values;
    }
    scaleDragValues(doc, session.scaleFactor(), scaled);
    LoweringInputs lowering;
    // Must come before the first step is chosen: from here on the planner sees only the values
    // that are left, while the Sculpt nodes act through their override guides.
    if (!takeSculptOverrides(doc, session, scaled, lowering.guideOverrides, reason))
        return false;
    for (const auto& [id, guides] : lowering.guideOverrides)
        lowering.runNodes.insert(id);

    LookChain walked;
    if (!walkChain(doc, doc.output, walked, reason))
        return false;
    const int64_t first = firstRunStep(doc, walked, scaled, mode, lowering.guideOverrides, reason);
    if (first < 0)
        return false;
    LookChain chain = cutChain(doc, walked, static_cast<std::size_t>(first));
    // The start strands are resolved from the document alone, without the overrides. If they
    // depend on a dragged Sculpt node, they would not show the dragged strength, and no later step
    // could correct that.
    if (!lowering.runNodes.empty() && dependsOnAny(doc, chain.start, lowering.runNodes)) {
        reason = "the strands the GPU starts from (" + doc.nodeName(chain.start) +
                 ") are made from the dragged Sculpt node's guides";
        return false;
    }
    LookPlan plan;
    if (!planChainNodes(doc, chain, scaled, plan.nodes, reason))
        return false;
    std::shared_ptr<const StrandSet> start;
    std::shared_ptr<const StrandSet> output;
    if (!resolveStartStrands(doc, chain, start, output, reason))
        return false;
    // Compares the objects, not their contents: equal strands held in another set are refused too.
    if (shownStrands != output) {
        reason = "the viewport shows other strands than the graph's output";
        return false;
    }
    const EvaluationResult& evaluated = session.lastResult();
    // Reading mapped params is skipped when the last plan had the same steps and its values still
    // fit, which is the usual case while one value is dragged.
    if (!mappedChain.sameSteps(chain) || !mappedValid(doc, chain, mapped)) {
        MappedValues read;
        if (!readMappedParams(doc, chain, evaluated.scalp.get(), read, reason)) {
            // Both are cleared together, so the kept values are not paired with a chain they were
            // not read for.
            mapped = MappedValues();
            mappedChain = LookChain();
            return false;
        }
        mapped = std::move(read);
        mappedChain = chain;
    }
    // Checked for reused values as well as for newly read ones.
    if (!checkMappedReads(doc, chain, mapped, reason))
        return false;
    plan.mapped = mapped;

    // The stroke's chain begins at an Interpolate, whose input 1 supplies the guides. That source
    // and the session's sculpt preview node, when the document has it, join the nodes lowering
    // treats as part of the run.
    if (mode == PlanMode::Stroke) {
        uint32_t guides = 0;
        if (doc.graph.inputSource(chain.steps.front().node, 1, &guides))
            lowering.runNodes.insert(guides);
        auto cacheNode = doc.nodeIds.find(session.sculptPreviewNode());
        if (!session.sculptPreviewNode().empty() && cacheNode != doc.nodeIds.end())
            lowering.runNodes.insert(cacheNode->second);
    }
    lowering.partLines = evaluated.partLines;
    lowering.runScalp = evaluated.scalp.get();
    lowering.groomScalp = evaluated.scalp;
    if (!lowerChain(cache, doc, chain, plan, lowering, reason))
        return false;

    run.chain = std::move(chain);
    run.plan = std::move(plan);
    run.start = std::move(start);
    run.output = std::move(output);
    run.graph = graph;
    return true;
}

// Can be called repeatedly during a stroke: once running it returns true without planning again,
// and once refused it returns false without touching the reason.
bool DragPreview::beginStroke(const GroomSession& session, const ShownStrands& shown,
                              std::string& reason) {
    if (running)
        return true;
    if (refused)
        return false;
    if (!session.strokeShapesGuides()) {
        reason = "the stroke does not shape guides";
        refused = true;
        return false;
    }
    auto planned = std::make_unique<LookRun>();
    if (!begin(session, shown, {}, PlanMode::Stroke, *planned, reason)) {
        refused = true;
        return false;
    }
    running = true;
    partsStamp = session.lastResult().partLines.get();
    // Read from the plan before the next line moves it away.
    startName = session.lastUsedGraph()->nodeName(planned->chain.steps.front().node);
    strokeRun = std::move(planned);
    return true;
}

// Replaces the whole stroke plan on success. New part lines or a refused plan disable the preview,
// so beginStroke keeps answering false until stop or reset.
bool DragPreview::checkParts(const GroomSession& session, const ShownStrands& shown,
                             std::string& reason) {
    if (!running)
        return false;
    if (session.lastResult().partLines.get() != partsStamp) {
        reason = "the parts changed";
        disable();
        return false;
    }
    auto planned = std::make_unique<LookRun>();
    if (!begin(session, shown, {}, PlanMode::Stroke, *planned, reason)) {
        disable();
        return false;
    }
    strokeRun = std::move(planned);
    return true;
}

std::shared_ptr<const StrandChanges> DragPreview::run(LookEngine& engine, const LookRun& run,
                                                      const ScalpMesh* scalp, bool partial) {
    const uint32_t startNode = run.chain.start;
    const uint64_t now = run.graph->graph.lastResultInfo(startNode);
    std::shared_ptr<const StrandChanges> changes;
    // Changes are asked for only when the engine holds strands and the last upload came from this
    // same node. With 7 as the last uploaded stamp, the request is for what changed since 7; a
    // null answer leads to a full upload.
    if (partial && engine.strands != nullptr && lastStart != 0 && startNode == lastStartNode)
        changes = run.graph->graph.lastStrandChanges(startNode, lastStart, true);
    engine.uploadStrands(run.start, scalp, changes.get());
    lastStart = now;
    lastStartNode = startNode;
    return changes;
}

// Clears the refusal, so the next beginStroke may plan again. The upload stamps stay, so a later
// run from the same node can still be partial.
void DragPreview::stop() {
    strokeRun.reset();
    running = false;
    refused = false;
    startName.clear();
}

// Differs from stop only in leaving the preview refused.
void DragPreview::disable() {
    strokeRun.reset();
    running = false;
    refused = true;
    startName.clear();
}

void DragPreview::reset() {
    stop();
    clearRunState();
    cache = LookInputs();
    mapped = MappedValues();
    mappedChain = LookChain();
}

// With a stamp of 0 the next run uploads all strands.
void DragPreview::clearRunState() {
    lastStart = 0;
    lastStartNode = 0;
}

} // namespace velloran::gpu
