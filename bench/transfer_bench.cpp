// Scalp transfer between two 100k-triangle scalps with one UV layout (the new one moved, scaled
// by 1.2 and gently warped): map and locate per method against one closest-point query per
// item, preparation, the dense solver and the 4 x 4 eigen-solver against Eigen, and the curve
// export views. Every case runs at 1 thread and at all threads (argument 0).
#include "exchange/CurveArrays.h"
#include "exchange/StrandGroup.h"
#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"
#include "mesh/SplineWarp.h"
#include "mesh/jacobiEigen.h"
#include "mesh/solveLinearSystem.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace velloran {
namespace {

constexpr int kGrid = 224; // 2 * 224^2 = 100,352 triangles
constexpr std::size_t kRoots = 100000;
constexpr std::size_t kTexels = 1000000;
// Every parallel loop below passes this same grain to parallelFor, so the timings of map, locate
// and the plain query can be compared.
constexpr std::size_t kGrain = 256;
constexpr float kNoLimit = std::numeric_limits<float>::infinity();

// The two arguments reach a benchmark as state.range(0). Real time is used because the work runs
// on other threads too, whose share the calling thread's CPU time would leave out.
void threadArgs(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(0)->UseRealTime(); }

// Holds the case's thread count until the benchmark function returns, then goes back to 0. It
// reads state.range(0), so a benchmark registered without an argument must not create one. The
// functions below create it after fetching the shared scene, so the first-use setup does not run
// under the count of one case.
struct ThreadScope {
    explicit ThreadScope(const benchmark::State& state) {
        setThreadCount(static_cast<std::size_t>(state.range(0)));
    }
    ~ThreadScope() { setThreadCount(0); }
};

// The same key and triangle count give the same root in every run, so all methods are timed on
// equal input. A pair with u + v above 1 lies in the far half of the unit square and is folded
// back into the triangle: (0.8, 0.7) becomes (0.2, 0.3).
StrandRoot hashedRoot(uint64_t key, std::size_t triangles) {
    const uint64_t h = hashMix(key);
    float u = unitFloat(hashMix(h + 1)), v = unitFloat(hashMix(h + 2));
    if (u + v > 1.0f)
        u = 1.0f - u, v = 1.0f - v;
    return {static_cast<int32_t>(h % triangles), u, v};
}

// A cap of a sphere over the grid (x, y) in [-1, 1]^2, each corner's UV its grid coordinate
// in [0, 1]^2; `warp` moves every point before the triangles are built.
template <class Warp>
ScalpMesh capScalp(const Warp& warp) {
    std::vector<Vec3f> points;
    for (int j = 0; j <= kGrid; ++j)
        for (int i = 0; i <= kGrid; ++i) {
            // Runs from -1 at i = 0 through 0 at i = 112 to 1 at i = 224.
            const float x = 2.0f * static_cast<float>(i) / kGrid - 1.0f;
            const float y = 2.0f * static_cast<float>(j) / kGrid - 1.0f;
            // x and y stay within [-1, 1], so the root is taken of at least 1: the height goes
            // from 1 at the four corners to about 1.73 in the middle.
            points.push_back(warp(Vec3f{x, y, std::sqrt(3.0f - x * x - y * y)}));
        }
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> uvs;
    // Points are stored row by row with kGrid + 1 = 225 in each row, in the order the loops above
    // push them; at(0, 1) is 225.
    const auto at = [](int i, int j) { return j * (kGrid + 1) + i; };
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            // The four corners in turn around the cell, split along the diagonal a-c so both
            // triangles wind the same way. The first cell gives {0, 1, 226} and {0, 226, 225}.
            const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            triangles.push_back({a, b, c});
            triangles.push_back({a, c, d});
        }
    // One UV per triangle corner, in triangle order. The column and row are recovered from the
    // point index, with the integer division intended: corner 226 is column 1, row 1. This has to
    // run before the triangles are moved into the mesh.
    for (const ScalpMesh::Triangle& t : triangles)
        for (int corner : t)
            uvs.push_back({static_cast<float>(corner % (kGrid + 1)) / kGrid,
                           static_cast<float>(corner / (kGrid + 1)) / kGrid});
    ScalpMesh mesh(std::move(points), std::move(triangles));
    mesh.setCornerUvs(std::move(uvs));
    return mesh;
}

// The input shared by the benchmarks, built once and then handed out as const. Both scalps come
// from the same grid, so a root's triangle index and barycentric pair are valid on either one and
// name corresponding places.
struct Scene {
    ScalpMesh oldScalp;
    ScalpMesh newScalp;
    std::vector<StrandRoot> roots;      // on the old scalp
    std::vector<StrandRoot> texelRoots; // on the new scalp
    std::vector<Vec3f> texelPoints;     // their positions

    static const Scene& get() {
        // Built by the first caller, so each benchmark calls get() ahead of its timed loop.
        static const Scene scene;
        return scene;
    }

    std::vector<MarkerPair> markers(std::size_t count) const {
        std::vector<MarkerPair> pairs;
        for (std::size_t k = 0; k < count; ++k) {
            // The same root serves as both sides of a pair, which makes every marker an exact
            // correspondence between the scalps. The keys count up from 9000, so the 20 pairs of a
            // short list are also the first 20 of a list of 100.
            const StrandRoot r = hashedRoot(9000 + k, oldScalp.triangles().size());
            pairs.push_back({{r, {}}, {r, {}}});
        }
        return pairs;
    }

private:
    Scene()
        : oldScalp(capScalp([](const Vec3f& p) { return p; })),
          newScalp(capScalp([](const Vec3f& p) {
              // Scaled about the cap's middle so the two surfaces stay close, as two heads do.
              const Vec3f centre{0.0f, 0.0f, 1.5f};
              // The sines and the cosine read the unmoved p, so the three displacements do not
              // feed into each other.
              const Vec3f bent{p.x + 0.05f * std::sin(2.0f * p.y),
                               p.y + 0.04f * std::sin(3.0f * p.x),
                               p.z + 0.03f * std::cos(2.0f * p.x * p.y)};
              // The top of the cap at (0, 0, 1.732) is bent to z = 1.762, scaled to 1.814 and
              // shifted to 1.864, so it ends about 0.13 higher.
              return (bent - centre) * 1.2f + centre + Vec3f{0.03f, -0.02f, 0.05f};
          })) {
        const std::size_t triangles = oldScalp.triangles().size();
        for (std::size_t k = 0; k < kRoots; ++k)
            roots.push_back(hashedRoot(k, triangles));
        // Keys from 5000000 keep the texels apart from the roots, whose keys end at 99,999. The
        // old scalp's triangle count is valid here because the new scalp has the same triangles.
        for (std::size_t k = 0; k < kTexels; ++k) {
            texelRoots.push_back(hashedRoot(5000000 + k, triangles));
            texelPoints.push_back(newScalp.positionAt(texelRoots.back()));
        }
        // Build both trees outside the timings.
        oldScalp.closestPoint({}, kNoLimit);
        newScalp.closestPoint({}, kNoLimit);
    }
};

// Builds the transfer of a method on its first use and keeps it for the whole run, so the map and
// locate timings leave preparation out. The enum value is the index into the five slots, so a
// method with a value above 4 would need more of them. There is no lock: call it from the
// benchmark's own thread, before any parallel loop.
const ScalpTransfer& transferFor(TransferMethod method) {
    static std::vector<std::unique_ptr<ScalpTransfer>> transfers(5);
    std::unique_ptr<ScalpTransfer>& slot = transfers[static_cast<std::size_t>(method)];
    if (!slot) {
        const Scene& scene = Scene::get();
        TransferOptions options;
        options.method = method;
        options.markers = scene.markers(20);
        slot = std::make_unique<ScalpTransfer>(scene.oldScalp, scene.newScalp, options);
    }
    return *slot;
}

// ---- map and locate ----

// The reference of the goals: one closest-point query on the new scalp per root, at the place
// the marker alignment sends it.
void BM_ClosestPointPerRoot(benchmark::State& state) {
    const Scene& scene = Scene::get();
    // Computed once and shared by both thread counts, so the loop below times the queries and not
    // the alignment.
    static const std::vector<Vec3f> targets = [&] {
        const ScalpTransfer& align = transferFor(TransferMethod::markersAlign);
        std::vector<Vec3f> points;
        for (const StrandRoot& root : scene.roots)
            points.push_back(align.mapPosition(scene.oldScalp.positionAt(root)));
        return points;
    }();
    const ThreadScope threads(state);
    // Sized beforehand so that each index writes its own element; the threads share no other
    // output and need no lock.
    std::vector<SurfacePoint> out(kRoots);
    for (auto _ : state) {
        parallelFor(
            0, kRoots,
            [&](std::size_t i) { out[i] = scene.newScalp.closestPoint(targets[i], kNoLimit); },
            kGrain);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kRoots);
}

// The transfer is fetched before the loop, so one item is a single map() of a root on the old
// scalp.
void BM_Map(benchmark::State& state, TransferMethod method) {
    const Scene& scene = Scene::get();
    const ScalpTransfer& transfer = transferFor(method);
    const ThreadScope threads(state);
    std::vector<TransferredPoint> out(kRoots);
    for (auto _ : state) {
        parallelFor(
            0, kRoots, [&](std::size_t i) { out[i] = transfer.map(scene.roots[i]); }, kGrain);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kRoots);
}

// The opposite direction to BM_Map: it starts from places on the new scalp. `texels` picks how
// many of the scene's texels to run, counted from the first, and must not exceed kTexels.
void BM_Locate(benchmark::State& state, TransferMethod method, std::size_t texels) {
    const Scene& scene = Scene::get();
    const ScalpTransfer& transfer = transferFor(method);
    const ThreadScope threads(state);
    std::vector<SurfacePoint> out(texels);
    for (auto _ : state) {
        parallelFor(
            0, texels,
            [&](std::size_t i) {
                // Each texel passes its position together with the root that position was computed
                // from, so the two must be read at the same index.
                out[i] = transfer.locate(scene.texelPoints[i], scene.texelRoots[i]);
            },
            kGrain);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * texels);
}

BENCHMARK(BM_ClosestPointPerRoot)->Apply(threadArgs);
BENCHMARK_CAPTURE(BM_Map, closest, TransferMethod::closest)->Apply(threadArgs);
BENCHMARK_CAPTURE(BM_Map, bounds, TransferMethod::bounds)->Apply(threadArgs);
BENCHMARK_CAPTURE(BM_Map, markersAlign, TransferMethod::markersAlign)->Apply(threadArgs);
BENCHMARK_CAPTURE(BM_Map, markersWarp, TransferMethod::markersWarp)->Apply(threadArgs);
BENCHMARK_CAPTURE(BM_Map, uv, TransferMethod::uv)->Apply(threadArgs);
// A quarter of the texels by closest point: the texels of the grown scalp lie up to 0.2 off the
// old one, where a query costs several microseconds, and 1,000,000 of them take over 5 s.
BENCHMARK_CAPTURE(BM_Locate, closest, TransferMethod::closest, kTexels / 4)->Apply(threadArgs);
BENCHMARK_CAPTURE(BM_Locate, uv, TransferMethod::uv, kTexels)->Apply(threadArgs);

// ---- preparation ----

void BM_PrepareWarp(benchmark::State& state) {
    const Scene& scene = Scene::get();
    const ThreadScope threads(state);
    TransferOptions options;
    options.method = TransferMethod::markersWarp;
    options.markers = scene.markers(static_cast<std::size_t>(state.range(1)));
    for (auto _ : state) {
        const ScalpTransfer transfer(scene.oldScalp, scene.newScalp, options);
        benchmark::DoNotOptimize(&transfer);
    }
}
// The product gives four cases: 20 and 100 markers, each at one thread and at all of them. The
// thread count has to come first, where ThreadScope reads it.
BENCHMARK(BM_PrepareWarp)->ArgsProduct({{1, 0}, {20, 100}})->UseRealTime();

// As above for the UV method, which is prepared here without any markers.
void BM_PrepareUv(benchmark::State& state) {
    const Scene& scene = Scene::get();
    const ThreadScope threads(state);
    TransferOptions options;
    options.method = TransferMethod::uv;
    for (auto _ : state) {
        const ScalpTransfer transfer(scene.oldScalp, scene.newScalp, options);
        benchmark::DoNotOptimize(&transfer);
    }
}
BENCHMARK(BM_PrepareUv)->Apply(threadArgs);

// ---- dense solver and eigen-solver against Eigen ----

// The warp system of 100 marker pairs: 104 x 104 with three right-hand sides.
struct WarpSystem {
    // Row by row: entry (i, j) is at i * m + j.
    std::vector<double> matrix;
    std::vector<std::array<double, 3>> rhs;

    static const WarpSystem& get() {
        static const WarpSystem system = [] {
            const Scene& scene = Scene::get();
            WarpSystem s;
            const std::vector<MarkerPair> pairs = scene.markers(100);
            std::vector<std::array<double, 3>> c;
            for (const MarkerPair& pair : pairs) {
                const Vec3f p = scene.oldScalp.positionAt(pair.oldSide.location);
                const Vec3f q = scene.newScalp.positionAt(pair.newSide.location);
                c.push_back({p.x, p.y, p.z});
                s.rhs.push_back({q.x, q.y, q.z});
            }
            // The four extra unknowns are the constant and the x, y and z terms of an affine part,
            // bordering the n x n kernel block.
            const std::size_t n = c.size(), m = n + 4;
            s.matrix.assign(m * m, 0.0);
            // The first n rows hold the new positions; this appends four zero rows, the right-hand
            // sides of the border equations.
            s.rhs.resize(m, {0, 0, 0});
            for (std::size_t i = 0; i < n; ++i) {
                for (std::size_t j = 0; j < n; ++j) {
                    const double dx = c[i][0] - c[j][0], dy = c[i][1] - c[j][1],
                                 dz = c[i][2] - c[j][2];
                    const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
                    // The kernel is the cubed distance, so two markers 0.5 apart give 0.125. On
                    // the diagonal the distance is 0 and the small added term is all that remains.
                    s.matrix[i * m + j] = r * r * r + (i == j ? 1e-4 : 0.0);
                }
                const double row[4] = {1.0, c[i][0], c[i][1], c[i][2]};
                // Writes the border below and to the right of the kernel block at once, which
                // keeps the matrix symmetric. With m = 104, marker 0 puts its 1.0 at index 10400
                // (row 100) and at index 100 (column 100). The last 4 x 4 block keeps its zeros,
                // so the matrix is not positive definite and a Cholesky solver would not do.
                for (std::size_t a = 0; a < 4; ++a)
                    s.matrix[(n + a) * m + i] = s.matrix[i * m + n + a] = row[a];
            }
            return s;
        }();
        return system;
    }
};

void BM_SolveLinearSystem(benchmark::State& state) {
    const WarpSystem& system = WarpSystem::get();
    std::vector<double> matrix;
    std::vector<std::array<double, 3>> rhs;
    for (auto _ : state) {
        // Both are filled again in each iteration so that no solve starts from what an earlier one
        // left behind. The copying is part of the measured time.
        matrix = system.matrix;
        rhs = system.rhs;
        benchmark::DoNotOptimize(solveLinearSystem(matrix, rhs));
    }
}
BENCHMARK(BM_SolveLinearSystem);

void BM_EigenPartialPivLU(benchmark::State& state) {
    const WarpSystem& system = WarpSystem::get();
    const auto m = static_cast<Eigen::Index>(system.rhs.size());
    // Converts the row-major data to Eigen's default column-major layout, once and outside the
    // timing.
    const Eigen::MatrixXd M =
        Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
            system.matrix.data(), m, m);
    Eigen::MatrixXd B(m, 3);
    for (Eigen::Index i = 0; i < m; ++i)
        for (Eigen::Index c = 0; c < 3; ++c)
            B(i, c) = system.rhs[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
    Eigen::MatrixXd X;
    for (auto _ : state) {
        // The constructor copies M and factors it, so this loop, like the one above, pays for a
        // copy and a full factorization each time.
        Eigen::PartialPivLU<Eigen::MatrixXd> lu(M);
        X = lu.solve(B);
        benchmark::DoNotOptimize(X.data());
    }
}
BENCHMARK(BM_EigenPartialPivLU);

constexpr std::size_t kEigenMatrices = 1000;

std::vector<SquareMatrix<4>> symmetricMatrices() {
    std::vector<SquareMatrix<4>> matrices(kEigenMatrices);
    for (std::size_t k = 0; k < kEigenMatrices; ++k)
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = i; j < 4; ++j)
                matrices[k][i][j] = matrices[k][j][i] =
                    unitFloat(hashMix(k * 16 + i * 4 + j)) * 2.0 - 1.0;
    return matrices;
}

void BM_JacobiEigen4(benchmark::State& state) {
    const std::vector<SquareMatrix<4>> matrices = symmetricMatrices();
    for (auto _ : state)
        for (const SquareMatrix<4>& a : matrices) {
            SymmetricEigen<4> e = jacobiEigen4(a);
            benchmark::DoNotOptimize(e);
        }
    state.SetItemsProcessed(state.iterations() * kEigenMatrices);
}
BENCHMARK(BM_JacobiEigen4);

void BM_EigenSelfAdjoint4(benchmark::State& state) {
    std::vector<Eigen::Matrix4d> matrices;
    // The matrices are converted before the loop, so Eigen works on its own type and the
    // conversion is not timed.
    for (const SquareMatrix<4>& a : symmetricMatrices()) {
        Eigen::Matrix4d m;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                m(i, j) = a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        matrices.push_back(m);
    }
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix4d> solver;
    for (auto _ : state)
        for (const Eigen::Matrix4d& m : matrices) {
            // The default options compute the eigenvectors as well, which the next line needs.
            solver.compute(m);
            benchmark::DoNotOptimize(solver.eigenvectors().data());
        }
    state.SetItemsProcessed(state.iterations() * kEigenMatrices);
}
BENCHMARK(BM_EigenSelfAdjoint4);

// ---- curve export views ----

constexpr uint64_t kExportStrands = 1000000;
constexpr uint64_t kExportPoints = 16;

// One million strands of 16 points, built on first use and read-only afterwards. Both export
// benchmarks share it, and fetch it before their loops.
const StrandSet& exportSet() {
    static const StrandSet set = [] {
        StrandSet s;
        s.resetUniform(kExportStrands, kExportPoints);
        std::vector<Vec3f>& points = s.points.mutate(s.arrayMutex);
        // x and y are hashed, while z is the point's place in its strand: point 17 is the second
        // point of strand 1 and gets z = 1.
        for (std::size_t k = 0; k < points.size(); ++k)
            points[k] = {unitFloat(hashMix(3 * k)), unitFloat(hashMix(3 * k + 1)),
                         static_cast<float>(k % kExportPoints)};
        std::vector<uint64_t>& ids = s.ids.mutate(s.arrayMutex);
        for (uint64_t i = 0; i < kExportStrands; ++i)
            ids[i] = i;
        for (const char* name : {"colorR", "colorG", "colorB"}) {
            std::vector<float>& values = s.addStrandChannel(name, 0.0f);
            // name[5] is the last letter, R, G or B, which shifts the hash keys so that the three
            // channels differ at a given strand.
            for (std::size_t i = 0; i < values.size(); ++i)
                values[i] = unitFloat(hashMix(i + name[5]));
        }
        return s;
    }();
    return set;
}

void BM_CurveArrays(benchmark::State& state) {
    const StrandSet& set = exportSet();
    const ScalpMesh& scalp = Scene::get().oldScalp;
    const ThreadScope threads(state);
    for (auto _ : state) {
        const CurveArrays view(set, &scalp,
                               CurveArrays::boundsFlag | CurveArrays::visibleColorsFlag);
        benchmark::DoNotOptimize(view.boundsMax);
    }
    state.SetItemsProcessed(state.iterations() * kExportStrands);
}
BENCHMARK(BM_CurveArrays)->Apply(threadArgs);

void BM_SplitStrandGroups(benchmark::State& state) {
    const StrandSet& set = exportSet();
    const ThreadScope threads(state);
    for (auto _ : state) {
        // The vector is moved into the split, so the group has to be made anew in every iteration,
        // and making it counts towards the time.
        std::vector<StrandGroup> groups;
        groups.push_back({0, "hair", set, false});
        std::vector<StrandGroup> split = splitStrandGroups(std::move(groups), 10000);
        benchmark::DoNotOptimize(split.data());
    }
    state.SetItemsProcessed(state.iterations() * kExportStrands);
}
BENCHMARK(BM_SplitStrandGroups)->Apply(threadArgs);

} // namespace
} // namespace velloran
