/*
 * Answers, without evaluating, whether a node depends on time and which past scalp frames its
 * Jiggle nodes need. graphReadsTime follows every connected input with its own stack, while the
 * two history queries go through forEachActiveUpstream. scalpHistoryLoopFrames starts from the
 * count of scalpHistoryFrames and returns only times that count does not cover.
 */
#include "graph/graphTimeQueries.h"

#include "graph/EvalContext.h"
#include "graph/Graph.h"
#include "graph/wrapToLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace velloran {

namespace {

// Jiggle and Simulate count by type alone; any other operator counts when its context hash differs
// between the two contexts.
bool readsTime(const Operator& op, const EvalContext& early, const EvalContext& late) {
    const std::string type = op.typeName();
    return type == "Jiggle" || type == "Simulate" || op.contextHash(late) != op.contextHash(early);
}

bool isJiggle(const Operator& op) { return op.typeName() == "Jiggle"; }

long long historyOf(const Operator& op) { return op.params().getInt("history", 0); }

} // namespace

bool graphReadsTime(const Graph& graph, uint32_t id) {
    if (!graph.nodes.count(id))
        return false;
    // The contexts differ in nothing but time, so a differing hash points to time.
    EvalContext early;
    early.time = 0.0;
    EvalContext late;
    late.time = 4.0 / 3.0;
    std::vector<uint32_t> stack{id};
    std::set<uint32_t> visited;
    while (!stack.empty()) {
        const uint32_t top = stack.back();
        stack.pop_back();
        // A node reached along several paths is tested once, which also ends the walk on a cycle.
        if (!visited.insert(top).second)
            continue;
        const Operator& op = graph.nodeOperatorConst(top);
        if (readsTime(op, early, late))
            return true;
        bool inner = false;
        // Each call overwrites `inner`, so a hit survives only because returning false ends the
        // walk.
        op.forEachInnerActive({}, [&](const std::string&, const Operator& o) {
            inner = readsTime(o, early, late);
            return !inner;
        });
        if (inner)
            return true;
        for (std::size_t slot = 0, n = op.inputs().size(); slot < n; ++slot) {
            uint32_t source = 0;
            if (graph.inputSource(top, slot, &source))
                stack.push_back(source);
        }
    }
    return false;
}

int scalpHistoryFrames(const Graph& graph, uint32_t id) {
    if (!graph.nodes.count(id))
        return 0;
    long long frames = 0;
    graph.forEachActiveUpstream(id, [&](const std::string&, const Operator& op) {
        // Starting from 0, the maximum ignores negative history values.
        if (isJiggle(op))
            frames = std::max(frames, historyOf(op));
        return true;
    });
    // Clamped while still 64 bits wide, so a huge history cannot wrap when narrowed.
    return static_cast<int>(std::min<long long>(frames, INT32_MAX));
}

std::vector<double> scalpHistoryLoopFrames(const Graph& graph, uint32_t id, double time) {
    std::vector<double> frames;
    if (!graph.nodes.count(id))
        return frames;
    const double plain = scalpHistoryFrames(graph, id);
    graph.forEachActiveUpstream(id, [&](const std::string&, const Operator& op) {
        if (!isJiggle(op) || !op.params().getBool("loop", false))
            return true;
        const auto start = static_cast<double>(op.params().getInt("loopStart", 0));
        const auto end = static_cast<double>(op.params().getInt("loopEnd", 0));
        for (long long i = 1; i <= historyOf(op); ++i) {
            const double w = wrapToLoop(time - static_cast<double>(i), time, start, end);
            // How far back the wrapped time lies. At time 10 with 3 plain frames, a wrapped time
            // of 8 gives 2 and is skipped as already held; 14 gives -4 and is kept.
            const double d = time - w;
            // The current frame and the plain history frames are in the history already.
            if (std::fabs(d - std::round(d)) < 0.001 && d > -0.5 && d < plain + 0.5)
                continue;
            frames.push_back(w);
        }
        return true;
    });
    std::sort(frames.begin(), frames.end());
    std::vector<double> kept;
    // Compares with the last value kept, not the last seen: of 1.0, 1.0000008 and 1.0000016, the
    // first and third stay.
    for (const double f : frames)
        if (kept.empty() || !(std::fabs(f - kept.back()) <= 1e-6))
            kept.push_back(f);
    return kept;
}

} // namespace velloran
