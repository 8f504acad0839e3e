/*
 * Measures what evaluating a node graph costs around the operators' own work: asking for results
 * already held, finding changed strands by comparison, passing a one-strand change down a chain,
 * and trimming the cache. SourceOp, ValueOp and StepOp are small operators whose only purpose is
 * to build such graphs. StepOp does the real work, with a full run and an incremental run that
 * must give the same points. Where a row would mean nothing if the graph took another path, the
 * benchmark checks counters or run kinds after its loop and reports an error.
 */
#include "ThreadScope.h"
#include "graph/EvalContext.h"
#include "graph/Graph.h"
#include "graph/IncrementalInput.h"
#include "graph/Operator.h"
#include "graph/evaluationSwitches.h"
#include "graph/strandChangesBetween.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace velloran {
namespace {

// With kBigPoints this gives 16 million points, used both by the comparison rows and by the
// incremental chain.
constexpr uint64_t kBigStrands = 1'000'000;
constexpr uint64_t kBigPoints = 16;

// Strand i gets id i and lies at x = i % 1000, with its points one unit apart in y. Point j is at
// index i * points + j, which holds because each strand has the same number of points: strand 2 of
// 16-point strands begins at 32.
std::shared_ptr<StrandSet> makeStrands(uint64_t count, uint64_t points) {
    auto strands = std::make_shared<StrandSet>();
    strands->resetUniform(count, points);
    // Both arrays are fetched once, ahead of the loop, and written through plain references.
    std::vector<uint64_t>& ids = strands->ids.mutate(strands->arrayMutex);
    std::vector<Vec3f>& p = strands->points.mutate(strands->arrayMutex);
    for (uint64_t i = 0; i < count; ++i) {
        ids[i] = i;
        for (uint64_t j = 0; j < points; ++j)
            p[i * points + j] = Vec3f{static_cast<float>(i % 1000), static_cast<float>(j), 0.0f};
    }
    return strands;
}

// Strands of "count" strands of "points" points.
class SourceOp : public Operator {
public:
    std::string typeName() const override { return "BenchSource"; }
    std::vector<Port> inputs() const override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override {
        // The held and lattice graphs run with these small defaults, so bookkeeping outweighs the
        // work on strands. The getInt fallbacks below repeat the same numbers and should change
        // with them.
        return {ParamSpec("count", 100LL), ParamSpec("points", 4LL)};
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        return std::shared_ptr<const StrandSet>(
            makeStrands(static_cast<uint64_t>(params().getInt("count", 100)),
                        static_cast<uint64_t>(params().getInt("points", 4))));
    }
};

// Its integer "value" for the whole node.
class ValueOp : public Operator {
public:
    std::string typeName() const override { return "BenchValue"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override {
        return Port{"value", PortType::Value, false, ValueKind::integer};
    }
    // The default -1 means "no strand" to the select node that reads it.
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("value", -1LL)}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        return std::make_shared<const UniformValue>(
            UniformValue{ParamValue{params().getInt("value", -1)}, false});
    }
};

// Each strand of its first input moved: by `amount` in x, or (for the selected strand of a
// select node) by 1 in y. Incremental runs redo only the input's changed strands and, for a
// select node, the strands selected before and now; the previous points are taken over, not
// copied, when nothing else holds them.
class StepOp : public Operator {
public:
    // One class serves two kinds of node; the flag decides the type name, the second port and
    // which shift is applied.
    explicit StepOp(bool selects = false) : selects_(selects) {}
    std::string typeName() const override { return selects_ ? "BenchSelect" : "BenchStep"; }
    std::vector<Port> inputs() const override {
        // Port 0 carries the strands in both kinds. The step's second port is never read by the
        // code here: the lattice connects it just to give the graph more edges.
        std::vector<Port> ports{Port{"in", PortType::Strands, false, {}},
                                Port{"other", PortType::Strands, true, {}}};
        if (selects_)
            ports[1] = Port{"strand", PortType::Value, true, ValueKind::integer};
        return ports;
    }
    std::vector<ParamSpec> paramSpecs() const override { return {ParamSpec("amount", 1.0)}; }

    // The full run: every point is written from the input, then the selected strand, if there is
    // one, is redone with its lift.
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        const auto input = sharedInput<StrandSet>(inputs[0]);
        // Remembered beyond this run, because the next incremental run has to put this strand
        // back.
        selected_ = selectedStrand(inputs);
        // The copy brings along everything besides the points from the input.
        auto out = std::make_shared<StrandSet>(*input);
        out->invalidateCaches();
        // The loop below writes every element, so nothing depends on what the array holds at this
        // stage.
        std::vector<Vec3f>& points = out->detachPoints();
        const Vec3f* from = input->points.get().data();
        const Vec3f shift = step();
        // A select node copies the points unshifted here; its one moved strand follows below.
        parallelFor(
            0, points.size(),
            [&](std::size_t k) { points[k] = from[k] + (selects_ ? Vec3f{} : shift); }, 4096);
        // Both -1 and an index past the end select nothing: 4242 on a set of 100 strands leaves
        // all strands as they came in.
        if (selected_ >= 0 && static_cast<uint64_t>(selected_) < input->strandCount())
            redoStrand(*input, *out, static_cast<uint64_t>(selected_));
        return std::shared_ptr<const StrandSet>(std::move(out));
    }

    bool evaluateIncremental(EvalContext&, const std::vector<PortValue>& inputs,
                             IncrementalInput& record, PortValue& output,
                             StrandChanges& outputChanges) override {
        // Changes are asked for input 0 alone; a new value on the select node's port is caught by
        // comparing selected_ with the strand read now.
        const auto changed = incrementalChanges(record, 0);
        const auto input = sharedInput<StrandSet>(inputs[0]);
        auto previous = sharedInput<StrandSet>(record.previous);
        // Drops the record's own reference, so that the local pointer can be the last one when
        // use_count is tested below.
        record.previous = {};
        // Gives up if the changes are unknown, if there is no earlier result, or if the point
        // count differs, since the old points would no longer line up. At this point neither the
        // output nor selected_ has been touched.
        if (!changed || !previous || previous->pointCount() != input->pointCount())
            return false;
        std::vector<uint32_t> strands = changed->strands;
        const long long selected = selectedStrand(inputs);
        // The strand lifted before must come down and the one selected now must go up. Going from
        // -1 to 4242 adds 4242, and going back to -1 adds 4242 again. A plain step has -1 for both
        // and adds nothing.
        for (const long long s : {selected_, selected})
            if (s >= 0 && static_cast<uint64_t>(s) < input->strandCount())
                strands.push_back(static_cast<uint32_t>(s));
        // A strand may be both changed in the input and selected; sorting and removing repeats
        // leaves it in the list once, so it is redone and reported once.
        std::sort(strands.begin(), strands.end());
        strands.erase(std::unique(strands.begin(), strands.end()), strands.end());
        // Must come after the list is built from the old value and before redoStrand, which reads
        // the new one.
        selected_ = selected;

        auto out = std::make_shared<StrandSet>(*input);
        // Taking the points empties the previous set, so it is allowed only when the record owned
        // it and no one else holds it. Otherwise a reader elsewhere would see its result change,
        // and the points are copied instead.
        if (record.ownsPrevious && previous.use_count() == 1)
            out->takePoints(*std::const_pointer_cast<StrandSet>(previous));
        else
            out->copyPointsFrom(*previous);
        out->invalidateCaches();
        // Strands outside the list keep their previous points, which are still right because
        // neither their input nor their selection changed.
        for (const uint32_t strand : strands)
            redoStrand(*input, *out, strand);
        output = std::shared_ptr<const StrandSet>(std::move(out));
        // The list is moved away here, so this has to stay after the loop that reads it.
        outputChanges = StrandChanges(std::move(strands));
        return true;
    }

private:
    Vec3f step() const {
        return Vec3f{static_cast<float>(params().getNumber("amount", 1.0)), 0.0f, 0.0f};
    }

    // Returns -1 for a plain step, for a missing value and for a value that is not an integer, so
    // callers have one case to test. Port 1 is looked at only on a select node.
    long long selectedStrand(const std::vector<PortValue>& inputs) const {
        if (!selects_)
            return -1;
        const auto value = sharedInput<UniformValue>(inputs[1]);
        const long long* strand = value ? std::get_if<long long>(&value->value) : nullptr;
        return strand ? *strand : -1;
    }

    // Computes from the input and not from the points already in `out`, so redoing a strand never
    // adds the shift twice. It is what lets the same function lift a strand and set it back.
    void redoStrand(const StrandSet& input, StrandSet& out, uint64_t strand) const {
        const Vec3f* from = input.strandPoints(strand);
        Vec3f* to = out.mutableStrandPoints(strand);
        // With selected_ at -1 the cast gives the largest 64-bit value, which no strand index
        // equals, so the strand gets a zero shift.
        const Vec3f shift =
            selects_ ? Vec3f{0.0f, strand == static_cast<uint64_t>(selected_) ? 1.0f : 0.0f, 0.0f}
                     : step();
        for (uint64_t j = 0; j < input.strandPointCount(strand); ++j)
            to[j] = from[j] + shift;
    }

    bool selects_;
    // The strand raised by the last run, or -1. It ties the operator to the result it produced
    // last, which is why one operator cannot serve two nodes.
    long long selected_ = -1;
};

// Thread counts: 1 and all (0 lets the pool use every hardware thread).
void threadCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

// --- Every result held: what each refresh of the user interface pays ---

void runHeld(benchmark::State& state, Graph& graph, uint32_t output) {
    // The first evaluation computes all that the output needs. Its run count is then noted, and
    // any increase during the loop means that the held results were not used.
    const EvalContext context;
    graph.evaluateOutputs(output, context);
    const uint64_t runs = graph.nodeEvaluations;
    for (auto _ : state)
        benchmark::DoNotOptimize(graph.evaluateOutputs(output, context));
    if (graph.nodeEvaluations != runs)
        state.SkipWithError("a held result was evaluated again");
    // One item is one node of the graph, so chains of different length can be compared by time per
    // node.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(graph.nodes.size()));
}

void BM_HeldChain(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(0));
    Graph graph;
    uint32_t last = graph.addNode(std::make_unique<SourceOp>());
    // Counting starts at 1 because the source is a node too: an argument of 50 gives the source
    // and 49 steps.
    for (int64_t i = 1; i < state.range(1); ++i) {
        const uint32_t next = graph.addNode(std::make_unique<StepOp>());
        graph.connect(last, next, 0);
        last = next;
    }
    runHeld(state, graph, last);
}

// Layers of 20 nodes, each reading two nodes of the layer before.
void BM_HeldDiamondLattice(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(0));
    constexpr int width = 20;
    Graph graph;
    // The argument is evaluated once, so this is twenty copies of one source's id and not twenty
    // sources.
    std::vector<uint32_t> layer(width, graph.addNode(std::make_unique<SourceOp>()));
    // The graph grows from 1 node by 20 at a time and stops at 481, since another layer would make
    // 501. That is 24 layers above the source.
    while (graph.nodes.size() + width <= 500) {
        std::vector<uint32_t> next;
        for (int i = 0; i < width; ++i) {
            next.push_back(graph.addNode(std::make_unique<StepOp>()));
            graph.connect(layer[static_cast<std::size_t>(i)], next.back(), 0);
            // The index wraps round: node 19 of a layer reads nodes 19 and 0 of the one before.
            // Paths that split therefore meet again, and a walk without memory of visited nodes
            // would grow with each layer.
            graph.connect(layer[static_cast<std::size_t>((i + 1) % width)], next.back(), 1);
        }
        layer = std::move(next);
    }
    runHeld(state, graph, layer[0]);
}

// --- Changes found by comparison ---

struct ComparedSets {
    std::shared_ptr<const StrandSet> older;
    // 0, 1, 1000 and all strands changed, spread evenly, the last strand among them.
    std::vector<std::shared_ptr<const StrandSet>> newer;
};

const ComparedSets& comparedSets() {
    static const ComparedSets sets = [] {
        ComparedSets out;
        out.older = makeStrands(kBigStrands, kBigPoints);
        // The order fixes what the second benchmark argument means: 0 to 3 is a position in this
        // list, not a number of strands.
        for (const uint64_t changed : {uint64_t{0}, uint64_t{1}, uint64_t{1000}, kBigStrands}) {
            auto newer = std::make_shared<StrandSet>(*out.older);
            newer->copyPointsFrom(*out.older);
            std::vector<Vec3f>& points = newer->points.mutate(newer->arrayMutex);
            // The guard avoids dividing by zero when no strand is to change; the loop below then
            // does not run.
            const uint64_t stride = changed == 0 ? 1 : kBigStrands / changed;
            // For 1000 changes the stride is 1000 and the strands are 999, 1999 and so on up to
            // 999,999. For one change it is the last strand alone, so a comparison has to go
            // through to the end to find it. The fourth point is moved, so strands need at least
            // four points.
            for (uint64_t s = 1; s <= changed; ++s)
                points[(s * stride - 1) * kBigPoints + 3].z += 1.0f;
            out.newer.push_back(std::move(newer));
        }
        return out;
    }();
    return sets;
}

void BM_StrandChangesBetween(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(0));
    const ComparedSets& sets = comparedSets();
    const auto& newer = sets.newer[static_cast<std::size_t>(state.range(1))];
    for (auto _ : state)
        benchmark::DoNotOptimize(strandChangesBetween(sets.older, newer));
    // Counts the points of one of the two sets, as the memcmp row does, so the two rates can be
    // set side by side.
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(kBigStrands * kBigPoints * sizeof(Vec3f)));
}

// The least a comparison must do: one byte comparison of two equal point arrays (a changed
// array would stop memcmp at its first difference).
void BM_MemcmpOfPoints(benchmark::State& state) {
    const ComparedSets& sets = comparedSets();
    // The set without changes, which makes memcmp read to the end.
    const auto& newer = sets.newer[0];
    const std::size_t bytes = kBigStrands * kBigPoints * sizeof(Vec3f);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            std::memcmp(sets.older->points.get().data(), newer->points.get().data(), bytes));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

// --- Incremental runs ---

// Source -> select (one strand, from a Value) -> 9 steps: ten incremental operators on 1M
// strands of 16 points; each pass moves one strand at the head.
void BM_IncrementalChain(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(0));
    const bool incremental = state.range(1) != 0;
    Graph graph;
    graph.cacheLimit = 0;
    const uint32_t source = graph.addNode(std::make_unique<SourceOp>());
    graph.nodeOperator(source).params().set("count", static_cast<long long>(kBigStrands));
    graph.nodeOperator(source).params().set("points", static_cast<long long>(kBigPoints));
    const uint32_t value = graph.addNode(std::make_unique<ValueOp>());
    uint32_t last = graph.addNode(std::make_unique<StepOp>(true));
    graph.connect(source, last, 0);
    // Port 1 is the select node's integer input, so the value drives which strand is lifted.
    graph.connect(value, last, 1);
    for (int i = 0; i < 9; ++i) {
        const uint32_t next = graph.addNode(std::make_unique<StepOp>());
        graph.connect(last, next, 0);
        last = next;
    }
    const EvalContext context;
    // A full run outside the timing: it leaves each operator with a previous result, without which
    // evaluateIncremental declines.
    graph.evaluateOutputs(last, context);
    // The switch belongs to no graph, so it is turned on again after the loop; otherwise the
    // benchmarks run later would inherit it.
    setIncrementalEnabled(incremental);
    long long strand = -1;
    for (auto _ : state) {
        // Alternates 4242, -1, 4242 and so on, so the value differs on every pass and no pass can
        // be answered from held results. One strand moves each time, up or back down.
        strand = strand < 0 ? 4242 : -1;
        graph.nodeOperator(value).params().set("value", strand);
        benchmark::DoNotOptimize(graph.evaluateOutputs(last, context));
    }
    setIncrementalEnabled(true);
    // Checked at the last node, as a break anywhere along the chain would show there. The rows
    // with the switch off are not meant to pass this and are left out.
    if (incremental && graph.runKinds.at(last) != "incremental 1")
        state.SkipWithError("the chain did not run incrementally");
}

// --- Trimming ---

// 250 sources with arrays of their own and 250 steps sharing all but their points with them.
void BM_TrimCache(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(0));
    const bool dropHalf = state.range(1) != 0;
    Graph graph;
    graph.cacheLimit = 0;
    const EvalContext context;
    for (int i = 0; i < 250; ++i) {
        const uint32_t source = graph.addNode(std::make_unique<SourceOp>());
        // Counts run from 200 to 449, so no two sources produce sets of the same size.
        graph.nodeOperator(source).params().set("count", 200LL + i);
        const uint32_t step = graph.addNode(std::make_unique<StepOp>());
        graph.connect(source, step, 0);
        graph.evaluateOutputs(step, context);
    }
    // Pointers into the graph's own nodes; they hold because no node is added or removed after
    // this.
    std::vector<GraphNode*> held;
    // These copies keep the strand sets alive when the graph drops them, so freeing large arrays
    // is not part of the timed trim and restoring is cheap.
    std::vector<std::vector<PortValue>> outputs;
    for (auto& entry : graph.nodes) {
        held.push_back(&entry.second);
        outputs.push_back(entry.second.cachedOutputs);
    }
    // At half the bytes held the trim has to evict; at exactly the bytes held the limit is met
    // already, which leaves the cost of finding that out.
    graph.cacheLimit = dropHalf ? graph.cacheBytes() / 2 : graph.cacheBytes();
    for (auto _ : state) {
        graph.trimCache(0);
        if (dropHalf) {
            // The evicted results are put back with the clock stopped, so that the next trim meets
            // the same full cache.
            state.PauseTiming();
            for (std::size_t i = 0; i < held.size(); ++i) {
                held[i]->hasResult = true;
                held[i]->cachedOutputs = outputs[i];
            }
            state.ResumeTiming();
        }
    }
    // Average evictions per pass; the maximum with 1 keeps the division defined when no pass was
    // run.
    state.counters["evictions"] = static_cast<double>(graph.evictions) /
                                  static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

// The order of the pair matters: the thread count is read as range(0) and the number of nodes as
// range(1).
void chainSizes(benchmark::internal::Benchmark* b) {
    for (const int64_t threads : {1, 0})
        for (const int64_t nodes : {50, 200, 500})
            b->Args({threads, nodes});
    b->UseRealTime()->Unit(benchmark::kMicrosecond);
}

void changedCounts(benchmark::internal::Benchmark* b) {
    for (const int64_t threads : {1, 0})
        for (const int64_t changed : {0, 1, 2, 3})
            b->Args({threads, changed});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

// The second value is a plain flag: BM_IncrementalChain reads it as incremental runs on or off,
// BM_TrimCache as whether to drop half the cache.
void onOff(benchmark::internal::Benchmark* b) {
    for (const int64_t threads : {1, 0})
        for (const int64_t on : {1, 0})
            b->Args({threads, on});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_HeldChain)->Apply(chainSizes);
BENCHMARK(BM_HeldDiamondLattice)->Apply(threadCounts);
BENCHMARK(BM_StrandChangesBetween)->Apply(changedCounts);
BENCHMARK(BM_MemcmpOfPoints)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncrementalChain)->Apply(onOff);
// Unit comes after Apply because onOff sets milliseconds and the later call wins.
BENCHMARK(BM_TrimCache)->Apply(onOff)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velloran
