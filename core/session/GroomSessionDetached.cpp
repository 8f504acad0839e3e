/*
 * Splits evaluations off from the session as records that carry their own inputs, and takes their
 * results back. A detach call refuses what the session has to do itself, prepares the inputs and
 * fills a record; the matching adopt call checks that the record is done and that the session has
 * not moved on, then exchanges graphs. Generation numbers carry that check: they are copied into
 * the record and raised when a detached live graph is adopted or all graphs are dropped. The rest
 * reports on the session's graphs: names, notes and run counts.
 */
#include "session/GroomSession.h"

#include "guides/GuideHierarchy.h"
#include "session/DetachedEvaluation.h"
#include "session/SessionGraph.h"
#include "session/viewedStrandsNode.h"

#include <stdexcept>
#include <utility>

namespace velloran {

namespace {

// NaN counts as a change: a stroke density that cannot be compared never matches.
bool strokeChangesDensity(const EvaluationRequest& request) {
    // Density 0.8 with stroke density 0.5 gives 0.4, a change; stroke density 1, or a density of
    // 0, gives the same number back and is none.
    return !(request.density * request.strokeDensity == request.density);
}

// A graph that takes another's place carries its node runs on in the counts.
void addRunCounts(Graph& into, const Graph& from) {
    into.nodeEvaluations += from.nodeEvaluations;
    into.incrementalEvaluations += from.incrementalEvaluations;
}

} // namespace

// A missing live graph or an active stroke refuses any detached work. The preview passes false for
// needsSession, so a request for meshes or warming does not stop it.
bool GroomSession::detachRefused(const EvaluationRequest& request, bool needsSession) const {
    if (!liveGraph_ || strokeActive_)
        return true;
    // Strand meshes and warming work on the session's own state.
    return needsSession && (request.wantStrandMeshes || !request.warmNode.empty());
}

// Fills the part that all kinds of detached work share. The context points into the record itself,
// at its inputs, resolver and cancel flag, so it is good only while the record lives.
std::shared_ptr<DetachedEvaluation> GroomSession::newDetached(const EvaluationRequest& request,
                                                              float density, bool buildCards,
                                                              const GraphDocument& start,
                                                              const GraphInputs* simulated) {
    auto evaluation = std::make_shared<DetachedEvaluation>();
    if (simulated) {
        evaluation->inputs = *simulated;
        setGroomGraphInputs(evaluation->inputs);
    } else {
        setGraphInputs(evaluation->inputs);
    }
    if (pathResolver())
        evaluation->pathResolver = resolverFunction_;
    // requestContext puts in the session's resolver and the request's cancel flag; the next two
    // lines replace both with the record's own.
    evaluation->context = requestContext(request, density, buildCards, evaluation->inputs);
    evaluation->context.pathResolver = evaluation->pathResolver.get();
    evaluation->context.cancelled = &evaluation->cancelled;
    // The name stays empty when the request views no strands node of the start graph.
    if (viewedStrandsNode(start, request.viewNode))
        evaluation->nodeName = request.viewNode;
    evaluation->request = request;
    return evaluation;
}

// Returns null when the session has to evaluate the frame itself. With a predecessor the record
// gets no graph of its own, but holds the predecessor and goes by its generation.
std::shared_ptr<DetachedEvaluation>
GroomSession::detachEvaluation(const EvaluationRequest& request,
                               std::shared_ptr<DetachedEvaluation> predecessor) {
    if (detachRefused(request, true) || editedHierarchy_)
        return nullptr;
    if (predecessor && !mayFollow(*predecessor))
        return nullptr;
    // A follower's graph is its predecessor's, which may carry a step of the same frame: it
    // takes none.
    std::vector<SimulationTarget> targets;
    if (!simulations_.empty() && !simulationsDetach(request, !predecessor, targets))
        return nullptr;

    std::vector<std::string> warnings;
    // The messages wait in pendingMessages_ until evaluateFrame puts them into a result; the
    // warnings end with this call.
    prepareInputs(request.time, warnings, pendingMessages_);
    GraphInputs simulated;
    std::vector<DetachedSimulation> simulations;
    if (!detachSimulations(request, targets, simulated, simulations))
        return nullptr;
    // The simulated inputs are copied into the record, because the local ones end with this call.
    // Null makes newDetached take the session's inputs.
    auto evaluation = newDetached(request, request.density, request.buildCards, *liveGraph_,
                                  simulations_.empty() ? nullptr : &simulated);
    // Their inputs are evaluated with the record's own.
    for (DetachedSimulation& simulation : simulations) {
        simulation.context.inputs = &evaluation->inputs;
        simulation.context.pathResolver = evaluation->pathResolver.get();
    }
    evaluation->simulations = std::move(simulations);
    if (request.wantCards) {
        evaluation->cardsGraph = cardsGraph_ ? std::make_unique<GraphDocument>(cardsGraph_->copy())
                                             : freshGraph(nullptr);
        // Derived from the record's finished context, so it comes after newDetached has redirected
        // the pointers.
        evaluation->cardsContext = cardsContext(evaluation->context, request.cardsDensity);
    }
    // harvestEvaluation compares this count to learn whether the live graph has evaluated a frame
    // since.
    evaluation->liveEvaluations = liveEvaluations_;
    if (predecessor) {
        // The generation is read before the pointer is moved from.
        evaluation->generation = predecessor->generation;
        evaluation->predecessor = std::move(predecessor);
    } else {
        // A copy, so the session can go on using its live graph while this one is evaluated.
        evaluation->graph = std::make_unique<GraphDocument>(liveGraph_->copy());
        evaluation->generation = liveGeneration_;
    }
    return evaluation;
}

// Equal generations mean that no other live graph was adopted and none dropped since the
// predecessor was detached. A preview works at another density and cannot be followed.
bool GroomSession::mayFollow(const DetachedEvaluation& predecessor) const {
    return !predecessor.preview && predecessor.generation == liveGeneration_;
}

// Evaluates a dab on the preview graph itself, not on a copy: the graph moves into the record and
// comes back through adoptChainedEvaluation. One loan is out at a time, which previewGraphLent_
// enforces.
std::shared_ptr<DetachedEvaluation>
GroomSession::detachChainedEvaluation(const EvaluationRequest& request) {
    // A dab's cards are built by the session's own graph, after the stroke, and a stroke shows no
    // simulation.
    if (detachRefused(request, true) || !simulations_.empty() || request.wantCards ||
        previewGraphLent_ || !editedHierarchy_ || previewParts_ || previewFlow_ || paintedValues_ ||
        paintedTexture_ || !strokeChangesDensity(request))
        return nullptr;
    // Not warmed yet: the dab evaluates it all, as a frame on this thread would.
    if (!previewGraph_)
        previewGraph_ = freshGraph(nullptr);

    // The inputs are prepared on a private copy of the edited hierarchy; the session's own
    // hierarchy state comes back as it was, also when the preparation throws.
    struct KeptHierarchy {
        // Has to stay the first member: members are initialised in order of declaration, and those
        // below read their values through it.
        GroomSession& session;
        std::shared_ptr<const GuideHierarchy> edited = session.editedHierarchy_;
        std::shared_ptr<const GuideHierarchy> active = session.activeHierarchyValue_;
        std::shared_ptr<const GuideHierarchy> stroke = session.strokeHierarchyValue_;
        uint64_t key = session.activeHierarchyKey_;
        bool valid = session.activeHierarchyValid_;
        ~KeptHierarchy() {
            session.editedHierarchy_ = std::move(edited);
            session.activeHierarchyValue_ = std::move(active);
            session.strokeHierarchyValue_ = std::move(stroke);
            session.activeHierarchyKey_ = key;
            session.activeHierarchyValid_ = valid;
        }
    };
    auto hierarchy = std::make_shared<GuideHierarchy>(*editedHierarchy_);
    std::shared_ptr<DetachedEvaluation> evaluation;
    {
        // The block ends the hold as soon as the inputs are in the record. Without the restore the
        // session would go on with the private copy as its edited hierarchy.
        KeptHierarchy kept{*this};
        editedHierarchy_ = hierarchy;
        std::vector<std::string> warnings;
        prepareInputs(request.time, warnings, pendingMessages_);
        evaluation = newDetached(request, request.density * request.strokeDensity,
                                 request.buildCards, *previewGraph_);
    }
    evaluation->hierarchy = std::move(hierarchy);
    // Moved only after newDetached has looked up the viewed node in this graph. From here
    // previewGraph_ is null until the loan is returned or a frame makes a fresh one.
    evaluation->graph = std::move(previewGraph_);
    evaluation->generation = liveGeneration_;
    evaluation->lendsGraph = true;
    evaluation->lentGeneration = lentGeneration_;
    previewGraphLent_ = true;
    return evaluation;
}

// Works on a copy of the preview graph and builds no cards. It needs a result that was shown
// before, so revision 0 is refused.
std::shared_ptr<DetachedEvaluation>
GroomSession::detachPreviewEvaluation(const EvaluationRequest& request) {
    if (detachRefused(request, false) || editedHierarchy_ || !strokeChangesDensity(request) ||
        lastResult_.revision == 0)
        return nullptr;

    if (!previewGraph_)
        previewGraph_ = freshGraph(nullptr);
    auto evaluation =
        newDetached(request, request.density * request.strokeDensity, false, *previewGraph_);
    evaluation->graph = std::make_unique<GraphDocument>(previewGraph_->copy());
    evaluation->generation = liveGeneration_;
    evaluation->preview = true;
    evaluation->previewGraph = previewGraph_.get();
    // Together with the graph's address and generation, this count shows on adoption whether the
    // preview graph has run since it was copied.
    evaluation->previewEvaluations = previewGraph_->graph.nodeEvaluations;
    evaluation->previewGeneration = previewGeneration_;
    return evaluation;
}

// Puts a finished frame's graph in place of the live one. False leaves the session as it was. The
// done flag is loaded with acquire ahead of error and graph, so neither is read from an unfinished
// record.
bool GroomSession::adoptEvaluation(DetachedEvaluation& evaluation) {
    if (evaluation.preview || !evaluation.done.load(std::memory_order_acquire) ||
        evaluation.error || !evaluation.graph || !liveGraph_ ||
        evaluation.generation != liveGeneration_)
        return false;
    // Added before the swap, while liveGraph_ is still the graph being replaced: 5 runs here and
    // 40 there go on as 45. Afterwards the record holds the old graph.
    addRunCounts(evaluation.graph->graph, liveGraph_->graph);
    std::swap(liveGraph_, evaluation.graph);
    if (evaluation.cardsGraph) {
        std::swap(cardsGraph_, evaluation.cardsGraph);
        preparedCardHashes_ = std::move(evaluation.cardSourceHashes);
    }
    // Records that still carry the earlier number are refused from now on.
    ++liveGeneration_;
    for (DetachedSimulation& simulation : evaluation.simulations) {
        const auto found = simulations_.find(simulation.node);
        if (found == simulations_.end())
            continue;
        SessionSimulation& record = *found->second;
        // The check is noted even when the cache below is not taken over.
        record.noteCheck(simulation.time, simulation.inputsKey);
        // A fork takes the cache's place only while nothing here simulated since it forked.
        if (simulation.cache && record.cache.revision() == simulation.baseRevision) {
            record.cache = std::move(*simulation.cache);
            record.lastStepKey = simulation.inputsKey;
        }
    }
    evaluation.simulations.clear();
    if (!strokeInProgress())
        releaseStrokeSpares();
    return true;
}

// Empties the cache of the one simulation the record names as stale. It has to be called before
// adoptEvaluation, which raises the generation and clears the record's simulations.
bool GroomSession::dropStaleSimulation(const DetachedEvaluation& evaluation) {
    if (evaluation.staleSimulation.empty() || !evaluation.done.load(std::memory_order_acquire) ||
        evaluation.generation != liveGeneration_)
        return false;
    for (const DetachedSimulation& simulation : evaluation.simulations) {
        const auto found = simulations_.find(simulation.node);
        if (simulation.node != evaluation.staleSimulation || found == simulations_.end())
            continue;
        SessionSimulation& record = *found->second;
        record.cache.clear();
        record.noteCheck(simulation.time, simulation.inputsKey);
        return true;
    }
    return false;
}

// Seeds a new live graph from the record's graph instead of swapping it in. It is refused once the
// session has evaluated a live frame since the detach, as that work would be lost. The run counts
// of both graphs go on in the new one.
bool GroomSession::harvestEvaluation(DetachedEvaluation& evaluation) {
    if (!evaluation.holdsWholeLiveWork() || !liveGraph_ || !document_ ||
        evaluation.liveEvaluations != liveEvaluations_)
        return false;
    std::unique_ptr<GraphDocument> seeded = freshGraph(evaluation.graph.get());
    addRunCounts(seeded->graph, evaluation.graph->graph);
    addRunCounts(seeded->graph, liveGraph_->graph);
    liveGraph_ = std::move(seeded);
    return true;
}

// Ends the loan made by detachChainedEvaluation. The loan flag and the hierarchy are settled
// first, so they are handled even when the graph is not taken back.
bool GroomSession::adoptChainedEvaluation(DetachedEvaluation& evaluation) {
    if (!evaluation.lendsGraph || !evaluation.done.load(std::memory_order_acquire))
        return false;
    previewGraphLent_ = false;
    // A hierarchy comes back only while an edit is still open; otherwise it would start one again.
    if (editedHierarchy_ && evaluation.hierarchy)
        editedHierarchy_ = evaluation.hierarchy;
    // A failed dab still gives the graph back, unless the session moved on without it.
    if (!evaluation.graph || evaluation.lentGeneration != lentGeneration_ || previewGraph_)
        return false;
    previewGraph_ = std::move(evaluation.graph);
    return true;
}

bool GroomSession::adoptPreviewEvaluation(DetachedEvaluation& evaluation) {
    if (!evaluation.preview || !evaluation.done.load(std::memory_order_acquire) ||
        evaluation.error || !evaluation.graph || !previewGraph_ ||
        previewGraph_.get() != evaluation.previewGraph ||
        previewGraph_->graph.nodeEvaluations != evaluation.previewEvaluations ||
        previewGeneration_ != evaluation.previewGeneration)
        return false;
    // The adopted work is left out of the counts: it only repeats what the session shows.
    Graph& adopted = evaluation.graph->graph;
    // Raising the base by the adopted runs keeps the totals steady. With 10 runs here and 4
    // adopted, the graph counts 14, the base rises by 4, and nodeEvaluations still sees 10.
    previewEvaluationBase_ += adopted.nodeEvaluations;
    previewIncrementalBase_ += adopted.incrementalEvaluations;
    addRunCounts(adopted, previewGraph_->graph);
    std::swap(previewGraph_, evaluation.graph);
    return true;
}

uint64_t GroomSession::nodeEvaluations() const {
    return (liveGraph_ ? liveGraph_->graph.nodeEvaluations : 0) +
           (previewGraph_ ? previewGraph_->graph.nodeEvaluations - previewEvaluationBase_ : 0) +
           retiredEvaluations_;
}

uint64_t GroomSession::incrementalEvaluations() const {
    return (liveGraph_ ? liveGraph_->graph.incrementalEvaluations : 0) +
           (previewGraph_ ? previewGraph_->graph.incrementalEvaluations - previewIncrementalBase_
                          : 0) +
           retiredIncrementalEvaluations_;
}

const GraphDocument& GroomSession::requireLiveGraph() const {
    if (!liveGraph_)
        throw std::runtime_error(graphNote_.empty() ? "the groom has no graph" : graphNote_);
    return *liveGraph_;
}

// Falls back to the live graph while the preview graph is lent or dropped. The result can be null,
// so callers test liveGraph_ first.
const GraphDocument* GroomSession::lastUsedGraph() const {
    return lastUsedPreviewGraph_ && previewGraph_ ? previewGraph_.get() : liveGraph_.get();
}

namespace {

// Lists values in the order of the live graph's names and leaves out nodes without one. The values
// may come from the preview graph, so both graphs have to give a node the same id.
template <class Value>
std::vector<std::pair<std::string, Value>> byNodeName(const GraphDocument& live,
                                                      const std::map<uint32_t, Value>& values) {
    std::vector<std::pair<std::string, Value>> named;
    for (const auto& [name, id] : live.nodeIds)
        if (const auto found = values.find(id); found != values.end())
            named.emplace_back(name, found->second);
    return named;
}

} // namespace

std::vector<std::pair<std::string, std::string>> GroomSession::evaluatedNodeNames() const {
    if (!liveGraph_)
        return {};
    return byNodeName(*liveGraph_, lastUsedGraph()->graph.notes);
}

// Joins a node's own note with the result's messages that name it, parted by "; ". Nodes with
// neither are left out.
std::vector<std::pair<std::string, std::string>> GroomSession::nodeNotes() const {
    if (!liveGraph_)
        return {};
    const auto& notes = lastUsedGraph()->graph.notes;
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& [name, id] : liveGraph_->nodeIds) {
        const auto found = notes.find(id);
        std::string note = found == notes.end() ? std::string() : found->second;
        // For a node called Comb the prefix is "node 'Comb': ", 13 characters; a longer message
        // that starts with it adds what follows them.
        const std::string prefix = "node '" + name + "': ";
        for (const SessionMessage& message : lastResult_.messages) {
            // An error is the node's message, shown as such: not a note as well.
            if (message.error || message.text.size() <= prefix.size() ||
                message.text.compare(0, prefix.size(), prefix) != 0)
                continue;
            note += (note.empty() ? "" : "; ") + message.text.substr(prefix.size());
        }
        if (!note.empty())
            result.emplace_back(name, std::move(note));
    }
    return result;
}

std::vector<std::pair<std::string, double>> GroomSession::cachedNodeNames() const {
    if (!liveGraph_)
        return {};
    return byNodeName(*liveGraph_, lastUsedGraph()->graph.runMs);
}

// Leaves the session without graphs but keeps the text and a note, which evaluateFrame shows as a
// warning and requireLiveGraph throws.
void GroomSession::dropGraphs(const std::string& text, const std::string& note) {
    document_ = nullptr;
    liveGraph_ = nullptr;
    previewGraph_ = nullptr;
    // The three generations make the adopt calls turn away the graphs of records that are still
    // out.
    ++liveGeneration_;
    ++lentGeneration_;
    ++previewGeneration_;
    // The bases go with the preview graph: they are subtracted from its unsigned counts, and a new
    // graph starts without them.
    previewEvaluationBase_ = previewIncrementalBase_ = 0;
    retiredEvaluations_ = retiredIncrementalEvaluations_ = 0;
    changeTracking_ = {};
    cardsGraph_ = nullptr;
    fullDensityGraph_ = nullptr;
    strandMeshGraphs_.clear();
    strandMeshCache_.clear();
    instanceGraph_ = nullptr;
    groom_.graph = text;
    hasGraphText_ = true;
    graphNote_ = note;
}

} // namespace velloran
