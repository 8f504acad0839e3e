// Card strip generation beside the resampling it starts from, the card mesh buffers, card
// projection of strand points, and the k-means of texture sharing. Strip and projection cases
// run at 1 thread and at all threads (argument 0).
#include "allocationCounter.h"
#include "cards/CardOrigin.h"
#include "cards/CardProjection.h"
#include "cards/CardStripScratch.h"
#include "cards/CardsSettings.h"
#include "cards/buildCardStrips.h"
#include "cards/buildMesh.h"
#include "cards/kMeans.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace velloran {
namespace {

// The sheet has one more vertex than quads along a side, so 159 x 159 = 25,281 vertices.
constexpr int gridQuads = 158; // 2 x 158^2 = 49,928 triangles
constexpr std::size_t groupsAcross = 40;
constexpr std::size_t groupsAlong = 50;
constexpr std::size_t groupCount = groupsAcross * groupsAlong; // 2,000
constexpr std::size_t strandsPerGroup = 50;                    // 100,000 strands
constexpr std::size_t pointsPerStrand = 16;
// At 16 points to a strand this takes 62,500 strands, which are the first 1,250 of the 2,000
// groups. It must not exceed the 1,600,000 points the scene holds.
constexpr std::size_t projectedPoints = 1000000;

void threadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

// The shift keeps the top 24 bits of the hash, which a float holds exactly. Divided by 2^24 they
// give values from 0 up to 16,777,215 / 16,777,216, so 1 is never reached.
float unitHash(uint64_t a, uint64_t b) {
    return static_cast<float>(hashCombine(a, b) >> 40) / static_cast<float>(1 << 24);
}

// A wavy sheet of 49,928 triangles and 2,000 clumps of 50 strands rising from it, each clump
// with one stray strand.
struct Scene {
    std::shared_ptr<const ScalpMesh> scalp;
    StrandSet strands;
    // The strand indices of each clump, in the order the strands were added.
    std::vector<std::vector<uint64_t>> groups;

    // The sheet has to exist before the strands, because each root is found by a closest point
    // query on it. The hashes take just indices, so the scene is the same in each run.
    Scene() {
        std::vector<Vec3f> points;
        const float step = 1.0f / gridQuads;
        // Used for the vertices and again for the root queries, so a query starts close to the
        // surface it is snapped to.
        const auto height = [](float u, float v) {
            return 0.05f * std::sin(6.0f * u) * std::cos(5.0f * v);
        };
        for (int y = 0; y <= gridQuads; ++y)
            for (int x = 0; x <= gridQuads; ++x) {
                const float u = static_cast<float>(x) * step, v = static_cast<float>(y) * step;
                points.push_back({u, v, height(u, v)});
            }
        std::vector<ScalpMesh::Triangle> triangles;
        // Matches the vertex order above, with x running fastest: vertex (3, 2) is 2 x 159 + 3 =
        // 321.
        const auto at = [](int x, int y) { return static_cast<int32_t>(y * (gridQuads + 1) + x); };
        for (int y = 0; y < gridQuads; ++y)
            for (int x = 0; x < gridQuads; ++x) {
                // The two triangles share the diagonal from (x, y) to (x + 1, y + 1) and wind the
                // same way, so their normals point to the same side.
                triangles.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
                triangles.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
            }
        scalp = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));

        const float inf = std::numeric_limits<float>::infinity();
        std::vector<Vec3f> strand(pointsPerStrand);
        const std::vector<float> widths(pointsPerStrand, 0.001f);
        for (std::size_t g = 0; g < groupCount; ++g) {
            // Clumps sit at the centers of a 40 by 50 grid: g = 41 is column 1 of row 1, at u =
            // 1.5 / 40 = 0.0375 and v = 1.5 / 50 = 0.03.
            const float cu = (0.5f + static_cast<float>(g % groupsAcross)) / groupsAcross;
            const float cv = (0.5f + static_cast<float>(g / groupsAcross)) / groupsAlong;
            const Vec3f lean{0.1f * unitHash(g, 1) - 0.05f, 0.08f, 0.15f};
            std::vector<uint64_t> group;
            for (std::size_t s = 0; s < strandsPerGroup; ++s) {
                const uint64_t id = g * strandsPerGroup + s;
                // The square root spreads the roots evenly over the disc's area instead of
                // crowding them at its center. Strand 7 is the stray: 0.05 is more than twice the
                // clump spacing of 0.025 and 0.02, so it roots among other clumps.
                const float radius = s == 7 ? 0.05f : 0.008f * std::sqrt(unitHash(id, 2));
                const float angle = 6.2831853f * unitHash(id, 3);
                const float u = cu + radius * std::cos(angle), v = cv + radius * std::sin(angle);
                // An unlimited search distance gives a root even to strands whose (u, v) falls off
                // the sheet, as the stray of a border clump can; it lands on the nearest point of
                // the sheet.
                const SurfacePoint root = scalp->closestPoint({u, v, height(u, v)}, inf);
                for (std::size_t k = 0; k < pointsPerStrand; ++k) {
                    const float t = static_cast<float>(k) / (pointsPerStrand - 1);
                    const Vec3f curl{0.01f * std::sin(9.0f * t + angle), 0.0f,
                                     0.01f * std::cos(9.0f * t + angle)};
                    // Lean and curl are both scaled by t, so point 0 is exactly the root and the
                    // curl widens toward the tip.
                    strand[k] = root.position + lean * t + curl * t;
                }
                group.push_back(strands.addStrand(id, strand, widths, root.location));
            }
            groups.push_back(std::move(group));
        }
    }

    static const Scene& get() {
        static const Scene scene;
        return scene;
    }
};

// The values are passed as benchmark arguments, so they show as numbers in the results under
// "mode".
enum Mode : int64_t { singleCards = 0, crossesOfThree = 1, outlierRemoval = 2 };

// Outlier removal has the same settings as single cards. What sets it apart is the reject list
// that buildAllStrips passes along.
CardsSettings settingsFor(int64_t mode) {
    CardsSettings settings;
    settings.crossStyle = mode == crossesOfThree ? CrossStyle::cross : CrossStyle::single;
    settings.crossCount = 3;
    return settings;
}

// One group per task; each thread keeps its scratch, so that after the first groups nothing is
// allocated but the cards themselves.
std::vector<std::vector<CardMesh::Card>> buildAllStrips(const Scene& scene, int64_t mode) {
    const CardsSettings settings = settingsFor(mode);
    // Both result lists get their full size before the tasks start. A task writes just its own
    // slot g, so no lock is needed and the cards come out in group order at any thread count.
    std::vector<std::vector<CardMesh::Card>> cards(scene.groups.size());
    std::vector<std::vector<uint64_t>> rejects(scene.groups.size());
    parallelFor(
        0, scene.groups.size(),
        [&](std::size_t g) {
            thread_local CardStripScratch scratch;
            CardOrigin origin;
            origin.group = static_cast<int32_t>(g);
            // The reject pointer is null except in outlier mode.
            cards[g] =
                buildCardStrips(scene.strands, scene.groups[g], scene.scalp.get(), settings, origin,
                                mode == outlierRemoval ? &rejects[g] : nullptr, scratch);
        },
        1);
    return cards;
}

void BM_CardStrips(benchmark::State& state) {
    const Scene& scene = Scene::get();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const int64_t mode = state.range(1);
    buildAllStrips(scene, mode); // warm-up: every thread's scratch grows
    uint64_t cards = 0;
    // Read after the warm-up, so growth of the scratch is left out. The vectors that
    // buildAllStrips makes in each call are still counted along with the cards.
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        const auto result = buildAllStrips(scene, mode);
        // Restarted in each pass, so it ends as the card count of one pass and fits the
        // allocations per pass it divides below.
        cards = 0;
        for (const auto& group : result)
            cards += group.size();
        benchmark::DoNotOptimize(cards);
    }
    const double perIteration = static_cast<double>(bench::allocationCount() - before) /
                                static_cast<double>(state.iterations());
    state.counters["cards"] = static_cast<double>(cards);
    state.counters["allocsPerCard"] = perIteration / static_cast<double>(cards);
    state.counters["allocsPerStrand"] =
        perIteration / static_cast<double>(scene.strands.strandCount());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * scene.strands.strandCount()));
    setThreadCount(0);
}

// The reference: every strand resampled to the 33 spine stations and the 16 samples.
void BM_ResampleReference(benchmark::State& state) {
    const Scene& scene = Scene::get();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        parallelFor(
            0, scene.groups.size(),
            [&](std::size_t g) {
                // The buffers are on the stack, so the reference allocates nothing for its
                // results. Their lengths must match the counts passed to the two resampling calls.
                Vec3f stations[33];
                Vec3f samples[16];
                for (uint64_t s : scene.groups[g]) {
                    const Vec3f* p = scene.strands.strandPoints(s);
                    const uint64_t n = scene.strands.strandPointCount(s);
                    resamplePolylineInto(p, n, stations, 33, 1.0f);
                    resamplePolylineInto(p, n, samples, 16, 1.0f);
                    benchmark::DoNotOptimize(stations[32]);
                    benchmark::DoNotOptimize(samples[15]);
                }
            },
            1);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * scene.strands.strandCount()));
    setThreadCount(0);
}

const CardMesh& singleCardMesh() {
    // The temporary result lives until the loop ends, so its cards can be moved out. They arrive
    // in group order, which projectStrandPoints relies on to find a strand's card.
    static const CardMesh mesh = [] {
        CardMesh m;
        for (auto& group : buildAllStrips(Scene::get(), singleCards))
            for (CardMesh::Card& card : group)
                m.cards.push_back(std::move(card));
        return m;
    }();
    return mesh;
}

void BM_BuildMesh(benchmark::State& state) {
    // Works on a copy because buildMesh writes into the mesh, while the shared one must stay as it
    // is for the projection cases.
    CardMesh mesh = singleCardMesh();
    for (auto _ : state) {
        buildMesh(mesh, false);
        benchmark::DoNotOptimize(mesh.positions.data());
    }
    state.counters["vertices"] = static_cast<double>(mesh.positions.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * mesh.cards.size()));
}

// 1,000,000 strand points, each projected onto its own group's card, one hint per strand.
template <class Project>
void projectStrandPoints(benchmark::State& state, const Project& project) {
    const Scene& scene = Scene::get();
    const CardMesh& mesh = singleCardMesh();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const std::size_t strandCount = projectedPoints / pointsPerStrand;
    constexpr std::size_t block = 1024;
    // Rounds up so that a partial block gets a slot: 62,500 strands in blocks of 1,024 make 62
    // blocks, the last with 36 strands.
    std::vector<float> sums((strandCount + block - 1) / block);
    for (auto _ : state) {
        parallelFor(
            0, sums.size(),
            [&](std::size_t b) {
                float sum = 0.0f;
                const std::size_t end = std::min(strandCount, (b + 1) * block);
                for (std::size_t s = b * block; s < end; ++s) {
                    // Dividing by the group size gives the strand's group, and that is also its
                    // card as long as each group yields exactly one card: strand 120 goes to card
                    // 2.
                    const std::size_t card = s / strandsPerGroup;
                    const Vec3f* p = scene.strands.strandPoints(s);
                    // The hint is passed by reference and carried from point to point along a
                    // strand, so a projection can start from where the last one ended. It starts
                    // again at -1 for the next strand, which may lie elsewhere on the card.
                    int hint = -1;
                    for (std::size_t k = 0; k < pointsPerStrand; ++k)
                        sum += project(mesh.cards[card], card, p[k], hint);
                }
                // Adding up in a local and storing once keeps threads from writing to neighboring
                // slots for each point, and the stored sum keeps the projections from being
                // optimized away.
                sums[b] = sum;
            },
            1);
        benchmark::DoNotOptimize(sums.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * projectedPoints));
    setThreadCount(0);
}

void BM_ProjectOntoCard(benchmark::State& state) {
    projectStrandPoints(state, [](const CardMesh::Card& card, std::size_t, const Vec3f& p,
                                  int& hint) { return projectOntoCard(card, p, hint).u; });
}

void BM_DistanceTo(benchmark::State& state) {
    const CardMesh& mesh = singleCardMesh();
    std::vector<float> lengths;
    // Lengths are computed once, before the timed loop, in card order, so that index c finds the
    // length of its card.
    for (const CardMesh::Card& card : mesh.cards)
        lengths.push_back(polylineLength(card.spinePoints.data(), card.spinePoints.size()));
    projectStrandPoints(state, [&](const CardMesh::Card& card, std::size_t c, const Vec3f& p,
                                   int& hint) { return distanceTo(card, lengths[c], p, hint); });
}

// 10,000 vectors of 29 features, k 16, at most 30 passes, on the calling thread.
void BM_KMeans(benchmark::State& state) {
    std::vector<std::vector<float>> points(10000, std::vector<float>(29));
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t d = 0; d < 29; ++d)
            points[i][d] = unitHash(i, d) + static_cast<float>(i % 16) * 0.05f;
    for (auto _ : state) {
        const std::vector<int32_t> labels = kMeans(points, 16, 30);
        benchmark::DoNotOptimize(labels.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}

BENCHMARK(BM_ResampleReference)->Apply(threadArgs);
// Three modes at two thread settings give six runs. The shared threadArgs covers a single
// argument, so the options are spelled out here.
BENCHMARK(BM_CardStrips)
    ->ArgsProduct({{1, 0}, {singleCards, crossesOfThree, outlierRemoval}})
    ->ArgNames({"threads", "mode"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// This takes no thread argument and runs at the setting the others restore, which is 0.
BENCHMARK(BM_BuildMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectOntoCard)->Apply(threadArgs);
BENCHMARK(BM_DistanceTo)->Apply(threadArgs);
BENCHMARK(BM_KMeans)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran
