#pragma once

#include "mesh/ScalpMesh.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace velloran::bench {

// A gently curved n x n grid over the unit square at height `lift` (2 n^2 triangles), its
// corner UVs from x and y.
std::shared_ptr<const ScalpMesh> uvGridScalp(int n, float lift = 0.0f);

// Sets the thread count of the benchmark's first argument (0: every hardware thread) for its
// lifetime.
struct BenchThreads {
    explicit BenchThreads(const benchmark::State& state);
    ~BenchThreads();
    BenchThreads(const BenchThreads&) = delete;
    BenchThreads& operator=(const BenchThreads&) = delete;
};

} // namespace velloran::bench
