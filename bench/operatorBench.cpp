/*
 * Builds configured nodes for the node benchmarks, times their full runs and turns the results
 * into counters. A timing function sets the thread count from the benchmark's first argument,
 * reads the allocation count just before its loop and passes it to the reporting function just
 * after. The thread count is shared state, so both timing functions set it back to 0 on every
 * return.
 */
#include "operatorBench.h"

#include "allocationCounter.h"
#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/StrandChanges.h"
#include "strands/StrandSet.h"
#include "strands/parallelCopy.h"
#include "strands/parallelFor.h"

namespace velloran::bench {

std::unique_ptr<Operator> configuredNode(const std::string& type,
                                         const std::vector<Setting>& settings) {
    std::unique_ptr<Operator> op = OperatorRegistry::instance().create(type);
    for (const Setting& setting : settings)
        op->params().set(setting.name, setting.value);
    return op;
}

std::shared_ptr<const StrandChanges> everyHundredthStrand(uint32_t strands, uint32_t first) {
    std::vector<uint32_t> listed;
    // The indices come out ascending: 1,000,000 strands from 0 give 0, 100, ..., 999,900, which is
    // 10,000 entries. A first at or past strands gives an empty list.
    for (uint32_t i = first; i < strands; i += 100)
        listed.push_back(i);
    return std::make_shared<const StrandChanges>(std::move(listed));
}

void reportPointsAndAllocations(benchmark::State& state, uint64_t points,
                                uint64_t allocationsBefore) {
    const auto iterations = static_cast<double>(state.iterations());
    // kIsRate divides by the elapsed time of the whole run, so the value has to be the total over
    // all iterations.
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(points) * iterations, benchmark::Counter::kIsRate);
    state.counters["allocs/iter"] =
        static_cast<double>(allocationCount() - allocationsBefore) / iterations;
}

void reportPointBytes(benchmark::State& state, uint64_t points) {
    state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(2 * points * sizeof(Vec3f)) *
                                                       static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

namespace {

uint64_t outputHashAt(std::size_t threads, Operator& op, EvalContext& context,
                      const std::vector<PortValue>& inputs) {
    // The count stays set after the call; the caller has to set the one it wants next.
    setThreadCount(threads);
    return sharedInput<StrandSet>(op.evaluate(context, inputs))->contentHash();
}

} // namespace

bool timeFullRuns(benchmark::State& state, Operator& op, EvalContext& context,
                  const std::vector<PortValue>& inputs, uint64_t points) {
    // C++ does not fix which side runs first, so either count may be left set here. Both paths
    // below therefore set it again.
    if (outputHashAt(1, op, context, inputs) != outputHashAt(0, op, context, inputs)) {
        setThreadCount(0);
        state.SkipWithError("the output differs between 1 and all threads");
        return false;
    }
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    // An untimed warm-up: what the node allocates only on its first run at this thread count stays
    // out of both the time and the allocation count.
    benchmark::DoNotOptimize(op.evaluate(context, inputs));
    const uint64_t before = allocationCount();
    for (auto _ : state) {
        PortValue out = op.evaluate(context, inputs);
        benchmark::DoNotOptimize(out);
    }
    reportPointsAndAllocations(state, points, before);
    setThreadCount(0);
    return true;
}

void copyPointsOnce(benchmark::State& state, const std::vector<Vec3f>& points) {
    // Allocated once outside the loop, so the iterations time the copy alone.
    std::vector<Vec3f> out(points.size());
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const uint64_t before = allocationCount();
    for (auto _ : state) {
        parallelCopy(out.data(), points.data(), points.size() * sizeof(Vec3f));
        benchmark::ClobberMemory();
    }
    reportPointsAndAllocations(state, points.size(), before);
    setThreadCount(0);
}

} // namespace velloran::bench
