// Curve utilities against plain scalar loops of the same formulas and against libnoise.
// Every case runs at 1 thread and at all threads (argument 0).
#include "strands/GradientNoise.h"
#include "strands/MinimalRotation.h"
#include "strands/NoiseTable.h"
#include "strands/StrandFrames.h"
#include "strands/StrandMeshBuffers.h"
#include "strands/StrandSet.h"
#include "strands/addRotatedGuides.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"
#include "strands/resampleStrandSet.h"

#include <benchmark/benchmark.h>
#include <libnoise/noise.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace velloran {
namespace {

// Times curve utilities on generated inputs, mostly beside a plain or library counterpart that
// reads the same data. Inputs come from element indices, through hashes or simple formulas, so
// thread count does not change them; the larger sets are built once, on first use, and kept in
// function-local statics. A benchmark fetches its input, sets the global thread count from its
// first argument, runs the timed loop and sets the count back to 0. Result buffers are split by
// element, so parallel workers never write the same slot.
constexpr std::size_t kGrain = 256;

// Uses the three keys from `key` to `key + 2`, so callers that want unrelated directions must
// space their keys by at least 3. A vector that does not normalize to a positive length becomes
// +z; the comparison is also false for NaN.
Vec3f hashedDirection(uint64_t key) {
    const Vec3f v{unitFloat(hashMix(key)) - 0.5f, unitFloat(hashMix(key + 1)) - 0.5f,
                  unitFloat(hashMix(key + 2)) - 0.5f};
    const Vec3f n = normalized(v);
    return length(n) > 0.0f ? n : Vec3f{0, 0, 1};
}

// ---- rotated guide blending ----

constexpr std::size_t kBlendStrands = 1000000;
// A block holds 3 * 16 = 48 floats: the x of all points, then all y, then all z. Guide blocks and
// output share this layout.
constexpr std::size_t kBlendPoints = 16;
constexpr std::size_t kGuidePool = 1024;

// A pool of guide blocks and, per strand, the guides it blends, their weights and its direction.
struct BlendData {
    // Stride of strandGuides and strandWeights: slot k of strand s is at s * guidesPerStrand + k.
    // It must not exceed the 8 slots in blendStrand.
    std::size_t guidesPerStrand;
    std::vector<Vec3f> guideDirections;
    // Guide g starts at g * 48. The y of point 3 in guide 2 is at 96 + 16 + 3 = 115.
    std::vector<float> guideBlocks;
    // Indices into the pool, each below kGuidePool. They are drawn independently, so a strand may
    // name the same guide twice.
    std::vector<uint32_t> strandGuides;
    std::vector<float> strandWeights;
    std::vector<Vec3f> strandDirections;
    // Allocated here, outside the timed loop, with one block of 48 floats per strand.
    std::vector<float> output;

    explicit BlendData(std::size_t guides)
        : guidesPerStrand(guides), guideDirections(kGuidePool),
          guideBlocks(kGuidePool * 3 * kBlendPoints), strandGuides(kBlendStrands * guides),
          strandWeights(kBlendStrands * guides), strandDirections(kBlendStrands),
          output(kBlendStrands * 3 * kBlendPoints) {
        for (std::size_t g = 0; g < kGuidePool; ++g) {
            // Steps of 3 match the three keys hashedDirection takes, so no two guides share a key;
            // the step of 7 for strands does the same.
            guideDirections[g] = hashedDirection(3 * g);
            for (std::size_t j = 0; j < 3 * kBlendPoints; ++j)
                guideBlocks[g * 3 * kBlendPoints + j] = unitFloat(hashMix(g * 1000 + j));
        }
        for (std::size_t s = 0; s < kBlendStrands; ++s) {
            strandDirections[s] = hashedDirection(7 * s + 5);
            for (std::size_t k = 0; k < guides; ++k) {
                strandGuides[s * guides + k] =
                    static_cast<uint32_t>(hashMix(s * 31 + k) % kGuidePool);
                // Equal weights that sum to 1: 0.25 each for 4 guides, 0.125 each for 8.
                strandWeights[s * guides + k] = 1.0f / static_cast<float>(guides);
            }
        }
    }
};

// Keeps one data set per guide count alive for the whole run, so the thread and twist cases reuse
// it. Filling a slot takes no lock, so call this before the parallel loop, as BM_RotatedGuides
// does.
BlendData& blendData(std::size_t guides) {
    static std::unique_ptr<BlendData> four, eight;
    // Any count other than 4 shares the second slot, whose size is fixed by the first request. A
    // new count in blendArgs needs its own slot here.
    std::unique_ptr<BlendData>& slot = guides == 4 ? four : eight;
    if (!slot)
        slot = std::make_unique<BlendData>(guides);
    return *slot;
}

// Strand s of the blend, through addRotatedGuides.
void blendStrand(const BlendData& d, std::size_t s, bool twist, float* out) {
    // Bounds the stack arrays below, which are filled without a check; blendArgs passes 4 and 8.
    constexpr std::size_t kMaxGuides = 8;
    const std::size_t n = d.guidesPerStrand;
    Vec3f directions[kMaxGuides];
    const float* blocks[kMaxGuides];
    uint8_t flags[kMaxGuides];
    float angles[kMaxGuides];
    for (std::size_t k = 0; k < n; ++k) {
        const uint32_t g = d.strandGuides[s * n + k];
        directions[k] = d.guideDirections[g];
        blocks[k] = d.guideBlocks.data() + g * 3 * kBlendPoints;
        flags[k] = 1;
        // Must stay equal to the angle in blendStrandScalar, or the two benchmarks blend different
        // twists. Guide 0 gets 0.3 and guide 7 gets 1.0 radians.
        angles[k] = 0.3f + 0.1f * static_cast<float>(k);
    }
    // The angles are filled in both modes; the null pointer is what selects the blend without
    // twist.
    addRotatedGuides(directions, flags, d.strandDirections[s], blocks, &d.strandWeights[s * n], n,
                     kBlendPoints, kBlendPoints, out, twist ? angles : nullptr);
}

// The rotation of the twist mode in plain scalar code: each axis turned minimally, then about
// `to` by Rodrigues' formula.
std::array<Vec3f, 3> plainTwistColumns(const Vec3f& from, const Vec3f& to, float angle) {
    const MinimalRotation rotation(from, to);
    const auto c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const auto s = static_cast<float>(std::sin(static_cast<double>(angle)));
    std::array<Vec3f, 3> columns{Vec3f{1, 0, 0}, Vec3f{0, 1, 0}, Vec3f{0, 0, 1}};
    for (Vec3f& axis : columns) {
        const Vec3f w = rotation.apply(axis);
        // Needs `to` at unit length. The last term keeps the part of w along `to`, which the turn
        // leaves alone. With `to` = +z, a quarter turn and w = +x, c is 0 and s is 1, so the
        // result is cross(z, x) = +y.
        axis = w * c + cross(to, w) * s + to * (dot(to, w) * (1.0f - c));
    }
    return columns;
}

// The same blend written as a plain scalar loop: one rotation per guide, then every point.
void blendStrandScalar(const BlendData& d, std::size_t s, bool twist, float* out) {
    const std::size_t n = d.guidesPerStrand;
    const Vec3f strand = d.strandDirections[s];
    for (std::size_t k = 0; k < n; ++k) {
        const uint32_t g = d.strandGuides[s * n + k];
        const float* block = d.guideBlocks.data() + g * 3 * kBlendPoints;
        const float w = d.strandWeights[s * n + k];
        const float angle = 0.3f + 0.1f * static_cast<float>(k);
        // Only one of `rotation` and `m` is used per mode; the other is a placeholder that the
        // point loop never reads.
        const MinimalRotation rotation =
            twist ? MinimalRotation() : MinimalRotation(d.guideDirections[g], strand);
        const std::array<Vec3f, 3> m =
            twist ? plainTwistColumns(d.guideDirections[g], strand, angle) : std::array<Vec3f, 3>{};
        for (std::size_t j = 0; j < kBlendPoints; ++j) {
            const Vec3f v{block[j], block[kBlendPoints + j], block[2 * kBlendPoints + j]};
            // A rotation is linear, so the turned basis axes weighted by v's coordinates give the
            // turned point without repeating the trigonometry per point.
            const Vec3f r = twist ? m[0] * v.x + m[1] * v.y + m[2] * v.z : rotation.apply(v);
            // Adds to what is there, so the caller must clear the block first.
            out[j] += r.x * w;
            out[kBlendPoints + j] += r.y * w;
            out[2 * kBlendPoints + j] += r.z * w;
        }
    }
}

template <bool Scalar>
void BM_RotatedGuides(benchmark::State& state) {
    const auto threads = static_cast<std::size_t>(state.range(0));
    BlendData& d = blendData(static_cast<std::size_t>(state.range(1)));
    const bool twist = state.range(2) != 0;
    setThreadCount(threads);
    for (auto _ : state) {
        parallelFor(
            0, kBlendStrands,
            [&](std::size_t s) {
                float* out = d.output.data() + s * 3 * kBlendPoints;
                // Both variants pay for this clearing inside the timed loop. Without it the scalar
                // blend would add to the previous iteration's result.
                std::fill(out, out + 3 * kBlendPoints, 0.0f);
                if (Scalar)
                    blendStrandScalar(d, s, twist, out);
                else
                    blendStrand(d, s, twist, out);
            },
            kGrain);
        // Makes the compiler treat the written output as observed, so the stores cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    // The setting outlives this benchmark. Left at 1, it would also slow the input builders of
    // later cases, which run before those cases set their own count.
    setThreadCount(0);
    // Items are strands, not points or guides, so rates for 4 and 8 guides count the same unit
    // with different work in it.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBlendStrands));
}

// The order of the names and of Args must match range(0) to range(2) in BM_RotatedGuides. The
// loops give 2 * 2 * 2 = 8 cases per registration.
void blendArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"threads", "guides", "twist"});
    for (const int threads : {1, 0})
        for (const int guides : {4, 8})
            for (const int twist : {0, 1})
                b->Args({threads, guides, twist});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RotatedGuides<false>)->Name("BM_AddRotatedGuides")->Apply(blendArgs);
BENCHMARK(BM_RotatedGuides<true>)->Name("BM_ScalarRotatedGuides")->Apply(blendArgs);

// ---- strand frames ----

constexpr std::size_t kFrameStrands = 1000000;
constexpr std::size_t kFramePoints = 16;

const std::vector<Vec3f>& framePoints() {
    static const std::vector<Vec3f> points = [] {
        std::vector<Vec3f> p(kFrameStrands * kFramePoints);
        parallelFor(0, kFrameStrands, [&](std::size_t s) {
            // Strands start on a 1000 by 1000 grid: strand 2503 starts at x = 503, z = 2.
            Vec3f at{static_cast<float>(s % 1000), 0, static_cast<float>(s / 1000)};
            for (std::size_t j = 0; j < kFramePoints; ++j) {
                // The hashed part has length 0.3, so y rises by at least about 0.7 per step and no
                // segment has zero length. The step comes before the store, so the first point is
                // already off the grid position.
                at += Vec3f{0.1f, 1, 0} + hashedDirection(s * 17 + j) * 0.3f;
                p[s * kFramePoints + j] = at;
            }
        });
        return p;
    }();
    return points;
}

// Frames go to a per-thread scratch, as callers consume them strand by strand.
template <bool FourLanes>
void BM_Frames(benchmark::State& state) {
    const auto threads = static_cast<std::size_t>(state.range(0));
    const std::vector<Vec3f>& points = framePoints();
    setThreadCount(threads);
    for (auto _ : state) {
        // One index stands for four neighbouring strands. The strand count must stay a multiple of
        // 4, or the remainder would be left out; dividing the grain by 4 keeps 256 strands per
        // grain.
        parallelFor(
            0, kFrameStrands / 4,
            [&](std::size_t q) {
                // Keeps its capacity between groups, so a thread does not allocate anew for each
                // one.
                thread_local std::vector<StrandFrame> scratch[4];
                std::array<const Vec3f*, 4> lanes;
                // The strands climb mostly in y, so neither x nor z comes close to parallel with a
                // segment.
                const std::array<Vec3f, 4> ups{Vec3f{1, 0, 0}, Vec3f{1, 0, 0}, Vec3f{0, 0, 1},
                                               Vec3f{0, 0, 1}};
                for (int k = 0; k < 4; ++k)
                    lanes[k] = points.data() + (4 * q + k) * kFramePoints;
                if (FourLanes) {
                    // The four-lane call gets raw pointers and cannot grow the vectors, so they
                    // need their size first. The scalar call gets the vector itself.
                    for (auto& f : scratch)
                        f.resize(kFramePoints);
                    computeStrandFramesX4(lanes, kFramePoints, ups,
                                          {scratch[0].data(), scratch[1].data(), scratch[2].data(),
                                           scratch[3].data()});
                } else {
                    for (int k = 0; k < 4; ++k)
                        computeStrandFrames(lanes[k], kFramePoints, ups[k], scratch[k]);
                }
                benchmark::DoNotOptimize(scratch[3].back().normal.x);
            },
            kGrain / 4);
    }
    setThreadCount(0);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrameStrands));
}

void threadArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Frames<true>)->Name("BM_ComputeStrandFramesX4")->Apply(threadArgs);
BENCHMARK(BM_Frames<false>)->Name("BM_ComputeStrandFramesScalar")->Apply(threadArgs);

// ---- resampling ----

const StrandSet& resampleInput() {
    static const StrandSet set = [] {
        constexpr uint64_t strands = 250000;
        constexpr uint64_t points = 32;
        StrandSet s;
        s.resetUniform(strands, points);
        // The array references are taken before the parallel loop, so the workers only write
        // elements, each strand its own range.
        std::vector<Vec3f>& p = s.points.mutate(s.arrayMutex);
        std::vector<float>& w = s.widths.mutate(s.arrayMutex);
        std::vector<float>& a = s.addPointChannel("a", 0);
        std::vector<float>& b = s.addPointChannel("b", 1);
        parallelFor(0, strands, [&](std::size_t i) {
            for (uint64_t j = 0; j < points; ++j) {
                const std::size_t k = i * points + j;
                const float t = static_cast<float>(j);
                // Strand 1203 at point 10 lands at x = 203 + 10 = 213, y = 10, z = 2. The squared
                // term bends the strand and makes its segments longer towards the tip.
                p[k] = {static_cast<float>(i % 500) + 0.1f * t * t, t, static_cast<float>(i / 500)};
                // Falls from 0.1 at the root to 0.038 at point 31, so widths stay positive.
                w[k] = 0.1f - 0.002f * t;
                a[k] = t;
                b[k] = 2 * t;
            }
        });
        return s;
    }();
    return set;
}

void BM_ResampleStrandSet(benchmark::State& state) {
    const StrandSet& input = resampleInput();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The result is created and destroyed in each iteration, so the time includes both.
        StrandSet out = resampleStrandSet(input, 1.0f, 16);
        benchmark::DoNotOptimize(out.points.get().data());
    }
    setThreadCount(0);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * input.strandCount()));
}

BENCHMARK(BM_ResampleStrandSet)->Apply(threadArgs);

// ---- noise ----

constexpr std::size_t kNoiseSamples = 10000000;

const std::vector<Vec3f>& noisePositions() {
    static const std::vector<Vec3f> positions = [] {
        std::vector<Vec3f> p(kNoiseSamples);
        parallelFor(0, kNoiseSamples, [&](std::size_t i) {
            // Three keys per sample, with no overlap between samples. Both noise benchmarks read
            // these same positions.
            p[i] = {unitFloat(hashMix(3 * i)) * 100.0f, unitFloat(hashMix(3 * i + 1)) * 100.0f,
                    unitFloat(hashMix(3 * i + 2)) * 100.0f};
        });
        return p;
    }();
    return positions;
}

void BM_FbmNoise(benchmark::State& state) {
    const std::vector<Vec3f>& p = noisePositions();
    std::vector<float> out(p.size());
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        parallelFor(
            0, p.size(), [&](std::size_t i) { out[i] = fbmNoise(p[i], 42, 4); }, 4096);
        benchmark::ClobberMemory();
    }
    setThreadCount(0);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * p.size()));
}

void BM_LibnoisePerlin(benchmark::State& state) {
    const std::vector<Vec3f>& p = noisePositions();
    std::vector<float> out(p.size());
    noise::module::Perlin perlin;
    // Set before the loop because all workers share this one module; inside the loop they only
    // call its const GetValue.
    perlin.SetOctaveCount(4);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        parallelFor(
            0, p.size(),
            [&](std::size_t i) {
                out[i] = static_cast<float>(perlin.GetValue(p[i].x, p[i].y, p[i].z));
            },
            4096);
        benchmark::ClobberMemory();
    }
    setThreadCount(0);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * p.size()));
}

BENCHMARK(BM_FbmNoise)->Apply(threadArgs);
BENCHMARK(BM_LibnoisePerlin)->Apply(threadArgs);

// Noise along strands: points that move mostly in z, one table per strand.
constexpr std::size_t kNoiseStrands = 1000000;
constexpr std::size_t kNoisePoints = 16;

template <bool Table>
void BM_NoiseAlongStrands(benchmark::State& state) {
    std::vector<Vec3f> out(kNoiseStrands * kNoisePoints);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        parallelFor(
            0, kNoiseStrands,
            [&](std::size_t s) {
                const Vec3f root{static_cast<float>(s % 1000) * 0.37f,
                                 static_cast<float>(s / 1000) * 0.37f, 0};
                // Local to one strand, so no table is ever shared between threads or carried over
                // to another root.
                NoiseTable table(42, 4);
                for (std::size_t j = 0; j < kNoisePoints; ++j) {
                    // z runs from 0 to 0.3 over the 16 points while x and y stay fixed, so
                    // successive samples lie close together.
                    const Vec3f p = root + Vec3f{0, 0, 0.02f * static_cast<float>(j)};
                    out[s * kNoisePoints + j] = Table ? table.sample(p) : vectorFbmNoise(p, 42, 4);
                }
            },
            kGrain);
        benchmark::ClobberMemory();
    }
    setThreadCount(0);
    // Counts strands, each standing for 16 samples, unlike BM_FbmNoise, which counts single
    // positions.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kNoiseStrands));
}

BENCHMARK(BM_NoiseAlongStrands<true>)->Name("BM_NoiseTableAlongStrands")->Apply(threadArgs);
BENCHMARK(BM_NoiseAlongStrands<false>)->Name("BM_VectorFbmAlongStrands")->Apply(threadArgs);

// ---- tube meshes ----

std::vector<std::shared_ptr<const FeatherLayer>> tubeLayers() {
    constexpr std::size_t tubes = 100000;
    constexpr std::size_t samples = 16;
    auto layer = std::make_shared<FeatherLayer>();
    layer->shaftSides = 6;
    layer->rachisSamples.resize(tubes * samples);
    for (std::size_t t = 0; t < tubes; ++t) {
        for (std::size_t j = 0; j < samples; ++j)
            layer->rachisSamples[t * samples + j] = {
                {static_cast<float>(t % 300), static_cast<float>(j), static_cast<float>(t / 300)},
                {0, 1, 0},
                {1, 0, 0},
                {0, 0, 1},
                0.01f,
                static_cast<float>(j) / static_cast<float>(samples - 1)};
        // The end of tube t, which is also the start of the next: 16, 32, 48 and so on. Tubes must
        // be appended in order for the offsets to rise.
        layer->featherOffsets.push_back((t + 1) * samples);
        layer->featherIds.push_back(static_cast<int32_t>(t));
    }
    return {layer};
}

void BM_StrandMeshBuffers(benchmark::State& state) {
    // Built on the first call and reused by the later thread case, outside the timed loop.
    static const auto layers = tubeLayers();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        StrandMeshBuffers mesh = strandMeshBuffers(layers);
        benchmark::DoNotOptimize(mesh.positions.data());
    }
    setThreadCount(0);
}

BENCHMARK(BM_StrandMeshBuffers)->Apply(threadArgs);

} // namespace
} // namespace velloran
