// The guide solver's batch phase (prediction and rod solve of every guide, four guides per
// batch) on 10,000 bent guides of 32 points over a bumpy sphere of 50,000 triangles, at 1 thread
// and at all threads (argument 0), with its allocations counted after warm-up. The rod solve of
// one batch of four is set against Eigen solving the same rod systems one guide at a time: the
// same block elimination with Eigen's 6 x 6 LLT, and the assembled sparse matrix factorised once
// by SimplicialLDLT and solved every pass. Both peers must match our corrections within 1e-4.
#include "allocationCounter.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/bumpySphere.h"
#include "simulation/SimCache.h"
#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/predictGuide.h"
#include "simulation/solveRods.h"
#include "strands/parallelFor.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <Eigen/Geometry>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace velloran {
namespace {

constexpr std::size_t kGuides = 10000;
constexpr std::size_t kPoints = 32;
constexpr int kIterations = 6;

// Guides rising from random points of the sphere along the normal, each bending steadily in
// its own direction.
std::shared_ptr<GuideSet> bentGuides(const ScalpMesh& scalp) {
    testing::TestRandom random(41);
    auto guides = std::make_shared<GuideSet>();
    const auto& triangles = scalp.triangles();
    const auto& p = scalp.points();
    for (std::size_t g = 0; g < kGuides; ++g) {
        const auto t = static_cast<int32_t>(random.next() * static_cast<float>(triangles.size()));
        float u = random.next();
        float v = random.next();
        if (u + v > 1.0f) {
            u = 1.0f - u;
            v = 1.0f - v;
        }
        const auto& tri = triangles[static_cast<std::size_t>(t)];
        const Vec3f a = p[tri[0]], b = p[tri[1]], c = p[tri[2]];
        const Vec3f root = a * (1.0f - u - v) + b * u + c * v;
        const Vec3f normal = normalized(cross(b - a, c - a));
        const Vec3f side =
            normalized(cross(normal, Vec3f{random.next() - 0.5f, random.next() - 0.5f, 1.0f}));
        const float bend = random.between(0.02f, 0.08f);
        std::vector<Vec3f> points{root};
        for (std::size_t k = 1; k < kPoints; ++k) {
            const float angle = bend * static_cast<float>(k);
            points.push_back(points.back() +
                             (normal * std::cos(angle) + side * std::sin(angle)) * 0.05f);
        }
        Guide& guide = guides->addGuide(g, std::move(points));
        guide.root = {t, u, v};
    }
    return guides;
}

// A started solver with the head still, gravity on the groom and the step constants.
struct SolverFixture {
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<GuideSet> guides;
    GuideSolver solver;
    StepConstants step;

    SolverFixture() {
        scalp = std::make_shared<const ScalpMesh>(testing::makeBumpySphere(125, 200));
        guides = bentGuides(*scalp);
        SimSettings settings;
        settings.groomedUnderGravity = false;
        SimInputs inputs;
        inputs.guides = guides;
        inputs.scalp = scalp;
        solver.start(settings, 24.0, 1, inputs);
        GuideSolver::Impl& s = solver.impl();
        s.currentRest = s.previousRest;
        step = makeStepConstants(settings, 24.0, s.maxGuideLength, false, nullptr);
    }
};

SolverFixture& fixture() {
    static SolverFixture f;
    return f;
}

class ThreadScope {
public:
    explicit ThreadScope(const benchmark::State& state) {
        setThreadCount(static_cast<std::size_t>(state.range(0)));
    }
    ~ThreadScope() { setThreadCount(0); }
};

void runBatch(SolverFixture& f, std::size_t batch) {
    GuideSolver::Impl& s = f.solver.impl();
    GuideScratch* scratch = threadGuideScratch();
    RodLane lanes[4];
    std::size_t count = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t guide = batch * 4 + i;
        GuideScratch& g = scratch[count];
        if (!predictGuide(s, f.step, g, guide, 0.0f, 1.0f, 1.0 / 24.0, true))
            continue;
        lanes[count++] = {g.predicted.data(),
                          g.targets.data(),
                          &s.pointFrames[g.firstPoint],
                          &s.currentRest.restRotations[g.firstPoint],
                          g.endFrame.rotation,
                          g.segments.data(),
                          &s.profileRootFactor[g.firstPoint]};
    }
    if (count > 0)
        solveRods(kPoints, lanes, count, kIterations, threadRodWorkspace());
}

void runBatchPhase(SolverFixture& f) {
    parallelFor(
        0, kGuides / 4, [&](std::size_t batch) { runBatch(f, batch); }, 4);
}

void BM_BatchPhase(benchmark::State& state) {
    SolverFixture& f = fixture();
    ThreadScope threads(state);
    runBatchPhase(f);
    runBatchPhase(f);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        runBatchPhase(f);
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(bench::allocationCount() - before) /
                           static_cast<double>(state.iterations()));
    state.counters["substeps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["points/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kGuides * kPoints), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BatchPhase)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The inputs of one batch's rod solve, copied so every run starts from the same state.
struct RodBatch {
    std::vector<Vec3f> positions[4];
    std::vector<Vec3f> targets[4];
    std::vector<Quat> frames[4];
    std::vector<Quat> rests[4];
    std::vector<SegmentParams> segments[4];
    std::vector<float> rootFactors[4];
    Quat roots[4];

    std::vector<Vec3f> workPositions[4];
    std::vector<Quat> workFrames[4];

    void reset() {
        for (int l = 0; l < 4; ++l) {
            std::copy(positions[l].begin(), positions[l].end(), workPositions[l].begin());
            std::copy(frames[l].begin(), frames[l].end(), workFrames[l].begin());
        }
    }

    RodLane lane(int l) {
        return {workPositions[l].data(), targets[l].data(), workFrames[l].data(),
                rests[l].data(),         roots[l],          segments[l].data(),
                rootFactors[l].data()};
    }
};

// Guides 0 to 3 predicted under gravity after a few substeps, so that every pass corrects.
RodBatch predictedBatch() {
    SolverFixture& f = fixture();
    GuideSolver::Impl& s = f.solver.impl();
    RodBatch b;
    for (int l = 0; l < 4; ++l) {
        GuideScratch g;
        predictGuide(s, f.step, g, static_cast<std::size_t>(l), 0.0f, 1.0f, 1.0 / 24.0, true);
        for (std::size_t k = 1; k < kPoints; ++k)
            g.predicted[k] += Vec3f{0.0f, -0.002f, 0.001f} * static_cast<float>(k);
        b.positions[l] = g.predicted;
        b.targets[l] = g.targets;
        const std::size_t first = g.firstPoint;
        b.frames[l].assign(s.pointFrames.begin() + first, s.pointFrames.begin() + first + kPoints);
        b.rests[l].assign(s.currentRest.restRotations.begin() + first,
                          s.currentRest.restRotations.begin() + first + kPoints);
        b.segments[l] = g.segments;
        b.rootFactors[l].assign(s.profileRootFactor.begin() + first,
                                s.profileRootFactor.begin() + first + kPoints);
        b.roots[l] = g.endFrame.rotation;
        b.workPositions[l] = b.positions[l];
        b.workFrames[l] = b.frames[l];
    }
    return b;
}

// ---- The peer: the same rod system per guide, in Eigen's types, one guide at a time.

using Matrix6 = Eigen::Matrix<float, 6, 6>;
using Vector6 = Eigen::Matrix<float, 6, 1>;
using Matrix3 = Eigen::Matrix3f;
using Vector3 = Eigen::Vector3f;

Vector3 toEigen(const Vec3f& v) { return {v.x, v.y, v.z}; }
Vec3f fromEigen(const Vector3& v) { return {v.x(), v.y(), v.z()}; }

Vec3f zAxisOf(const Quat& q) {
    return {2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
            1.0f - 2.0f * (q.x * q.x + q.y * q.y)};
}

Matrix3 matrixOf(const Quat& q) {
    Matrix3 m;
    m.col(0) = toEigen(rotate(q, {1, 0, 0}));
    m.col(1) = toEigen(rotate(q, {0, 1, 0}));
    m.col(2) = toEigen(zAxisOf(q));
    return m;
}

class EigenRod {
public:
    EigenRod(std::size_t n, const RodLane& lane) : n_(n), lane_(lane) {
        axis_.resize(n);
        target_.resize(n);
        active_.resize(n);
        isLong_.resize(n);
        a_.resize(n);
        c_.resize(n);
        lambda_.assign(n, Vector6::Zero());
        for (std::size_t k = 1; k < n; ++k) {
            const SegmentParams& seg = lane.segments[k];
            isLong_[k] = seg.restLength > 1e-8f;
            axis_[k] = isLong_[k] ? toEigen(zAxisOf(lane.frames[k])) : Vector3::Zero();
            const Quat previous = k == 1 ? lane.rootRotation : lane.frames[k - 1];
            target_[k] = isLong_[k] ? matrixOf(normalized(previous * lane.restRotations[k]))
                                    : Matrix3::Zero();
            const float f = isLong_[k] ? 1.0f : 0.0f;
            const float b = isLong_[k] && seg.bendCompliance >= 0.0f ? 1.0f : 0.0f;
            const float t = isLong_[k] && seg.twistCompliance >= 0.0f ? 1.0f : 0.0f;
            active_[k] << f, f, f, b, b, t;
        }
        for (std::size_t k = 1; k < n; ++k)
            a_[k] = diagonal(k);
        for (std::size_t k = 1; k + 1 < n; ++k)
            c_[k] = coupling(k);
    }

    std::size_t segments() const { return n_ - 1; }
    const Matrix6& diagonalBlock(std::size_t k) const { return a_[k]; }
    const Matrix6& couplingBlock(std::size_t k) const { return c_[k]; }

    Vector6 rhs(std::size_t k) const {
        const SegmentParams& seg = lane_.segments[k];
        Vector6 b = Vector6::Zero();
        if (isLong_[k]) {
            const Vector3 error =
                toEigen((lane_.positions[k] - lane_.positions[k - 1]) / safeLength(k) -
                        zAxisOf(lane_.frames[k]));
            const Vector3 l = lambda_[k].head<3>();
            b.head<3>() = -error - 1e-4f * inverseInertia(k) * l -
                          seg.stretchCompliance * axis_[k].dot(l) * axis_[k];
        }
        const Quat previous = k == 1 ? lane_.rootRotation : lane_.frames[k - 1];
        const Vector3 omega = bendTwistError(normalized(previous * lane_.restRotations[k]),
                                             lane_.frames[k], isLong_[k]);
        b[3] = (-omega.x() - seg.bendCompliance * lambda_[k][3]) * active_[k][3];
        b[4] = (-omega.y() - seg.bendCompliance * lambda_[k][4]) * active_[k][4];
        b[5] = (-omega.z() - seg.twistCompliance * lambda_[k][5]) * active_[k][5];
        return b;
    }

    // x holds one solution per segment (index k for segment k).
    void apply(const std::vector<Vector6>& x) {
        for (std::size_t k = 1; k < n_; ++k)
            lambda_[k] += x[k];
        for (std::size_t k = 1; k < n_; ++k) {
            Vector3 move = x[k].head<3>() / safeLength(k);
            Vector3 theta = x[k].head<3>().cross(axis_[k]) + 0.5f * target_[k] * x[k].tail<3>();
            if (k + 1 < n_) {
                move -= x[k + 1].head<3>() / safeLength(k + 1);
                theta -= 0.5f * target_[k + 1] * x[k + 1].tail<3>();
            }
            const float w = inverseMass(k);
            if (w > 0.0f)
                lane_.positions[k] += fromEigen(move * w);
            lane_.frames[k] =
                turned(fromEigen(theta * (0.5f * inverseInertia(k))), lane_.frames[k]);
        }
        for (std::size_t k = 1; k < n_; ++k)
            if (lane_.rootFactor[k] > 0.0f)
                lane_.positions[k] += (lane_.targets[k] - lane_.positions[k]) * lane_.rootFactor[k];
    }

private:
    float safeLength(std::size_t k) const { return std::max(lane_.segments[k].restLength, 1e-8f); }
    float inverseMass(std::size_t k) const { return k == 0 ? 0.0f : lane_.segments[k].inverseMass; }
    float inverseInertia(std::size_t k) const {
        return k == 0 ? 0.0f : lane_.segments[k].inverseInertia;
    }

    Matrix6 diagonal(std::size_t k) const {
        const SegmentParams& seg = lane_.segments[k];
        const float r = inverseInertia(k);
        const float l = safeLength(k);
        Matrix6 a = Matrix6::Zero();
        a.topLeftCorner<3, 3>() =
            ((inverseMass(k - 1) + inverseMass(k)) / (l * l) + 1e-4f * r + r) *
                Matrix3::Identity() +
            (seg.stretchCompliance - r) * axis_[k] * axis_[k].transpose();
        for (int j = 0; j < 3; ++j) {
            const Vector3 turn = Vector3(target_[k].col(j)).cross(axis_[k]);
            a.block<3, 1>(0, 3 + j) = -0.5f * r * turn;
            a.block<1, 3>(3 + j, 0) = (-0.5f * r * turn).transpose();
        }
        const float bendTwist = 0.25f * (inverseInertia(k - 1) + r);
        a(3, 3) = bendTwist + std::max(seg.bendCompliance, 0.0f);
        a(4, 4) = bendTwist + std::max(seg.bendCompliance, 0.0f);
        a(5, 5) = bendTwist + std::max(seg.twistCompliance, 0.0f);
        a = a.cwiseProduct(active_[k] * active_[k].transpose()).eval();
        for (int i = 0; i < 6; ++i)
            if (active_[k][i] == 0.0f)
                a(i, i) = 1.0f;
        return a;
    }

    Matrix6 coupling(std::size_t k) const {
        Matrix6 c = Matrix6::Zero();
        const float w = inverseMass(k);
        const float r = inverseInertia(k);
        c.topLeftCorner<3, 3>() = -w / (safeLength(k) * safeLength(k + 1)) * Matrix3::Identity();
        for (int j = 0; j < 3; ++j)
            c.block<3, 1>(0, 3 + j) = -0.5f * r * axis_[k].cross(Vector3(target_[k + 1].col(j)));
        c.bottomRightCorner<3, 3>() = -0.25f * r * target_[k].transpose() * target_[k + 1];
        return c.cwiseProduct(active_[k] * active_[k + 1].transpose());
    }

    static Vector3 bendTwistError(const Quat& target, const Quat& frame, bool isLong) {
        Quat d = conj(target) * frame;
        if (d.w < 0.0f)
            d = {-d.w, -d.x, -d.y, -d.z};
        const Vector3 v{d.x, d.y, d.z};
        const float s = v.norm();
        if (s < 0.05f * d.w || !isLong) {
            const float rho = d.w > 0.0f ? s / d.w : 0.0f;
            return v * ((1.0f - rho * rho / 3.0f + rho * rho * rho * rho / 5.0f) /
                        (d.w > 0.0f ? d.w : 1.0f));
        }
        return v * (std::atan2(s, d.w) / s);
    }

    static Quat turned(const Vec3f& u, const Quat& q) {
        const float t = dot(u, u);
        float c, sc;
        if (t < 0.0025f) {
            c = 1.0f - t / 2.0f + t * t / 24.0f;
            sc = 1.0f - t / 6.0f + t * t / 120.0f;
        } else {
            const float a = std::sqrt(t);
            c = std::cos(a);
            sc = std::sin(a) / a;
        }
        return normalized(Quat{c, u.x * sc, u.y * sc, u.z * sc} * q);
    }

    std::size_t n_;
    RodLane lane_;
    std::vector<Vector3> axis_;
    std::vector<Matrix3> target_;
    std::vector<Vector6> active_;
    std::vector<bool> isLong_;
    std::vector<Matrix6> a_;
    std::vector<Matrix6> c_;
    std::vector<Vector6> lambda_;
};

// Block elimination along the guide with Eigen's LLT of every eliminated diagonal block.
void solveWithBlocks(std::size_t n, const RodLane& lane, int iterations) {
    EigenRod rod(n, lane);
    std::vector<Eigen::LLT<Matrix6>> factors(n);
    std::vector<Matrix6> eliminated(n);
    for (std::size_t k = 1; k < n; ++k) {
        Matrix6 d = rod.diagonalBlock(k);
        if (k >= 2) {
            eliminated[k] = factors[k - 1].solve(rod.couplingBlock(k - 1));
            d -= rod.couplingBlock(k - 1).transpose() * eliminated[k];
        }
        factors[k].compute(d);
    }
    std::vector<Vector6> y(n), x(n);
    for (int pass = 0; pass < iterations; ++pass) {
        for (std::size_t k = 1; k < n; ++k) {
            Vector6 b = rod.rhs(k);
            if (k >= 2)
                b -= rod.couplingBlock(k - 1).transpose() * y[k - 1];
            y[k] = factors[k].solve(b);
        }
        x[n - 1] = y[n - 1];
        for (std::size_t k = n - 2; k >= 1; --k)
            x[k] = y[k] - eliminated[k + 1] * x[k + 1];
        rod.apply(x);
    }
}

// The assembled 6(n - 1)-square matrix, factorised once and solved every pass.
void solveAssembled(std::size_t n, const RodLane& lane, int iterations) {
    EigenRod rod(n, lane);
    const auto size = static_cast<Eigen::Index>(6 * (n - 1));
    std::vector<Eigen::Triplet<float>> entries;
    for (std::size_t k = 1; k < n; ++k) {
        const auto base = static_cast<Eigen::Index>(6 * (k - 1));
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                entries.emplace_back(base + i, base + j, rod.diagonalBlock(k)(i, j));
                if (k + 1 < n) {
                    const float c = rod.couplingBlock(k)(i, j);
                    entries.emplace_back(base + i, base + 6 + j, c);
                    entries.emplace_back(base + 6 + j, base + i, c);
                }
            }
    }
    Eigen::SparseMatrix<float> matrix(size, size);
    matrix.setFromTriplets(entries.begin(), entries.end());
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<float>> factor(matrix);
    Eigen::VectorXf b(size);
    std::vector<Vector6> x(n);
    for (int pass = 0; pass < iterations; ++pass) {
        for (std::size_t k = 1; k < n; ++k)
            b.segment<6>(static_cast<Eigen::Index>(6 * (k - 1))) = rod.rhs(k);
        const Eigen::VectorXf solution = factor.solve(b);
        for (std::size_t k = 1; k < n; ++k)
            x[k] = solution.segment<6>(static_cast<Eigen::Index>(6 * (k - 1)));
        rod.apply(x);
    }
}

// The largest difference of positions between our solve and a peer's on the same batch.
template <class Peer>
float largestDifference(Peer peer) {
    RodBatch ours = predictedBatch();
    RodLane lanes[4] = {ours.lane(0), ours.lane(1), ours.lane(2), ours.lane(3)};
    solveRods(kPoints, lanes, 4, kIterations, threadRodWorkspace());
    RodBatch theirs = predictedBatch();
    float largest = 0.0f;
    for (int l = 0; l < 4; ++l) {
        peer(kPoints, theirs.lane(l), kIterations);
        for (std::size_t k = 0; k < kPoints; ++k)
            largest =
                std::max(largest, length(ours.workPositions[l][k] - theirs.workPositions[l][k]));
    }
    return largest;
}

void BM_RodSolveOurs(benchmark::State& state) {
    RodBatch batch = predictedBatch();
    RodLane lanes[4] = {batch.lane(0), batch.lane(1), batch.lane(2), batch.lane(3)};
    for (auto _ : state) {
        batch.reset();
        solveRods(kPoints, lanes, 4, kIterations, threadRodWorkspace());
        benchmark::DoNotOptimize(batch.workPositions[3][kPoints - 1]);
    }
    state.SetItemsProcessed(state.iterations() * 4);
    state.SetLabel("per batch of four; items: guides");
}
BENCHMARK(BM_RodSolveOurs)->Unit(benchmark::kMicrosecond);

template <void (*Peer)(std::size_t, const RodLane&, int)>
void peerBenchmark(benchmark::State& state) {
    const float difference = largestDifference(Peer);
    if (!(difference <= 1e-4f)) {
        state.SkipWithError("the peer's positions differ from ours by more than 1e-4");
        return;
    }
    RodBatch batch = predictedBatch();
    for (auto _ : state) {
        batch.reset();
        for (int l = 0; l < 4; ++l)
            Peer(kPoints, batch.lane(l), kIterations);
        benchmark::DoNotOptimize(batch.workPositions[3][kPoints - 1]);
    }
    state.SetItemsProcessed(state.iterations() * 4);
    state.counters["difference"] = difference;
    state.SetLabel("four guides one at a time; items: guides");
}

void BM_RodSolveEigenBlocks(benchmark::State& state) { peerBenchmark<solveWithBlocks>(state); }
BENCHMARK(BM_RodSolveEigenBlocks)->Unit(benchmark::kMicrosecond);

void BM_RodSolveEigenSparse(benchmark::State& state) { peerBenchmark<solveAssembled>(state); }
BENCHMARK(BM_RodSolveEigenSparse)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velloran

BENCHMARK_MAIN();
