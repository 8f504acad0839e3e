#include "session/DetachedEvaluation.h"

#include "strands/StrandSet.h"

#include <chrono>
#include <stdexcept>
#include <utility>

namespace velloran {

bool DetachedEvaluation::holdsWholeLiveWork() const {
    // A stop comes between nodes; a node that failed could leave its operator's state half
    // written.
    return !preview && !lendsGraph && done.load(std::memory_order_acquire) && graph &&
           (!error || cancelled.load(std::memory_order_relaxed));
}

void DetachedEvaluation::takeReplacedWork() {
    const std::shared_ptr<DetachedEvaluation> stopped = std::exchange(replaced, nullptr);
    // Begun from an older live graph, the record could hand on states older than this graph's.
    if (!stopped || !stopped->holdsWholeLiveWork() || stopped->liveEvaluations != liveEvaluations)
        return;
    graph->graph.adoptCache(stopped->graph->graph);
}

void DetachedEvaluation::runChained() {
    const auto start = std::chrono::steady_clock::now();
    try {
        if (predecessor) {
            if (!predecessor->done.load(std::memory_order_acquire))
                throw std::logic_error("a detached evaluation ran before the one it follows");
            if (predecessor->error)
                std::rethrow_exception(predecessor->error);
            // Counts add up along a chain of followers.
            graph = std::make_unique<GraphDocument>(predecessor->graph->copy());
            graph->graph.nodeEvaluations += predecessor->graph->graph.nodeEvaluations;
            graph->graph.incrementalEvaluations += predecessor->graph->graph.incrementalEvaluations;
            // A predecessor's cards graph holds its work: newer than the session's at detach.
            if (cardsGraph && predecessor->cardsGraph)
                cardsGraph = std::make_unique<GraphDocument>(predecessor->cardsGraph->copy());
            predecessor = nullptr;
        }
        // A chained record already adopted gave its graph back.
        if (!graph)
            throw std::logic_error("a detached evaluation has no graph to evaluate");
        takeReplacedWork();
        // Replaced already, the run stops at the graph's first node: no simulation is wanted.
        if (!cancelled.load(std::memory_order_relaxed))
            for (DetachedSimulation& simulation : simulations)
                if (!simulation.run(graph->graph, inputs)) {
                    staleSimulation = simulation.node;
                    throw std::runtime_error("Simulate '" + simulation.node +
                                             "': its inputs changed since its frames were made");
                }
        const auto named = nodeName.empty() ? graph->nodeIds.end() : graph->nodeIds.find(nodeName);
        const uint32_t node = named != graph->nodeIds.end() ? named->second : graph->output;
        // What stays is the evaluated graph's cache, and the strands' bounds the landing reads,
        // cached in the set: at 1M strands they held the landing's thread 30-100 ms.
        const std::shared_ptr<const StrandSet> strands =
            graph->graph.evaluateStrands(node, context);
        if (request.wantBounds && strands)
            strands->extent();
        if (cardsGraph)
            cardSourceHashes = cardSourceContentHashes(
                cardsGraph->graph.evaluateStrands(cardsGraph->output, cardsContext));
    } catch (...) {
        error = std::current_exception();
    }
    predecessor = nullptr;
    replaced = nullptr;
    elapsedMs = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count()) /
                1e6;
    done.store(true, std::memory_order_release);
}

} // namespace velloran
