/*
 * Evaluates the groom for its consumers: cards, strand meshes, clump centres, single nodes and a
 * low-density preview. Cards, previews, full-density strands and strand meshes each evaluate in
 * graphs of their own that are kept between calls, while evaluateNodeValue builds one for a single
 * use. Results go through followResult or followStrandsAlongScalp where they must follow a moving
 * scalp. Cards and strand meshes are stored in lastResult_, and an unchanged evaluation is
 * recognised there to avoid rebuilding.
 */
#include "session/GroomSession.h"

#include "graph/EvalContext.h"
#include "graph/FollowCarry.h"
#include "graph/GraphInputs.h"
#include "graph/followStrandsAlongScalp.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "session/viewedStrandsNode.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace velloran {

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The root's position on the scalp, or the fallback when the scalp has no such triangle.
Vec3f scalpRootPosition(const ScalpMesh* scalp, const StrandRoot& root, const Vec3f& fallback) {
    // The sign is tested first because a negative face cast to size_t would become a huge index.
    if (!scalp || root.face < 0 || static_cast<std::size_t>(root.face) >= scalp->triangles().size())
        return fallback;
    return scalp->positionAt(root);
}

// reusableStrands turns such graphs down, as its check of each node walks only the graph's own
// node list.
bool holdsCompoundOrReference(const Graph& graph) {
    return std::any_of(graph.nodes.begin(), graph.nodes.end(), [](const auto& entry) {
        const std::string type = entry.second.op->typeName();
        return type == "Compound" || type == "Reference";
    });
}

} // namespace

EvalContext GroomSession::cardsContext(const EvalContext& context, float density) {
    // Cards are built from every strand, whatever the view shows.
    EvalContext cards = context;
    cards.density = density;
    // Zero means no budget; reusableStrands likewise treats only a value above 0 as one.
    cards.pointBudget = 0.0;
    cards.requestFlag = true;
    return cards;
}

void GroomSession::updateCards(const EvalContext& context, float density,
                               std::vector<SessionMessage>& messages) {
    const auto start = std::chrono::steady_clock::now();
    // Created on first use and kept, so later calls evaluate the same graph again.
    if (!cardsGraph_)
        cardsGraph_ = freshGraph(nullptr);
    const auto strands = followResult(
        cardsGraph_->graph.evaluateStrands(cardsGraph_->output, cardsContext(context, density)), 1);
    EvaluationResult& result = lastResult_;
    // Compares the objects, not their contents: getting the same strand set back means the cards
    // still fit. A null result never matches and takes the rebuild branch.
    if (result.cardStrands && result.cardStrands == strands) {
        // A new bake's atlas lays out the same cards again.
        if (result.cardMesh && refreshStoredCardAtlas(messages))
            buildCardMesh(messages);
    } else {
        result.cardStrands = strands;
        buildCardMesh(messages);
        // Covers evaluation and mesh building together. A pass that only refreshes the atlas keeps
        // the earlier time.
        cardsMs_ = millisecondsSince(start);
    }
    preparedCardHashes_.clear();
}

void GroomSession::updateStrandMeshes(const EvaluationRequest& request) {
    EvaluationResult& result = lastResult_;
    if (!request.wantStrandMeshes) {
        // The revision moves only if there was something to clear, so repeated calls without
        // strand meshes do not look like changes.
        if (!result.strandMeshes.empty()) {
            result.strandMeshes.clear();
            ++result.strandMeshesRevision;
        }
        return;
    }
    // While a stroke is in progress, a slow evaluation is put off and the previous meshes stay:
    // after one of 300 ms this returns early, after one of 200 ms it goes on. The time is not
    // updated on skipped calls, so the hold lasts until the stroke ends.
    if (strokeInProgress() && strandMeshMs_ > 250.0)
        return;
    const auto start = std::chrono::steady_clock::now();
    std::vector<StrandMeshSource> sources = evaluateStrandMeshes(request.time);
    strandMeshMs_ = millisecondsSince(start);
    if (!sameStrandMeshSources(sources, result.strandMeshes)) {
        result.strandMeshes = std::move(sources);
        ++result.strandMeshesRevision;
    }
}

// Evaluates each StrandMesh node upstream of the document's output at that node's own density,
// then applies its strand limit and the scalp motion. Both caches are replaced at the end by what
// this call used, so entries for removed nodes and abandoned densities go away.
std::vector<StrandMeshSource> GroomSession::evaluateStrandMeshes(double time) {
    if (!liveGraph_ || !document_)
        return {};
    std::vector<std::string> names;
    document_->graph.forEachActiveUpstream(
        document_->output, [&](const std::string& path, const Operator& op) {
            // Names must be in nodeIds because the loop below looks each of them up with nodeId.
            if (op.typeName() == "StrandMesh" && path.find('/') == std::string::npos &&
                document_->nodeIds.count(path) != 0)
                names.push_back(path);
            return true;
        });
    if (names.empty()) {
        dropStrandMeshGraphs();
        return {};
    }

    GraphInputs inputs;
    setGraphInputs(inputs);
    // Both stay null when not following, so a cached result that was carried along the scalp no
    // longer matches once following stops.
    const std::shared_ptr<const ScalpMesh> restScalp = following_ ? followRestScalp_ : nullptr;
    const std::shared_ptr<const ScalpMesh> movingScalp = following_ ? graphScalp_ : nullptr;
    std::map<float, std::unique_ptr<GraphDocument>> graphs;
    std::map<std::string, StrandMeshCacheEntry> cache;
    std::vector<StrandMeshSource> sources;
    for (const std::string& name : names) {
        const StrandMeshSettings settings = readStrandMeshSettings(
            document_->graph.nodeOperatorConst(document_->nodeId(name)).params());
        // A density of zero or less counts as full density.
        const float density = settings.density > 0.0f ? settings.density : 1.0f;
        // Nodes of equal density share a graph: two nodes at 0.5 and one at 1 need two graphs, not
        // three.
        auto& graph = graphs[density];
        if (!graph) {
            const auto held = strandMeshGraphs_.find(density);
            if (held != strandMeshGraphs_.end())
                graph = std::move(held->second);
            else
                graph = freshGraph(density == 1.0f ? fullDensityGraph_.get() : nullptr);
        }
        const EvalContext context = evalContext(density, time, inputs);
        const auto evaluated = graph->graph.evaluateStrands(graph->nodeId(name), context);

        const auto held = strandMeshCache_.find(name);
        StrandMeshCacheEntry entry;
        // The processed strands are reused only if the evaluated set, both scalps and the limit
        // are all the same. Style, sides and width scale are left out because they are read afresh
        // into the source below.
        if (held != strandMeshCache_.end() && held->second.evaluated == evaluated &&
            held->second.restScalp == restScalp && held->second.movingScalp == movingScalp &&
            held->second.limit == settings.maxStrands) {
            entry = held->second;
        } else {
            entry = {evaluated, restScalp, movingScalp, settings.maxStrands, evaluated};
            // The limit comes before following, so only the strands that are kept get carried
            // along. A limit of 0 or less keeps them all, as does one that is not below the strand
            // count.
            if (evaluated && settings.maxStrands > 0 &&
                static_cast<uint64_t>(settings.maxStrands) < evaluated->strandCount())
                entry.result = std::make_shared<const StrandSet>(
                    evaluated->subset(strandMeshIndices(*evaluated, settings.maxStrands)));
            if (following_ && entry.result && restScalp && movingScalp)
                entry.result = followStrandsAlongScalp(entry.result, *restScalp, *movingScalp);
        }
        sources.push_back({name, entry.result, settings.style, settings.sides, settings.widthScale,
                           settings.strandUVs});
        cache[name] = std::move(entry);
    }
    strandMeshGraphs_ = std::move(graphs);
    strandMeshCache_ = std::move(cache);
    return sources;
}

// Collects one scalp position for each curve arriving at the node's input 1. The list is empty,
// not null, when centres are picked, the input is unconnected or it carries neither guides nor
// strands.
std::shared_ptr<const std::vector<Vec3f>>
GroomSession::clumpCenters(GraphDocument& graph, uint32_t node, const EvalContext& context) const {
    auto centers = std::make_shared<std::vector<Vec3f>>();
    const ParamSet& params = graph.graph.nodeOperatorConst(node).params();
    const std::string centersFrom = params.getString("centersFrom", "");
    // Picked centres come from the Clump's own plan of its input strands.
    if (centersFrom == "pick")
        return centers;
    uint32_t source = 0;
    uint64_t output = 0;
    if (!graph.graph.inputSource(node, 1, &source, &output))
        return centers;
    // The source is evaluated first so that cachedOutputAt has this context's value to return.
    graph.graph.evaluateOutput(source, output, context);
    const PortValue value = graph.graph.cachedOutputAt(source, output);
    // A curve of a single point counts as a centre only for inputPoints; other modes need at least
    // two points.
    const std::size_t minimum = centersFrom == "inputPoints" ? 1 : 2;
    const ScalpMesh* scalp = graphScalp_.get();
    if (const auto guides = sharedInput<GuideSet>(value)) {
        for (const Guide& guide : guides->guides)
            if (guide.points.size() >= minimum)
                centers->push_back(scalpRootPosition(scalp, guide.root, guide.points.front()));
    } else if (const auto strands = sharedInput<StrandSet>(value)) {
        // Where this channel exists, strands below 0.5 are left out; without it every strand
        // qualifies.
        const std::vector<float>* preview = strands->strandChannel("_preview");
        const auto& roots = strands->roots.get();
        for (uint64_t i = 0; i < strands->strandCount(); ++i)
            if ((!preview || (*preview)[i] >= 0.5f) && strands->strandPointCount(i) >= minimum)
                centers->push_back(scalpRootPosition(scalp, roots[i], *strands->strandPoints(i)));
    }
    return centers;
}

// Evaluates the output at density 1 whatever density the last request had. Returns null without a
// live graph.
std::shared_ptr<const StrandSet> GroomSession::evaluateStrandsAt(double time) {
    if (!liveGraph_)
        return nullptr;
    if (!fullDensityGraph_)
        fullDensityGraph_ = freshGraph(liveGraph_.get());
    GraphInputs inputs;
    setGraphInputs(inputs);
    const EvalContext context = evalContext(1.0f, time, inputs);
    return followResult(
        fullDensityGraph_->graph.evaluateStrands(fullDensityGraph_->output, context), 2);
}

PortValue GroomSession::evaluateNodeValue(const std::string& name, float density, double time) {
    // The temporary graph keeps this evaluation out of the session's long-lived graphs; it is
    // dropped on return.
    const std::unique_ptr<GraphDocument> graph = freshGraph(&requireLiveGraph());
    const uint32_t node = name.empty() ? graph->output : graph->nodeId(name);
    GraphInputs inputs;
    setGraphInputs(inputs);
    // Densities outside the range are pulled in, so 1.5 evaluates at 1 and -0.2 at 0.
    const EvalContext context = evalContext(std::clamp(density, 0.0f, 1.0f), time, inputs);
    PortValue value = graph->graph.evaluate(node, context);
    if (const auto strands = sharedInput<StrandSet>(value))
        return PortValue{followResult(strands, 3)};
    return value;
}

// Warms up the preview graph before a stroke starts, so that its nodes are already evaluated at
// the stroke's density. Returns true if at least one node was evaluated, false if there was
// nothing to do.
bool GroomSession::previewFrame(const EvaluationRequest& request) {
    // A request at 0.8 with a stroke density of 0.25 previews at 0.2. If the product equals the
    // request's density, no separate preview is needed.
    const float density = request.density * request.strokeDensity;
    if (!liveGraph_ || strokeInProgress() || density == request.density ||
        lastResult_.revision == 0)
        return false;
    if (!previewGraph_)
        previewGraph_ = freshGraph(nullptr);
    Graph& graph = previewGraph_->graph;
    const uint64_t evaluations = graph.nodeEvaluations;
    const uint64_t incremental = graph.incrementalEvaluations;
    GraphInputs inputs;
    setGraphInputs(inputs);
    const EvalContext context = requestContext(request, density, false, inputs);
    const uint32_t viewed = viewedStrandsNode(*previewGraph_, request.viewNode);
    // Node 0 stands for no viewed node, in which case the graph's output is evaluated.
    const uint32_t node = viewed ? viewed : previewGraph_->output;
    // A cold preview is only a warm-up: what it throws shows in the next frame.
    try {
        graph.evaluateStrands(node, context);
    } catch (...) {
    }
    // Warm-up work is added to the bases, which dropPreviewGraph subtracts, so it stays out of the
    // retired totals. This also runs after a throw and counts the nodes evaluated before it.
    previewEvaluationBase_ += graph.nodeEvaluations - evaluations;
    previewIncrementalBase_ += graph.incrementalEvaluations - incremental;
    return graph.nodeEvaluations != evaluations;
}

// Offers the last evaluation's strands for reuse, or null if they may differ from a plain
// evaluation at this density and time. Errors, warnings, a stroke, the preview graph, a viewed
// node or card building each rule them out.
std::shared_ptr<const StrandSet> GroomSession::reusableStrands(float density, double time) const {
    const EvaluationResult& result = lastResult_;
    if (!liveGraph_ || lastError_ || !result.strands || !result.warnings.empty() ||
        strokeInProgress() || lastUsedPreviewGraph_ || !result.nodeName.empty() ||
        lastSettings_.density != density || lastSettings_.time != time || lastSettings_.buildCards)
        return nullptr;
    const Graph& graph = liveGraph_->graph;
    if (holdsCompoundOrReference(graph))
        return nullptr;
    for (const auto& [id, node] : graph.nodes) {
        // After an interactive evaluation, one node whose mode is not always is enough to refuse.
        if (lastSettings_.interactive && node.evaluation != EvaluationMode::always)
            return nullptr;
        // A point budget matters only together with a node that holds state.
        if (lastSettings_.pointBudget > 0.0 && node.op->holdsState())
            return nullptr;
    }
    // With following active the carried strands are returned instead of the stored ones.
    return result.follow ? result.follow->carriedStrands() : result.strands;
}

void GroomSession::dropStrandMeshGraphs() {
    strandMeshGraphs_.clear();
    strandMeshCache_.clear();
}

// Moves the preview graph's counts into the retired totals before the graph goes, since they would
// be lost with it. With 50 evaluations of which 20 were warm-up, 30 are added.
void GroomSession::dropPreviewGraph() {
    if (!previewGraph_)
        return;
    retiredEvaluations_ += previewGraph_->graph.nodeEvaluations - previewEvaluationBase_;
    retiredIncrementalEvaluations_ +=
        previewGraph_->graph.incrementalEvaluations - previewIncrementalBase_;
    // The bases belong to the dropped graph's counters and must not be subtracted from those of
    // the next one.
    previewEvaluationBase_ = previewIncrementalBase_ = 0;
    previewGraph_ = nullptr;
    ++previewGeneration_;
    lastUsedPreviewGraph_ = false;
    changeTracking_[1] = {};
}

} // namespace velloran
