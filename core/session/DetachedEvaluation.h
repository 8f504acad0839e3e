#pragma once

#include "cards/cardGroupsByNode.h"
#include "graph/EvalContext.h"
#include "graph/GraphDocument.h"
#include "graph/GraphInputs.h"
#include "graph/PathResolver.h"
#include "session/DetachedSimulation.h"
#include "session/EvaluationRequest.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class GuideHierarchy;

// One evaluation of a groom packed to run away from its session: the graph it evaluates and
// everything that graph reads. The session makes it (detach), a background thread runs it and
// the session takes the evaluated graph back (adopt) when nothing it was based on moved on.
// Until `done` is set only the running thread touches it.
struct DetachedEvaluation {
    // Filled by the run when following a predecessor; after an adoption the replaced graph.
    std::unique_ptr<GraphDocument> graph;
    // Released by the run once it took the predecessor's graph over.
    std::shared_ptr<DetachedEvaluation> predecessor;
    // A live record an edit replaced, run before this one on the same thread. When it ended
    // before this run began, stopped or whole, and started from the same live graph, the nodes
    // it finished serve this run; released by the run.
    std::shared_ptr<DetachedEvaluation> replaced;
    uint64_t generation = 0;
    // Live kind: the session's count of live graph evaluations at detach.
    uint64_t liveEvaluations = 0;
    GraphInputs inputs;
    // Keeps the session's resolver alive for the run; null when it had none.
    std::shared_ptr<const PathResolver> pathResolver;
    // Points at `inputs` and `pathResolver`.
    EvalContext context;
    // The node evaluated; empty for the graph's output.
    std::string nodeName;
    // Live kind with cards wanted: a copy of the session's cards graph, evaluated after `graph`
    // at the cards' density and adopted with it.
    std::unique_ptr<GraphDocument> cardsGraph;
    // Points at `inputs` and `pathResolver`, as `context` does.
    EvalContext cardsContext;
    // The content hashes of the sets the evaluated cards use, for their groups' stamps.
    std::vector<KnownContentHash> cardSourceHashes;
    EvaluationRequest request;
    // Live kind: the simulations the run checks, and steps, before the graph, in their order.
    std::vector<DetachedSimulation> simulations;
    // The simulation whose inputs the run found changed, its frames to be simulated again; the
    // run then failed.
    std::string staleSimulation;
    // Why the run failed; null when it succeeded.
    std::exception_ptr error;
    double elapsedMs = 0.0;
    // Stored last by the run (release), read first by the adopting thread (acquire).
    std::atomic<bool> done{false};
    // Set by the owner when a later evaluation replaced this one: its run stops at the next
    // node with an error, and nothing adopts it.
    std::atomic<bool> cancelled{false};

    // Preview kind: the session's preview graph at detach, compared by identity only.
    bool preview = false;
    const GraphDocument* previewGraph = nullptr;
    uint64_t previewEvaluations = 0;
    uint64_t previewGeneration = 0;

    // Chained kind: `graph` is the session's preview graph, lent for the run.
    bool lendsGraph = false;
    // Chained kind: the edited hierarchy the inputs were prepared with.
    std::shared_ptr<GuideHierarchy> hierarchy;
    uint64_t lentGeneration = 0;

    DetachedEvaluation() = default;
    // Its context points into itself.
    DetachedEvaluation(const DetachedEvaluation&) = delete;
    DetachedEvaluation& operator=(const DetachedEvaluation&) = delete;

    // Evaluates the graph, then the cards graph, into their caches. Never throws: a failure goes to
    // `error`. Sets `done` as its very last action.
    void runChained();
    // A live record that holds a graph of whole nodes only: done, and its run succeeded or its
    // cancel stopped it. Its work may serve another live graph.
    bool holdsWholeLiveWork() const;

private:
    // Adopts the finished work of `replaced` into `graph`, then releases it.
    void takeReplacedWork();
};

} // namespace velloran
