/*
 * Holds the session's state for a running brush stroke: the edited hierarchy, preview parts and
 * flow, sculpt edits and painted maps that stand in while the user drags. The setters only store
 * what they are given and start no evaluation, though the start of a stroke may ask for spare
 * arrays to be made in the background. strokeSurface and sculptNode read that state back with the
 * last settings, and these two do evaluate, so they can be slow and can throw. Spares are
 * requested from the live graph at stroke start and handed back by releaseStrokeSpares.
 */
#include "session/GroomSession.h"

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/detail/ArrayPool.h"
#include "strands/detail/keepSparesInBackground.h"

#include <chrono>
#include <stdexcept>
#include <utility>

namespace velloran {

// Returns true only when a running stroke ends after evaluations took place in it. Repeating the
// current state returns false and leaves evaluatedDuringStroke_ alone, as does starting, because
// the exchange is not reached while active is true.
bool GroomSession::setStrokeActive(bool active) {
    if (active == strokeActive_)
        return false;
    strokeActive_ = active;
    if (active)
        keepStrokeSpares();
    // Ending tells the caller whether the stroke's evaluations left a fresh one due.
    return !active && std::exchange(evaluatedDuringStroke_, false);
}

void GroomSession::setEditedHierarchy(std::shared_ptr<const GuideHierarchy> hierarchy, bool final) {
    // A guide stroke's first preview starts it.
    if (hierarchy && !editedHierarchy_)
        keepStrokeSpares();
    // Must be worked out before the move below empties the pointer. Clearing the hierarchy with
    // null also clears the final flag, whatever the caller passed.
    editedHierarchyFinal_ = final && hierarchy;
    editedHierarchy_ = std::move(hierarchy);
}

void GroomSession::setStrokePartsAndFlow(std::shared_ptr<const PartSet> parts,
                                         std::shared_ptr<const FlowSet> flow) {
    previewParts_ = std::move(parts);
    previewFlow_ = std::move(flow);
}

void GroomSession::keepStrokeSpares() {
    // The release runs the strands the stroke moved through a copy of the live graph, and each
    // node it runs again copies its arrays: at 1M strands faulting in the copies' fresh pages
    // took a quarter of the commit's 1 s. The dabs leave the time to fault them beforehand.
    const bool pending = strokeSpares_.valid() && strokeSpares_.wait_for(std::chrono::seconds(0)) !=
                                                      std::future_status::ready;
    // A finished earlier batch is replaced, so the counts follow the graph as it is at this
    // stroke; one still being made is kept, so two batches never overlap.
    if (liveGraph_ && !pending)
        strokeSpares_ = detail::keepSparesInBackground(liveGraph_->graph.largeArrayCounts());
}

void GroomSession::releaseStrokeSpares() {
    // Spares still being made are left for the next release: waiting would hold this thread.
    if (strokeSpares_.valid() &&
        strokeSpares_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    // Dropping the future first makes the next keepStrokeSpares see nothing pending.
    strokeSpares_ = {};
    detail::ArrayPool<Vec3f>::instance().releaseKept();
    detail::ArrayPool<float>::instance().releaseKept();
}

// Sculpt edits count only while no finished guides came with them: once setStrokeCache has been
// given guides, strokeSurface can serve those directly.
bool GroomSession::strokeShapesGuides() const {
    return editedHierarchy_ != nullptr || (sculptPreviewEdits_ != nullptr && !sculptPreviewGuides_);
}

void GroomSession::setStrokeCache(const std::string& node, std::shared_ptr<const SculptEdits> edits,
                                  std::shared_ptr<const GuideHierarchy> guides) {
    // Null edits clear all four fields, so a stale node name or hash cannot outlive its edits. The
    // edits are moved last because the lines before still test and hash them.
    sculptPreviewNode_ = edits ? node : std::string();
    sculptPreviewHash_ = edits ? SculptEdits::hash(*edits) : 0;
    sculptPreviewGuides_ = edits ? std::move(guides) : nullptr;
    sculptPreviewEdits_ = std::move(edits);
}

void GroomSession::setPaintedMap(const std::string& name,
                                 std::shared_ptr<const std::vector<float>> values, int channels) {
    paintedMapName_ = name;
    paintedValues_ = std::move(values);
    // Anything but 4 is stored as one channel, so a 3 passed here becomes 1.
    paintedChannels_ = channels == 4 ? 4 : 1;
    ++paintRevision_;
}

// Shares the name and revision with setPaintedMap but leaves its values in place, so the two kinds
// of painted content can both be set under the latest name.
void GroomSession::setPaintedTexture(const std::string& name,
                                     std::shared_ptr<const TexturePreview> texture) {
    paintedMapName_ = name;
    paintedTexture_ = std::move(texture);
    ++paintRevision_;
}

// Picks the surface a stroke works on: null without a shot layer, the sculpt preview's guides when
// they belong to that layer, else the shot guides, evaluated first if their revision is behind.
std::shared_ptr<const GuideHierarchy> GroomSession::strokeSurface() {
    if (shotLayer_.empty())
        return nullptr;
    if (sculptPreviewGuides_ && sculptPreviewNode_ == shotLayer_)
        return sculptPreviewGuides_;
    if (shotGuidesRevision_ != shotRevision_) {
        EvaluationRequest request;
        request.density = lastSettings_.density;
        request.pointBudget = lastSettings_.pointBudget;
        request.time = lastSettings_.time;
        request.interactive = lastSettings_.interactive;
        request.wantBounds = true;
        // The return value is dropped; the call is made for the session state it updates, from
        // which shotGuides_ is read below.
        evaluateFrame(request);
    }
    return shotGuides_;
}

SculptTarget GroomSession::sculptNode(const std::string& name) {
    const GraphDocument& live = requireLiveGraph();
    const auto found = live.nodeIds.find(name);
    if (found == live.nodeIds.end())
        throw std::runtime_error("the graph has no node named '" + name + "'");
    const uint32_t id = found->second;
    const Operator& op = live.graph.nodeOperatorConst(id);
    const std::string type = op.typeName();
    if (type != "Sculpt")
        throw std::runtime_error("node '" + name + "' is a " + type + ", not a Sculpt node");

    // A working copy served by the live graph's cache; the live graph's counters stay.
    GraphDocument working = live.copy();
    // Node ids looked up in the live graph are used on this copy too, so the copy has to keep
    // them.
    working.graph.adoptCache(live.graph);
    GraphInputs inputs;
    setGraphInputs(inputs);
    EvalContext context = evalContext(lastSettings_.density, lastSettings_.time, inputs);
    context.viewport = lastSettings_.interactive;
    context.requestFlag = lastSettings_.buildCards;
    context.pointBudget = lastSettings_.pointBudget;

    SculptTarget target;
    target.node = name;
    uint32_t source = 0;
    uint64_t output = 0;
    // Evaluates what feeds input 0, not the Sculpt node itself, so the guides come without this
    // node's own edits. A stroke needs them, hence the throw below, while input 1 may stay
    // unconnected and leaves the scalp null.
    if (working.graph.inputSource(id, 0, &source, &output))
        target.guides =
            sharedInput<GuideSet>(working.graph.evaluateOutput(source, output, context));
    if (!target.guides)
        throw std::runtime_error("Sculpt node '" + name + "' is fed no guides");
    if (working.graph.inputSource(id, 1, &source, &output))
        target.scalp =
            sharedInput<ScalpMesh>(working.graph.evaluateOutput(source, output, context));

    target.strength = op.params().getNumber("strength", 0.0);
    // A node without recorded edits is no error; the target's edits then stay empty.
    if (const SculptEdits* edits = SculptEdits::find(sculptEdits_, name))
        target.edits = edits->guides;
    return target;
}

} // namespace velloran
