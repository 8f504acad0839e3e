// The feather node types at 1 thread and at all threads (argument 0). Propagate grows barbs off
// 10,000 shafts of 16 points (both sides, 40 barbs a side, 6 segments: 5.6M barb points),
// plain, then with a rachis of 6 sides, 3 splits, a down zone and a 1M-point budget. Split
// routes a million strands of 16 points at random, by a map, and on a 1 % change list. No
// library does this work; the peer is a parallel copy of as many bytes as the output holds,
// the limit of any pass that writes them. "allocs/iter" counts the operator new calls of one
// timed run after a warm-up run.
#include "allocationCounter.h"
#include "graph/EvalContext.h"
#include "graph/FieldValue.h"
#include "graph/IncrementalInput.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelCopy.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

constexpr uint64_t kShafts = 10000;
constexpr uint64_t kStrands = 1000000;
constexpr uint64_t kPoints = 16;

// `count` strands of 16 points on a square grid of roots 0.1 apart, each rising with a lean
// and a bend of its own; ids drawn from the index.
std::shared_ptr<const StrandSet> risingStrands(uint64_t count) {
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(count, kPoints);
    std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    std::vector<Vec3f>& points = set->points.mutate(set->arrayMutex);
    std::vector<float>& pick = set->addStrandChannel("pick", 0.0f);
    const uint64_t side = count < 1000 ? count : 1000;
    parallelFor(
        0, count,
        [&](std::size_t i) {
            const uint64_t h = hashCombine(uint64_t{0xfea7}, uint64_t{i});
            ids[i] = h;
            pick[i] = unitFloat(hashMix(h + 4));
            const Vec3f lean{unitFloat(hashMix(h + 1)) - 0.5f, 1.0f,
                             unitFloat(hashMix(h + 2)) - 0.5f};
            const float bend = unitFloat(hashMix(h + 3)) - 0.5f;
            Vec3f p{0.1f * static_cast<float>(i % side), 0.0f, 0.1f * static_cast<float>(i / side)};
            for (uint64_t j = 0; j < kPoints; ++j) {
                points[i * kPoints + j] = p;
                p += 0.1f * lean + Vec3f{bend * 0.02f * static_cast<float>(j), 0.0f, 0.0f};
            }
        },
        4096);
    return set;
}

const std::shared_ptr<const StrandSet>& shafts() {
    static const std::shared_ptr<const StrandSet> set = risingStrands(kShafts);
    return set;
}

const std::shared_ptr<const StrandSet>& splitInput() {
    static const std::shared_ptr<const StrandSet> set = risingStrands(kStrands);
    return set;
}

uint64_t bytesOf(const StrandSet& strands) {
    uint64_t bytes = 0;
    strands.visitArrays([&](const void*, uint64_t size) { bytes += size; });
    return bytes;
}

uint64_t bytesOf(const std::vector<PortValue>& outputs) {
    uint64_t bytes = 0;
    for (const PortValue& value : outputs)
        bytes += bytesOf(*sharedInput<StrandSet>(value));
    return bytes;
}

struct Setting {
    const char* name;
    ParamValue value;
};

std::unique_ptr<Operator> node(const std::string& type, const std::vector<Setting>& settings) {
    std::unique_ptr<Operator> op = OperatorRegistry::instance().create(type);
    op->name = type;
    for (const Setting& setting : settings)
        op->params().set(setting.name, setting.value);
    return op;
}

void report(benchmark::State& state, uint64_t points, uint64_t bytes, uint64_t allocationsBefore) {
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(points) * iterations, benchmark::Counter::kIsRate);
    state.counters["bytes/s"] =
        benchmark::Counter(static_cast<double>(bytes) * iterations, benchmark::Counter::kIsRate);
    state.counters["allocs/iter"] =
        static_cast<double>(bench::allocationCount() - allocationsBefore) / iterations;
}

// The graph's evaluation of one node on one input, from a warm-up run on.
void fullRun(benchmark::State& state, const std::string& type,
             const std::shared_ptr<const StrandSet>& input, const std::vector<Setting>& settings,
             double pointBudget = 0.0) {
    auto op = node(type, settings);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    EvalContext context;
    context.pointBudget = pointBudget;
    const std::vector<PortValue> inputs = {PortValue{input}};
    std::vector<PortValue> outputs = op->evaluateAll(context, inputs);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        outputs = op->evaluateAll(context, inputs);
        benchmark::DoNotOptimize(outputs);
    }
    uint64_t points = 0;
    for (const PortValue& value : outputs)
        points += sharedInput<StrandSet>(value)->pointCount();
    report(state, points, bytesOf(outputs), before);
    setThreadCount(0);
}

const std::vector<Setting> richFeathers = {
    {"shaftWidth", 0.01}, {"shaftSides", 6LL}, {"splits", 3.0}, {"down", 0.3}};

void BM_PropagatePlain(benchmark::State& state) { fullRun(state, "Propagate", shafts(), {}); }
void BM_PropagateRachisSplitsDownBudget(benchmark::State& state) {
    fullRun(state, "Propagate", shafts(), richFeathers, 1000000.0);
}
void BM_SplitRandom(benchmark::State& state) { fullRun(state, "Split", splitInput(), {}); }

// The select value of a strand is its "pick" channel, as a channel map gives it.
class PickField final : public FieldValue {
public:
    float atRoot(const StrandRoot&) const override { return 0.0f; }
    float atStrand(const StrandSet& strands, uint64_t strand) const override {
        return (*strands.strandChannel("pick"))[strand];
    }
    float maxValue() const override { return 1.0f; }
    bool isStrandLocal() const override { return true; }
};

// A fresh binding per run: the graph clears bindings after each evaluation.
class MappedSplit {
public:
    MappedSplit() : op_(node("Split", {{"mode", std::string("map")}, {"select", 1.0}})) {}
    Operator& bound() {
        op_->params().setField("select", field_);
        return *op_;
    }

private:
    std::unique_ptr<Operator> op_;
    std::shared_ptr<const FieldValue> field_ = std::make_shared<PickField>();
};

void BM_SplitMap(benchmark::State& state) {
    MappedSplit split;
    Operator& op = split.bound();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    EvalContext context;
    const std::vector<PortValue> inputs = {PortValue{splitInput()}};
    std::vector<PortValue> outputs = op.evaluateAll(context, inputs);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        outputs = op.evaluateAll(context, inputs);
        benchmark::DoNotOptimize(outputs);
    }
    report(state, splitInput()->pointCount(), bytesOf(outputs), before);
    setThreadCount(0);
}

// Every hundredth strand, moved: the input of the 1 % update.
struct MovedInput {
    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<const StrandChanges> changes;
};

const MovedInput& onePercentMoved() {
    static const MovedInput moved = [] {
        auto set = std::make_shared<StrandSet>(*splitInput());
        std::vector<uint32_t> listed;
        for (uint32_t i = 0; i < kStrands; i += 100) {
            listed.push_back(i);
            Vec3f* p = set->mutableStrandPoints(i);
            for (uint64_t j = 1; j < kPoints; ++j)
                p[j] += Vec3f{0.0f, 0.01f, 0.0f};
        }
        return MovedInput{set, std::make_shared<const StrandChanges>(std::move(listed))};
    }();
    return moved;
}

// Each run starts from the previous run's outputs, handed over as the graph hands them.
void BM_SplitIncremental1Percent(benchmark::State& state) {
    auto op = node("Split", {});
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    EvalContext context;
    const MovedInput& moved = onePercentMoved();
    const std::vector<PortValue> inputs = {PortValue{moved.strands}};
    std::vector<PortValue> outputs = op->evaluateAll(context, inputs);
    const auto step = [&] {
        IncrementalInput record;
        record.previousOutputs = std::move(outputs);
        record.inputChanges = {moved.changes};
        record.ownsPrevious = true;
        std::vector<StrandChanges> changes(1);
        outputs.assign(1, PortValue{});
        if (!op->evaluateIncrementalAll(context, inputs, record, outputs, changes))
            state.SkipWithError("the incremental run was refused");
    };
    step();
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        step();
    report(state, moved.changes->strands.size() * kPoints,
           moved.changes->strands.size() * kPoints * sizeof(Vec3f), before);
    setThreadCount(0);
}

// The limit: copying as many bytes as an output holds once.
void copyOfBytes(benchmark::State& state, uint64_t bytes) {
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        parallelCopy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    report(state, 0, bytes, before);
    setThreadCount(0);
}

uint64_t propagatedBytes(const std::vector<Setting>& settings, double pointBudget) {
    EvalContext context;
    context.pointBudget = pointBudget;
    return bytesOf(node("Propagate", settings)->evaluateAll(context, {PortValue{shafts()}}));
}

void BM_CopyOfPropagatePlainBytes(benchmark::State& state) {
    copyOfBytes(state, propagatedBytes({}, 0.0));
}
void BM_CopyOfPropagateRichBytes(benchmark::State& state) {
    copyOfBytes(state, propagatedBytes(richFeathers, 1000000.0));
}
void BM_CopyOfSplitBytes(benchmark::State& state) {
    EvalContext context;
    copyOfBytes(state, bytesOf(node("Split", {})->evaluateAll(context, {PortValue{splitInput()}})));
}

void threadArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_PropagatePlain)->Apply(threadArgs);
BENCHMARK(BM_CopyOfPropagatePlainBytes)->Apply(threadArgs);
BENCHMARK(BM_PropagateRachisSplitsDownBudget)->Apply(threadArgs);
BENCHMARK(BM_CopyOfPropagateRichBytes)->Apply(threadArgs);
BENCHMARK(BM_SplitRandom)->Apply(threadArgs);
BENCHMARK(BM_SplitMap)->Apply(threadArgs);
BENCHMARK(BM_SplitIncremental1Percent)->Apply(threadArgs);
BENCHMARK(BM_CopyOfSplitBytes)->Apply(threadArgs);

} // namespace
} // namespace velloran
