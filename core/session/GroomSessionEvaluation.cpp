/*
 * Evaluates one frame on the session's thread and keeps the outcome in lastResult_, which is both
 * the answer and the base for the next frame. evaluateFrame prepares the inputs, picks the live or
 * the preview graph, runs it and then compares pointers with the previous frame to raise the
 * revisions. evaluateGraph chooses the node, carries strands along a moving scalp and updates
 * cards and meshes. Change tracking, shot guides and bounds build on that result, so their order
 * matters. A failed evaluation keeps the last good strands and is reported in the result.
 */
#include "session/GroomSession.h"

#include "graph/EvalContext.h"
#include "graph/FollowCarry.h"
#include "graph/GraphInputs.h"
#include "graph/StrandBoxes.h"
#include "graph/followStrandsAlongScalp.h"
#include "guides/GuideHierarchy.h"
#include "guides/sculptGuideHierarchy.h"
#include "mesh/ScalpMesh.h"
#include "session/SessionGraph.h"
#include "session/nonFiniteMessage.h"
#include "session/shotLayerGuides.h"
#include "session/viewedStrandsNode.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace velloran {

namespace {

constexpr const char* kEvaluationFailed = "evaluation failed";

// The text of the exception being handled: its message, or "evaluation failed" for one that is
// not a std::exception.
std::string currentFailureText() {
    // Rethrowing gives access to the exception's type, which works only inside a catch block; with
    // no exception being handled, a bare throw ends the program.
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return kEvaluationFailed;
    }
}

// Starts inside out, so the first point added sets both corners.
struct Box {
    Vec3f min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
              std::numeric_limits<float>::max()};
    Vec3f max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
              -std::numeric_limits<float>::max()};

    // Looking at x is enough, because add updates all three axes together.
    bool empty() const { return min.x > max.x; }
    void add(const Vec3f& p) {
        // The running value is the first argument on purpose: std::min and std::max return it when
        // the comparison with a NaN is false, so a NaN coordinate leaves the box as it was.
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void add(const GuideHierarchy& hierarchy) {
        for (const HierarchyGuide& guide : hierarchy.guides)
            for (const Vec3f& p : guide.points)
                add(p);
    }
};

// NaN is tested first, since std::clamp would hand it through. 1.5 becomes 1. Only the reported
// density is clamped; the graph gets the raw one.
float clampedDensity(float density) {
    return std::isnan(density) ? 0.0f : std::clamp(density, 0.0f, 1.0f);
}

} // namespace

// The context keeps a pointer to the inputs, so they have to outlive it.
EvalContext GroomSession::evalContext(float density, double time, const GraphInputs& inputs) const {
    EvalContext context;
    context.density = density;
    context.time = time;
    context.framesPerSecond = frameRate_;
    context.inputs = &inputs;
    context.pathResolver = pathResolver();
    context.scale = scaleFactor_;
    return context;
}

EvalContext GroomSession::requestContext(const EvaluationRequest& request, float density,
                                         bool buildCards, const GraphInputs& inputs) const {
    EvalContext context = evalContext(density, request.time, inputs);
    context.viewport = request.interactive;
    context.requestFlag = buildCards;
    context.pointBudget = request.pointBudget;
    context.cancelled = request.cancelled;
    return context;
}

std::string GroomSession::lastErrorText() const {
    if (!lastError_)
        return {};
    try {
        // The stored exception is thrown again just to be inside a catch block, where
        // currentFailureText can read it.
        std::rethrow_exception(lastError_);
    } catch (...) {
        return currentFailureText();
    }
}

// Returns a reference to lastResult_, which the next call overwrites. Failures of the graph do not
// leave this method; they are kept in lastError_ and reported as a warning and an error message.
const EvaluationResult& GroomSession::evaluateFrame(const EvaluationRequest& request) {
    EvaluationResult& result = lastResult_;
    lastError_ = nullptr;
    std::vector<std::string> warnings;
    std::vector<SessionMessage> messages;

    // The message appears once for each hierarchy revision, while the warning with the same text
    // is added to every frame below.
    if (hierarchyRevision_ != 0 && hierarchyRevision_ != reportedHierarchyRevision_) {
        reportedHierarchyRevision_ = hierarchyRevision_;
        if (!guideDataError_.empty())
            messages.push_back({guideDataError_, true});
    }
    // Held before prepareInputs, which may replace all three; the comparisons further down need
    // the old pointers.
    const auto previousActive = activeHierarchyValue_;
    const auto previousPartLines = partLines_;
    const auto previousFlowField = flowField_;

    prepareInputs(request.time, warnings, messages);
    // These were left by detach calls, which prepare inputs but have no result to report in.
    messages.insert(messages.end(), pendingMessages_.begin(), pendingMessages_.end());
    pendingMessages_.clear();
    prepareSimulations(request, messages);

    // A hierarchy under edit counts as changed in every frame, whatever the pointers say.
    const bool inputsChanged = activeHierarchyValue_ != previousActive || editedHierarchy_;
    const auto previousShown = result.hierarchy;
    for (const std::string* error : {&correctiveDataError_, &partDataError_, &flowDataError_})
        if (!error->empty())
            warnings.push_back(*error);

    GraphInputs inputs;
    setGraphInputs(inputs);

    const bool stroke = editedHierarchy_ || strokeActive_;
    const float density = stroke ? request.density * request.strokeDensity : request.density;
    if (strokeActive_)
        evaluatedDuringStroke_ = true;
    GraphDocument* graph = liveGraph_.get();
    // At density 1 a stroke density of 0.25 runs the preview graph at 0.25, and the live graph
    // keeps its full-density results. A stroke density of 1 changes nothing, so the live graph is
    // used.
    lastUsedPreviewGraph_ = stroke && density != request.density && liveGraph_;
    if (lastUsedPreviewGraph_) {
        if (!previewGraph_)
            previewGraph_ = freshGraph(nullptr);
        graph = previewGraph_.get();
    } else if (graph) {
        // Counted before the graph runs, so a frame that fails also stops harvestEvaluation from
        // replacing the live graph.
        ++liveEvaluations_;
    }

    const EvalContext context = requestContext(request, density, request.buildCards, inputs);
    // Keeps the requested density, not the one lowered for a stroke.
    lastSettings_ = {request.density,    request.time,        frameRate_,  request.interactive,
                     request.buildCards, request.pointBudget, scaleFactor_};
    const float previousDensity = result.density;
    result.density = clampedDensity(density);

    // These copies serve twice: to put the result back after a failure and to find out what
    // changed. The shared pointers also keep the old strands alive for the bounds.
    const auto previousStrands = result.strands;
    const auto previousFollow = result.follow;
    const uint64_t previousSerial = result.serial;
    const uint64_t previousBaseSerial = result.baseSerial;
    const auto previousChanges = result.changes;
    const auto previousCardMesh = result.cardMesh;
    const uint64_t previousStrandMeshesRevision = result.strandMeshesRevision;
    const std::string previousNodeName = result.nodeName;
    const bool previousScatter = result.isScatter;
    const auto previousClump = result.clumpPreview;

    if (!graph) {
        result.strands = nullptr;
        result.follow = nullptr;
    } else {
        // Called inside a catch block: the failure becomes lastError, a warning and an error.
        const auto recordFailure = [&] {
            lastError_ = std::current_exception();
            const std::string text = currentFailureText();
            warnings.push_back(text);
            messages.push_back({text, true});
        };
        // Each graph has its own record, 0 for live and 1 for preview, because a change list is
        // relative to what the same graph made last.
        ChangeTracking& tracking = changeTracking_[lastUsedPreviewGraph_ ? 1 : 0];
        const auto warm = graph->nodeIds.find(request.warmNode);
        // Warming evaluates the sources of the node's inputs and not the node itself, so they are
        // cached for later. The strands shown stay as they are.
        if (!request.warmNode.empty() && warm != graph->nodeIds.end() && warm->second != 0) {
            try {
                const uint32_t id = warm->second;
                for (std::size_t slot = 0; slot < graph->graph.nodeInputs(id).size(); ++slot) {
                    uint32_t source = 0;
                    uint64_t output = 0;
                    if (graph->graph.inputSource(id, slot, &source, &output))
                        graph->graph.evaluateOutput(source, output, context);
                }
            } catch (...) {
                recordFailure();
            }
        } else {
            try {
                evaluateGraph(*graph, tracking, request, context, messages);
            } catch (...) {
                // The groom keeps showing, drawing and counting its last good strands; the
                // graph's cache after a failure is no base for the next change list.
                changeTracking_ = {};
                result.strands = previousStrands;
                result.follow = previousFollow;
                result.serial = previousSerial;
                result.baseSerial = previousBaseSerial;
                result.changes = previousChanges;
                result.density = previousDensity;
                result.nodeName = previousNodeName;
                result.isScatter = previousScatter;
                result.clumpPreview = previousClump;
                recordFailure();
            }
        }
    }

    // The stroke's commit ran here, on this thread.
    if (!stroke && graph)
        releaseStrokeSpares();

    if (!graphNote_.empty())
        warnings.insert(warnings.begin(), graphNote_);
    // Inserted after the graph note and also at the front, so the guide error ends up first.
    if (!guideDataError_.empty())
        warnings.insert(warnings.begin(), guideDataError_);
    if (!sculptDataError_.empty())
        warnings.push_back(sculptDataError_);

    // Runs after the graph and before the comparisons, as it decides which hierarchy is shown.
    const bool sculptPreviewShown = updateShotGuides(graph, context);
    const std::shared_ptr<const GuideHierarchy> shown =
        shotGuides_ ? shotGuides_ : activeHierarchyValue_;

    // Pointers are compared, not contents. The code above therefore returns the same object for an
    // unchanged result, and restored strands after a failure count as no change.
    const bool strandsChanged =
        result.strands != previousStrands || result.follow != previousFollow ||
        result.nodeName != previousNodeName || result.isScatter != previousScatter ||
        result.clumpPreview != previousClump;
    const bool hierarchyChanged = shown != previousShown || inputsChanged || sculptPreviewShown;
    const bool cardsChanged = result.cardMesh != previousCardMesh;
    // Part lines and the flow field have no revision of their own; they raise only the overall
    // one.
    const bool linesChanged = partLines_ != previousPartLines || flowField_ != previousFlowField;
    result.strandsRevision += strandsChanged ? 1 : 0;
    result.hierarchyRevision += hierarchyChanged ? 1 : 0;
    result.cardsRevision += cardsChanged ? 1 : 0;

    // Set before updateBounds, which adds this hierarchy to the box.
    result.hierarchy = shown;
    updateBounds(request, graph, strandsChanged || hierarchyChanged, previousStrands,
                 previousSerial, warnings, messages);

    if (strandsChanged || hierarchyChanged || cardsChanged || linesChanged ||
        result.strandMeshesRevision != previousStrandMeshesRevision)
        ++result.revision;

    result.scalp = graphScalp_;
    result.groomScalp = groomScalpMesh_;
    result.currentHierarchy = currentHierarchyValue_;
    result.partLines = partLines_;
    result.flowField = flowField_;
    result.warnings = std::move(warnings);
    result.messages = std::move(messages);
    return result;
}

void GroomSession::evaluateGraph(GraphDocument& graph, ChangeTracking& tracking,
                                 const EvaluationRequest& request, const EvalContext& context,
                                 std::vector<SessionMessage>& messages) {
    EvaluationResult& result = lastResult_;
    uint32_t node = graph.output;
    bool clump = false;
    // Empty stands for the graph's output. updateInstances reads the name, so it has to be settled
    // before that call.
    result.nodeName.clear();
    result.isScatter = false;
    if (const uint32_t viewed = viewedStrandsNode(graph, request.viewNode)) {
        node = viewed;
        const std::string type = graph.graph.nodeOperatorConst(node).typeName();
        result.nodeName = request.viewNode;
        result.isScatter = type == "Scatter";
        clump = type == "Clump";
    }

    std::shared_ptr<const StrandSet> out = graph.graph.evaluateStrands(node, context);

    if (clump) {
        auto centers = clumpCenters(graph, node, context);
        // Compared by value: equal centers keep the old pointer, so the strands do not count as
        // changed.
        if (!result.clumpPreview || *result.clumpPreview != *centers)
            result.clumpPreview = std::move(centers);
    } else {
        result.clumpPreview = nullptr;
    }

    // Comes before the follow step, which has to see the final strands.
    updateInstances(out, context);

    // Plain strands stay at rest and get a FollowCarry that holds both scalps. Sets with cards,
    // feathers or scaled instances are moved here by followResult instead.
    if (following_ && request.follow && out && out->cards.empty() && out->feathers.empty() &&
        !(out->instances && out->instances->hasScales())) {
        result.strands = out;
        const auto& held = result.follow;
        // A carry for the same strands and scalps is used again, so its pointer does not signal a
        // change.
        result.follow =
            held && held->strands == out && held->fromScalp == followRestScalp_ &&
                    held->toScalp == graphScalp_
                ? held
                : std::make_shared<const FollowCarry>(out, followRestScalp_, graphScalp_);
    } else {
        result.strands = followResult(out, 0);
        result.follow = nullptr;
    }

    // Needs result.strands already set: only strands that come straight from the graph can be
    // tracked.
    trackChanges(graph, tracking, node, out);

    if (!request.wantCards) {
        cardsGraph_ = nullptr;
        preparedCardHashes_.clear();
        result.cardStrands = nullptr;
        result.cardMesh = nullptr;
        // During a stroke, cards are left as they were once cardsMs_ is above 250; at exactly 250
        // they are still updated.
        result.cardGroups.clear();
    } else if (!(strokeInProgress() && cardsMs_ > 250.0)) {
        updateCards(context, request.cardsDensity, messages);
    }
    updateStrandMeshes(request);
}

// Replaces the strands in place when their instances follow the strand shape. Otherwise they stay
// untouched and the graph kept for this is dropped.
void GroomSession::updateInstances(std::shared_ptr<const StrandSet>& strands,
                                   const EvalContext& context) {
    if (!strands || !strands->instances || !strands->instances->followsStrandShape()) {
        instanceGraph_ = nullptr;
        return;
    }
    if (!instanceGraph_) {
        instanceGraph_ = std::make_unique<SessionGraph>(document_->copy(), nullptr);
        instanceGraph_->setCaching(caching_);
    }
    SessionInputs inputs;
    // This graph is fed the rest pose: hierarchy, part lines and flow field are all taken back to
    // the rest scalp.
    inputs.restScalp = restScalps_.of(graphScalp_);
    std::shared_ptr<const GuideHierarchy> hierarchy;
    // An unfinished edit goes before the stored guides. With blank guide text and no such edit,
    // the hierarchy stays null.
    if (editedHierarchy_ && !editedHierarchyFinal_)
        hierarchy = editedHierarchy_;
    else if (!guideTextBlank())
        hierarchy = scaledHierarchy_;
    const ScalpMesh* rest = inputs.restScalp.get();
    inputs.restHierarchy = restPose_.hierarchy(hierarchy, hierarchyRevision_, rest);
    inputs.guides = following_ ? restGuides_ : carriedGuides_;
    inputs.restParts = restPose_.partLines(*partsInUse_, rest);
    inputs.restFlow = restPose_.flowField(*flowInUse_, rest);
    inputs.controls = scaledControls();
    inputs.mapCatalog = groom_.maps;
    strands = instanceGraph_->evaluateWithInputs(strands, lastResult_.nodeName, inputs, context);
}

// Gives the result a serial and says which serial its change list starts from. If serial 7 was
// tracked and the node now makes new strands, the result gets the next number with base 7. The
// same strands again keep 7 for both.
void GroomSession::trackChanges(GraphDocument& graph, ChangeTracking& tracking, uint32_t node,
                                const std::shared_ptr<const StrandSet>& out) {
    EvaluationResult& result = lastResult_;
    const uint64_t info = graph.graph.lastResultInfo(node);
    const bool trackable = result.strands == out && !following_ && info != 0;
    const bool sameNode = tracking.serial != 0 && tracking.node == node;
    if (trackable && sameNode && tracking.info == info &&
        tracking.strands.lock() == result.strands) {
        result.serial = result.baseSerial = tracking.serial;
        result.changes = graph.graph.lastStrandChanges(node, info, false);
        return;
    }
    result.serial = ++evaluationSerial_;
    result.baseSerial = tracking.serial;
    result.changes =
        trackable && sameNode ? graph.graph.lastStrandChanges(node, tracking.info, false) : nullptr;
    // Written last, since the lines above still need the old info and serial. Serial 0 marks a
    // result that cannot be tracked, so the next frame gets no change list.
    tracking = {node, info, trackable ? result.serial : 0, result.strands};
}

// Chooses the guides shown for the shot layer. True means that a sculpt preview is on show, which
// the caller counts as a changed hierarchy in each frame.
bool GroomSession::updateShotGuides(GraphDocument* graph, const EvalContext& context) {
    if (shotLayer_.empty())
        return false;
    shotGuidesRevision_ = shotRevision_;
    if (sculptPreviewGuides_ && sculptPreviewNode_ == shotLayer_) {
        shotGuides_ = sculptPreviewGuides_;
        // Not the graph's own: the next evaluation without the preview makes them again.
        shotGuidesSource_ = nullptr;
        return true;
    }
    if (!graph)
        return false;
    std::shared_ptr<const GuideSet> guides;
    try {
        // A failure here counts as having no shot guides, and the frame goes on with the active
        // hierarchy.
        guides = shotLayerGuides(shotLayer_, *graph, context);
    } catch (...) {
        guides = nullptr;
    }
    if (!guides) {
        shotGuides_ = nullptr;
        shotGuidesSource_ = nullptr;
        return false;
    }
    // The same guides on the same scalp keep the hierarchy made before, and with it the pointer
    // that evaluateFrame compares.
    if (guides == shotGuidesSource_ && graphScalp_ == shotGuidesScalp_ && shotGuides_)
        return false;
    shotGuides_ =
        sculptGuideHierarchy(*guides, shotLayer_, following_ ? nullptr : graphScalp_.get());
    shotGuidesSource_ = std::move(guides);
    shotGuidesScalp_ = graphScalp_;
    return false;
}

void GroomSession::updateBounds(const EvaluationRequest& request, GraphDocument* graph,
                                bool changed,
                                const std::shared_ptr<const StrandSet>& previousStrands,
                                uint64_t previousSerial, std::vector<std::string>& warnings,
                                std::vector<SessionMessage>& messages) {
    EvaluationResult& result = lastResult_;
    // A change in a frame that wants no bounds is remembered, so a later request computes them
    // even if nothing changed in that frame.
    if (changed && !request.wantBounds)
        boundsStale_ = true;
    if (!request.wantBounds || !(changed || boundsStale_))
        return;
    boundsStale_ = false;
    Box box;
    if (result.strands) {
        StrandSet::Extent extent;
        if (result.follow)
            extent = carriedExtentFromBoxes(*result.strands, *strandBoxesFor(result),
                                            *result.follow->toScalp);
        else if (result.changes && !result.changes->all && previousStrands &&
                 previousSerial == result.baseSerial)
            extent = result.strands->extentAfterChange(*previousStrands, result.changes->strands);
        else
            extent = result.strands->extent();
        // Strands with a non-finite extent are reported and left out of the box; the hierarchies
        // still count.
        if (!extent.finite) {
            const std::string text = nonFiniteMessage(graph);
            warnings.push_back(text);
            messages.push_back({text, true});
        } else if (extent.min.x <= extent.max.x) {
            box.add(extent.min);
            box.add(extent.max);
        }
    }
    if (activeHierarchyValue_)
        box.add(*activeHierarchyValue_);
    // Skipped when it is the active hierarchy, which is already in the box.
    if (result.hierarchy && result.hierarchy != activeHierarchyValue_)
        box.add(*result.hierarchy);
    result.hasBounds = !box.empty();
    result.boundsMin = result.hasBounds ? box.min : Vec3f{0.0f, 0.0f, 0.0f};
    result.boundsMax = result.hasBounds ? box.max : Vec3f{0.0f, 0.0f, 0.0f};
}

// Moves strands from the rest scalp to the current one and keeps the outcome in a slot. The same
// strands and scalps return the same object, so callers see no change. If either scalp is missing,
// the strands pass through as they are.
std::shared_ptr<const StrandSet>
GroomSession::followResult(std::shared_ptr<const StrandSet> strands, int slot) {
    if (!following_ || !strands)
        return strands;
    FollowSlot& held = followSlots_[static_cast<std::size_t>(slot)];
    if (held.source == strands && held.restScalp == followRestScalp_ &&
        held.movingScalp == graphScalp_)
        return held.followed;
    auto followed = followRestScalp_ && graphScalp_
                        ? followStrandsAlongScalp(strands, *followRestScalp_, *graphScalp_)
                        : strands;
    held = FollowSlot{strands, followRestScalp_, graphScalp_, std::move(followed)};
    return held.followed;
}

// The boxes depend on the strands and the rest scalp, not on the moving one, so they serve again
// while the scalp moves.
std::shared_ptr<const StrandBoxes> GroomSession::strandBoxesFor(const EvaluationResult& result) {
    if (!result.strands || !followRestScalp_)
        return nullptr;
    // The source is held weakly, so these boxes do not keep old strands alive; once those are
    // gone, lock gives null and the boxes are computed anew.
    if (strandBoxes_ && strandBoxesSource_.lock() == result.strands &&
        strandBoxesScalp_ == followRestScalp_)
        return strandBoxes_;
    strandBoxes_ = computeStrandBoxes(*result.strands, *followRestScalp_);
    strandBoxesSource_ = result.strands;
    strandBoxesScalp_ = followRestScalp_;
    return strandBoxes_;
}

} // namespace velloran
