#pragma once

#include "graph/Operator.h"
#include "graph/ParamValue.h"
#include "strands/Vec3f.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
struct EvalContext;
struct StrandChanges;
} // namespace velloran

namespace velloran::bench {

// One parameter value to set on a node before it runs.
struct Setting {
    const char* name;
    ParamValue value;
};

// A new node of the registered type with the settings applied in order.
std::unique_ptr<Operator> configuredNode(const std::string& type,
                                         const std::vector<Setting>& settings);

// Every hundredth of `strands` strands, starting at `first`: the change list of a 1 % edit.
std::shared_ptr<const StrandChanges> everyHundredthStrand(uint32_t strands, uint32_t first = 0);

// The counters "points/s" and "allocs/iter" (operator new calls since allocationsBefore, per
// iteration) of a node benchmark.
void reportPointsAndAllocations(benchmark::State& state, uint64_t points,
                                uint64_t allocationsBefore);

// The counter "bytes/s" of a node that reads and writes each of `points` points once.
void reportPointBytes(benchmark::State& state, uint64_t points);

// Times full runs of `op` over strands at the thread count of the benchmark's first argument,
// with the counters above for `points` points. First checks that the output is the same at one
// thread and at all; when it is not, skips the benchmark with an error and returns false.
bool timeFullRuns(benchmark::State& state, Operator& op, EvalContext& context,
                  const std::vector<PortValue>& inputs, uint64_t points);

// The limit of a node that rewrites these points: one parallel copy of the array per iteration,
// at the thread count of the benchmark's first argument, with the counters above.
void copyPointsOnce(benchmark::State& state, const std::vector<Vec3f>& points);

} // namespace velloran::bench
