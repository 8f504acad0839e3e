// The guide solver on 10,000 bent guides of 32 points over a bumpy sphere of 50,000 triangles,
// at 1 thread and at all threads (argument 0), allocations counted after warm-up:
// - the batch phase (prediction and rod solve of every guide, four guides per batch);
// - GuideSolver::step of one frame (4 substeps, 6 iterations) in five setups, each adding to the
//   one before: free fall, scalp collisions, a moving collider of 20,000 triangles, repulsion and
//   volume, water and rain; a 4-frame step against a 1-frame one; SimCache::step of 10 frames
//   against the bare solver's;
// - the rod solve of one batch of four against Eigen solving the same rod systems one guide at a
//   time: the same block elimination with Eigen's 6 x 6 LLT, and the assembled sparse matrix
//   factorised once by SimplicialLDLT and solved every pass (both must match within 1e-4);
// - SparseVolume's eight-corner splat of the 320,000 points against OpenVDB's FloatGrid through
//   a ValueAccessor;
// - 100 frames of 1,000 guides with wetness written as Alembic curves, as a bake writes them,
//   against a plain write() of the file's bytes.
#include "allocationCounter.h"
#include "exchange/AlembicCurvesWriter.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/bumpySphere.h"
#include "simulation/GuideSolver.h"
#include "simulation/SimCache.h"
#include "simulation/SparseVolume.h"
#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/predictGuide.h"
#include "simulation/solveRods.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <Eigen/Geometry>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <benchmark/benchmark.h>
#include <openvdb/openvdb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

// Must stay a multiple of four: runBatchPhase runs kGuides / 4 batches, so batches 0 to 2499 cover
// guides 0 to 9999, and a remainder would be dropped.
constexpr std::size_t kGuides = 10000;
// Point 0 is the root and segment k joins points k - 1 and k, so the rod solves see 31 segments,
// numbered 1 to 31.
constexpr std::size_t kPoints = 32;
constexpr int kIterations = 6;

// Guides rising from random points of the sphere along the normal, each bending steadily in
// its own direction.
std::shared_ptr<GuideSet> bentGuides(const ScalpMesh& scalp) {
    testkit::TestRandom random(41);
    auto guides = std::make_shared<GuideSet>();
    const auto& triangles = scalp.triangles();
    const auto& p = scalp.points();
    for (std::size_t g = 0; g < kGuides; ++g) {
        const auto t = static_cast<int32_t>(random.next() * static_cast<float>(triangles.size()));
        float u = random.next();
        float v = random.next();
        // The two draws fill a unit square; the half beyond the diagonal is folded back into the
        // triangle. For example u = 0.9, v = 0.6 becomes 0.1 and 0.4, which leaves 0.5 for the
        // first corner.
        if (u + v > 1.0f) {
            u = 1.0f - u;
            v = 1.0f - v;
        }
        const auto& tri = triangles[static_cast<std::size_t>(t)];
        const Vec3f a = p[tri[0]], b = p[tri[1]], c = p[tri[2]];
        // u weights the second corner and v the third. The same t, u and v go into guide.root
        // below, so the two must change together or the root would no longer lie where the guide
        // starts.
        const Vec3f root = a * (1.0f - u - v) + b * u + c * v;
        const Vec3f normal = normalized(cross(b - a, c - a));
        const Vec3f side =
            normalized(cross(normal, Vec3f{random.next() - 0.5f, random.next() - 0.5f, 1.0f}));
        const float bend = random.between(0.02f, 0.08f);
        std::vector<Vec3f> points{root};
        // normal and side are perpendicular unit vectors, so every segment is 0.05 long whatever
        // its angle, and a guide measures 31 * 0.05 = 1.55. At the largest bend of 0.08 the last
        // segment is turned by 2.48 radians, back towards the head.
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
        scalp = std::make_shared<const ScalpMesh>(testkit::makeBumpySphere(125, 200));
        guides = bentGuides(*scalp);
        SimSettings settings;
        settings.groomedUnderGravity = false;
        SimInputs inputs;
        inputs.guides = guides;
        inputs.scalp = scalp;
        solver.start(settings, 24.0, 1, inputs);
        GuideSolver::Impl& s = solver.impl();
        // The batch phase reads currentRest directly, without a GuideSolver::step before it, so it
        // is filled here. Making it equal to the previous rest is what keeps the head still.
        s.currentRest = s.previousRest;
        // Comes after start(), because maxGuideLength is read from the started solver.
        step = makeStepConstants(settings, 24.0, s.maxGuideLength, false, nullptr);
    }
};

// Built on the first call and then shared by the benchmarks that call it, so the mesh and the
// guides are made once. Whatever one benchmark changes in its solver is seen by the next.
SolverFixture& fixture() {
    static SolverFixture f;
    return f;
}

// Holds the thread count for one benchmark run and puts back 0, all threads, at the end, so that
// later benchmarks without a thread argument aren't left at one thread. It has to be a named local
// that outlives the timed loop.
class ThreadScope {
public:
    // argument is the position of the thread count among the benchmark's arguments, not the count
    // itself: BM_Step passes 1 because its setup comes first.
    explicit ThreadScope(const benchmark::State& state, int argument = 0) {
        setThreadCount(static_cast<std::size_t>(state.range(argument)));
    }
    ~ThreadScope() { setThreadCount(0); }
};

// Predicts guides 4 * batch to 4 * batch + 3 in the thread's scratch and solves them together;
// batch 5 takes guides 20 to 23. All lanes are solved with kPoints points, which holds because
// bentGuides gives every guide that many.
void predictAndSolveBatch(SolverFixture& f, std::size_t batch) {
    GuideSolver::Impl& s = f.solver.impl();
    GuideScratch* scratch = threadGuideScratch();
    RodLane lanes[4];
    std::size_t count = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t guide = batch * 4 + i;
        // The slot follows count, not i, so a guide that predictGuide turns down leaves no gap: if
        // guide 2 of four is skipped, guide 3 reuses its slot and the lanes in use are 0 to 2.
        GuideScratch& g = scratch[count];
        if (!predictGuide(s, f.step, g, guide, 0.0f, 1.0f, 1.0 / 24.0, true))
            continue;
        // A lane holds raw pointers into the scratch and the solver's arrays, so none of them may
        // be resized before solveRods returns. The frames point straight at the solver's own,
        // while the positions are the scratch's predicted ones.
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
        0, kGuides / 4, [&](std::size_t batch) { predictAndSolveBatch(f, batch); }, 4);
}

void BM_BatchPhase(benchmark::State& state) {
    SolverFixture& f = fixture();
    ThreadScope threads(state);
    // Two untimed runs let the per-thread scratch and workspaces grow to size, so the count taken
    // next covers the steady state only. They follow ThreadScope so that the threads being
    // measured are the ones warmed up.
    runBatchPhase(f);
    runBatchPhase(f);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        runBatchPhase(f);
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(bench::allocationCount() - before) /
                           static_cast<double>(state.iterations()));
    // kIsRate divides by the elapsed time, so one iteration counts as one substep; the counter
    // below scales it by 10,000 * 32 = 320,000 points.
    state.counters["substeps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["points/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kGuides * kPoints), benchmark::Counter::kIsRate);
}
// Real time is used because the work is spread over several threads, and the default CPU time
// covers the main thread only.
BENCHMARK(BM_BatchPhase)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The inputs of one batch's rod solve, copied so every run starts from the same state.
struct RodBatch {
    // The array index is the lane, and each vector holds kPoints entries for one guide. These are
    // the untouched inputs; a solve writes to the work copies below.
    std::vector<Vec3f> positions[4];
    std::vector<Vec3f> targets[4];
    std::vector<Quat> frames[4];
    std::vector<Quat> rests[4];
    std::vector<SegmentParams> segments[4];
    std::vector<float> rootFactors[4];
    Quat roots[4];

    std::vector<Vec3f> workPositions[4];
    std::vector<Quat> workFrames[4];

    // Copies into storage that predictedBatch has already sized, so it allocates nothing and the
    // pointers in lanes made earlier stay valid. BM_RodSolveOurs relies on this, building its
    // lanes once and resetting in the loop.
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
        // Adds an offset that grows along the guide, up to (0, -0.062, 0.031) at point 31. The
        // root is left alone, and each segment ends up off its frame, which gives the solve
        // something to correct.
        for (std::size_t k = 1; k < kPoints; ++k)
            g.predicted[k] += Vec3f{0.0f, -0.002f, 0.001f} * static_cast<float>(k);
        b.positions[l] = g.predicted;
        b.targets[l] = g.targets;
        // The solver keeps the points of all guides in flat arrays; this guide's part starts at
        // firstPoint and runs for kPoints entries.
        const std::size_t first = g.firstPoint;
        b.frames[l].assign(s.pointFrames.begin() + first, s.pointFrames.begin() + first + kPoints);
        b.rests[l].assign(s.currentRest.restRotations.begin() + first,
                          s.currentRest.restRotations.begin() + first + kPoints);
        b.segments[l] = g.segments;
        b.rootFactors[l].assign(s.profileRootFactor.begin() + first,
                                s.profileRootFactor.begin() + first + kPoints);
        b.roots[l] = g.endFrame.rotation;
        // Gives the work arrays their size, which reset() needs before it can copy into them.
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

// The third column of the quaternion's rotation matrix, that is (0, 0, 1) turned by q. It needs a
// unit quaternion; the identity gives (0, 0, 1).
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

// One guide's rod as a linear system with six unknowns per segment: three for stretch, two for
// bend, one for twist. Only neighbouring segments share a point or a frame, so the matrix is block
// tridiagonal. The constructor builds it once from the starting frames. Each pass then calls rhs()
// for every segment, solves, and hands the result to apply(), which moves the rod for the next
// pass.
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
            // A segment of almost no length has no direction: its axis and target are zero and its
            // six rows are switched off, so it takes no part in the solve.
            isLong_[k] = seg.restLength > 1e-8f;
            axis_[k] = isLong_[k] ? toEigen(zAxisOf(lane.frames[k])) : Vector3::Zero();
            // The first segment has no segment before it and is measured against the root's
            // rotation.
            const Quat previous = k == 1 ? lane.rootRotation : lane.frames[k - 1];
            target_[k] = isLong_[k] ? matrixOf(normalized(previous * lane.restRotations[k]))
                                    : Matrix3::Zero();
            const float f = isLong_[k] ? 1.0f : 0.0f;
            // A negative compliance switches the bend or twist rows off, while zero keeps them on
            // as a rigid constraint.
            const float b = isLong_[k] && seg.bendCompliance >= 0.0f ? 1.0f : 0.0f;
            const float t = isLong_[k] && seg.twistCompliance >= 0.0f ? 1.0f : 0.0f;
            active_[k] << f, f, f, b, b, t;
        }
        for (std::size_t k = 1; k < n; ++k)
            a_[k] = diagonal(k);
        // coupling(k) reads the target and mask of segment k + 1, so the first loop must have
        // finished. The last segment has no successor and gets no block.
        for (std::size_t k = 1; k + 1 < n; ++k)
            c_[k] = coupling(k);
    }

    std::size_t segments() const { return n_ - 1; }
    const Matrix6& diagonalBlock(std::size_t k) const { return a_[k]; }
    const Matrix6& couplingBlock(std::size_t k) const { return c_[k]; }

    // The negated constraint error at the present positions and frames, less compliance times the
    // multipliers gathered so far. It must be called for all segments before apply() changes the
    // rod.
    Vector6 rhs(std::size_t k) const {
        const SegmentParams& seg = lane_.segments[k];
        Vector6 b = Vector6::Zero();
        if (isLong_[k]) {
            // The error is the segment over its rest length minus its frame's z axis. With rest
            // length 0.05, a segment 0.055 long that follows its axis has an error of 0.1 along
            // it.
            const Vector3 error =
                toEigen((lane_.positions[k] - lane_.positions[k - 1]) / safeLength(k) -
                        zAxisOf(lane_.frames[k]));
            const Vector3 l = lambda_[k].head<3>();
            // The 1e-4 and stretchCompliance terms have their counterparts in diagonal(). Changing
            // them in one place only would make the passes settle on a different answer.
            b.head<3>() = -error - 1e-4f * inverseInertia(k) * l -
                          seg.stretchCompliance * axis_[k].dot(l) * axis_[k];
        }
        // The target is worked out again from the present frames rather than taken from target_,
        // because earlier passes have turned the previous segment.
        const Quat previous = k == 1 ? lane_.rootRotation : lane_.frames[k - 1];
        const Vector3 omega = bendTwistError(normalized(previous * lane_.restRotations[k]),
                                             lane_.frames[k], isLong_[k]);
        // The mask zeroes the right side of rows that are off. Together with the 1 that diagonal()
        // puts there, this makes their solution exactly zero.
        b[3] = (-omega.x() - seg.bendCompliance * lambda_[k][3]) * active_[k][3];
        b[4] = (-omega.y() - seg.bendCompliance * lambda_[k][4]) * active_[k][4];
        b[5] = (-omega.z() - seg.twistCompliance * lambda_[k][5]) * active_[k][5];
        return b;
    }

    // x holds one solution per segment (index k for segment k).
    void apply(const std::vector<Vector6>& x) {
        // The multipliers add up over the passes, and rhs() needs their sum for the compliance
        // terms.
        for (std::size_t k = 1; k < n_; ++k)
            lambda_[k] += x[k];
        // Point k and frame k belong to constraint k and, with the opposite sign, to constraint k
        // + 1. Moves come from x and the stored axes and targets, not from neighbours already
        // moved, so the order of k doesn't matter.
        for (std::size_t k = 1; k < n_; ++k) {
            Vector3 move = x[k].head<3>() / safeLength(k);
            Vector3 theta = x[k].head<3>().cross(axis_[k]) + 0.5f * target_[k] * x[k].tail<3>();
            if (k + 1 < n_) {
                move -= x[k + 1].head<3>() / safeLength(k + 1);
                theta -= 0.5f * target_[k + 1] * x[k + 1].tail<3>();
            }
            // A zero inverse mass pins the point.
            const float w = inverseMass(k);
            if (w > 0.0f)
                lane_.positions[k] += fromEigen(move * w);
            // turned() expects half the rotation vector, hence the 0.5.
            lane_.frames[k] =
                turned(fromEigen(theta * (0.5f * inverseInertia(k))), lane_.frames[k]);
        }
        // Pulls points towards their targets once the rod correction is in, so that the next pass
        // sees the result. A factor of 1 lands on the target; 0.25 with a gap of 0.04 moves the
        // point by 0.01.
        for (std::size_t k = 1; k < n_; ++k)
            if (lane_.rootFactor[k] > 0.0f)
                lane_.positions[k] += (lane_.targets[k] - lane_.positions[k]) * lane_.rootFactor[k];
    }

private:
    // The floor keeps divisions finite for segments of no length. diagonal() divides by its
    // square, about 1e16, which the mask still turns into zero, whereas infinity times zero would
    // give NaN.
    float safeLength(std::size_t k) const { return std::max(lane_.segments[k].restLength, 1e-8f); }
    // Index 0 is the root, which is held: with no inverse mass or inertia it adds nothing to the
    // first segment's block.
    float inverseMass(std::size_t k) const { return k == 0 ? 0.0f : lane_.segments[k].inverseMass; }
    float inverseInertia(std::size_t k) const {
        return k == 0 ? 0.0f : lane_.segments[k].inverseInertia;
    }

    // The 6 x 6 block of segment k with itself. It has to stay symmetric and positive definite,
    // since Eigen's LLT factorises it.
    Matrix6 diagonal(std::size_t k) const {
        const SegmentParams& seg = lane_.segments[k];
        const float r = inverseInertia(k);
        const float l = safeLength(k);
        Matrix6 a = Matrix6::Zero();
        // The terms with r amount to r * (I - axis * axis^T), because turning a frame about its
        // own axis doesn't move that axis, plus a small 1e-4 * r on the diagonal.
        a.topLeftCorner<3, 3>() =
            ((inverseMass(k - 1) + inverseMass(k)) / (l * l) + 1e-4f * r + r) *
                Matrix3::Identity() +
            (seg.stretchCompliance - r) * axis_[k] * axis_[k].transpose();
        for (int j = 0; j < 3; ++j) {
            const Vector3 turn = Vector3(target_[k].col(j)).cross(axis_[k]);
            a.block<3, 1>(0, 3 + j) = -0.5f * r * turn;
            a.block<1, 3>(3 + j, 0) = (-0.5f * r * turn).transpose();
        }
        // The bend and twist error is half a rotation vector, so each frame enters with a factor
        // 0.5, which squares to 0.25.
        const float bendTwist = 0.25f * (inverseInertia(k - 1) + r);
        a(3, 3) = bendTwist + std::max(seg.bendCompliance, 0.0f);
        a(4, 4) = bendTwist + std::max(seg.bendCompliance, 0.0f);
        a(5, 5) = bendTwist + std::max(seg.twistCompliance, 0.0f);
        a = a.cwiseProduct(active_[k] * active_[k].transpose()).eval();
        // A masked row is all zeros and would make the block singular; a 1 on its diagonal keeps
        // it invertible without touching the other rows.
        for (int i = 0; i < 6; ++i)
            if (active_[k][i] == 0.0f)
                a(i, i) = 1.0f;
        return a;
    }

    // The block in row k and column k + 1; the transposed place takes its transpose. It comes from
    // what the two segments share, point k and frame k. With both rest lengths 0.05 and inverse
    // mass 1, the stretch part is -400 on the diagonal. The lower left stays zero, since bending
    // at k and stretch at k + 1 have nothing in common.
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

    // Half the rotation vector from target to frame, expressed in the target's axes.
    static Vector3 bendTwistError(const Quat& target, const Quat& frame, bool isLong) {
        Quat d = conj(target) * frame;
        // d and -d are the same rotation; the one with positive w gives the shorter way round, at
        // most half a turn.
        if (d.w < 0.0f)
            d = {-d.w, -d.x, -d.y, -d.z};
        const Vector3 v{d.x, d.y, d.z};
        const float s = v.norm();
        // For small angles atan2(s, w) / s becomes 0 / 0, so the series of atan(rho) / rho over w
        // takes its place. At rho = 0.05 the first dropped term, rho^6 / 7, is about 2e-9, below
        // float precision. The tests on w matter for short segments only, whose rows are masked
        // anyway.
        if (s < 0.05f * d.w || !isLong) {
            const float rho = d.w > 0.0f ? s / d.w : 0.0f;
            return v * ((1.0f - rho * rho / 3.0f + rho * rho * rho * rho / 5.0f) /
                        (d.w > 0.0f ? d.w : 1.0f));
        }
        return v * (std::atan2(s, d.w) / s);
    }

    // Turns q by the rotation vector 2u, applied from the left. Below |u| = 0.05 the series of cos
    // and sin(a) / a avoid dividing by zero. The result is normalised because zAxisOf needs unit
    // quaternions.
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
    // A copy of the lane, but its pointers still lead to the caller's arrays, so apply() changes
    // the caller's positions and frames.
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
    // eliminated[k] is the inverse of the reduced block k - 1 times its coupling to k. Subtracting
    // the transposed coupling times it removes segment k - 1 from row k. This is done once,
    // because the matrix stays the same over the passes.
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
        // Forward from the root, each right side loses the part of the segment before it.
        for (std::size_t k = 1; k < n; ++k) {
            Vector6 b = rod.rhs(k);
            if (k >= 2)
                b -= rod.couplingBlock(k - 1).transpose() * y[k - 1];
            y[k] = factors[k].solve(b);
        }
        x[n - 1] = y[n - 1];
        // Back from the tip. k is unsigned, so the loop stops at 1 rather than counting below
        // zero; with n = 2 it starts at 0 and doesn't run.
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
        // Segments count from 1 but rows from 0, so segment 2 takes rows 6 to 11. With 32 points
        // the matrix has 186 rows.
        const auto base = static_cast<Eigen::Index>(6 * (k - 1));
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                entries.emplace_back(base + i, base + j, rod.diagonalBlock(k)(i, j));
                if (k + 1 < n) {
                    const float c = rod.couplingBlock(k)(i, j);
                    // Each coupling goes in above the diagonal and mirrored below it.
                    // SimplicialLDLT reads the lower triangle by default, which is where the
                    // mirrored entry lies.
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
        // The whole right side is gathered before solving, as apply() changes what rhs() reads.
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
    // A second batch from the same fixture. The comparison means something only if it equals the
    // first, so nothing in between may change the fixture's solver.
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
        // Without the reset, later iterations would solve a rod that is already corrected. The
        // copying is timed here and in peerBenchmark alike.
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
    // Checked once before timing, so a peer's time is reported only if it solves the same problem
    // to the same result.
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

// ---- Whole steps of the solver.

enum StepSetup { freeFall, scalpCollisions, movingCollider, repulsionVolume, waterRain };

// A sphere of 20,000 triangles and radius 0.5 beside the head, and the same mesh raised by 0.02:
// stepping between the two makes it a moving collider every frame.
std::vector<std::shared_ptr<const ScalpMesh>> colliderFrames() {
    const ScalpMesh sphere = testkit::makeBumpySphere(100, 100);
    std::vector<std::shared_ptr<const ScalpMesh>> frames;
    for (const float lift : {0.0f, 0.02f}) {
        std::vector<Vec3f> points = sphere.points();
        for (Vec3f& p : points)
            p = p * 0.5f + Vec3f{1.2f, lift, 0.0f};
        // Both frames come from one mesh with just the points replaced, so they differ only by the
        // lift.
        frames.push_back(std::make_shared<const ScalpMesh>(sphere.withPoints(std::move(points))));
    }
    return frames;
}

SimSettings settingsOf(int setup) {
    SimSettings settings;
    settings.groomedUnderGravity = false;
    // The setups build on each other through >=, so the order of StepSetup matters:
    // repulsionVolume also has scalp collisions on, but no water. movingCollider changes no
    // setting, only the inputs.
    settings.collideScalp = setup >= scalpCollisions;
    if (setup >= repulsionVolume) {
        settings.repulsion = 0.5f;
        settings.repulsionRadius = 0.05f;
        settings.volume = 0.5f;
        settings.volumeCellSize = 0.1f;
    }
    if (setup >= waterRain) {
        settings.water = true;
        settings.rain = 0.5f;
    }
    return settings;
}

// The inputs of two consecutive frames for a setup: the same guides and scalp, the collider
// (from movingCollider on) alternating between its two frames.
std::vector<SimInputs> stepInputs(int setup) {
    SolverFixture& f = fixture();
    // Built once and shared by every later call, so the setups meet the same collider meshes.
    static const std::vector<std::shared_ptr<const ScalpMesh>> colliders = colliderFrames();
    std::vector<SimInputs> inputs(2);
    for (std::size_t i = 0; i < 2; ++i) {
        inputs[i].guides = f.guides;
        inputs[i].scalp = f.scalp;
        if (setup >= movingCollider)
            inputs[i].colliders = {colliders[i]};
    }
    return inputs;
}

const char* setupName(int setup) {
    // Indexed by the StepSetup value, so the names must keep the order of the enum and setup must
    // lie between 0 and 4.
    static const char* names[] = {"free fall", "scalp collisions", "+ moving collider",
                                  "+ repulsion and volume", "+ water and rain"};
    return names[setup];
}

void BM_Step(benchmark::State& state) {
    const int setup = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(2));
    const std::vector<SimInputs> inputs = stepInputs(setup);
    ThreadScope threads(state, 1);
    GuideSolver solver;
    // Starts on the second input because the first step takes inputs[0], which makes the collider
    // move from the very first step. The counter runs on through the warm-up, so the alternation
    // never pauses.
    solver.start(settingsOf(setup), 24.0, 1, inputs[1]);
    std::size_t frame = 0;
    for (int warm = 0; warm < 2; ++warm)
        solver.step(inputs[frame++ % 2], frames, {});
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        solver.step(inputs[frame++ % 2], frames, {});
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(bench::allocationCount() - before) /
                           static_cast<double>(state.iterations()));
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(setupName(setup)) + ", " + std::to_string(frames) + " frame(s)");
}
// Five setups at two thread counts give ten runs of one frame. The extra run takes four frames per
// step with scalp collisions at all threads, to be set against its one-frame twin.
BENCHMARK(BM_Step)
    ->ArgNames({"setup", "threads", "frames"})
    ->ArgsProduct({{freeFall, scalpCollisions, movingCollider, repulsionVolume, waterRain},
                   {1, 0},
                   {1}})
    ->Args({scalpCollisions, 0, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Ten frames through the frame cache (argument 1, storing every frame) or the bare solver (0),
// both from a fresh start.
void BM_TenFrames(benchmark::State& state) {
    const bool throughCache = state.range(0) == 1;
    const std::vector<SimInputs> inputs = stepInputs(scalpCollisions);
    const SimSettings settings = settingsOf(scalpCollisions);
    for (auto _ : state) {
        // Building and starting are left out of the time, and every iteration gets new objects, so
        // that no frame stored earlier can shorten the work.
        state.PauseTiming();
        SimCache cache;
        cache.configure(settings, 24.0);
        GuideSolver solver;
        if (throughCache)
            cache.start(inputs[0], 1);
        else
            solver.start(settings, 24.0, settings.startFrame, inputs[0]);
        state.ResumeTiming();
        if (throughCache)
            cache.step(inputs[0], 2, 10);
        else
            solver.step(inputs[0], 10, {});
        state.PauseTiming();
        benchmark::DoNotOptimize(cache.lastFrame());
        state.ResumeTiming();
    }
    state.SetLabel(throughCache ? "SimCache::step" : "GuideSolver::step");
}
BENCHMARK(BM_TenFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The volume splat against OpenVDB.

constexpr float kSplatCell = 0.1f;

// The cell and weights of every point's eight lattice corners.
template <class Add>
void splatAll(const std::vector<Vec3f>& points, const Add& add) {
    for (const Vec3f& p : points) {
        const float g[3] = {p.x / kSplatCell, p.y / kSplatCell, p.z / kSplatCell};
        int64_t c[3];
        float u[3];
        for (int a = 0; a < 3; ++a) {
            // floor rather than a cast, so negative coordinates work: x = -0.03 gives -0.3, cell
            // -1 and fraction 0.7, where a cast would give cell 0 and a negative weight.
            const float f = std::floor(g[a]);
            c[a] = static_cast<int64_t>(f);
            u[a] = g[a] - f;
        }
        for (int b = 0; b < 8; ++b) {
            // The bits of b pick the corner: b = 5 is dx = 1, dy = 0, dz = 1. The eight weights
            // add up to 1, so each point adds one unit in total.
            const int dx = b & 1, dy = (b >> 1) & 1, dz = (b >> 2) & 1;
            const float w =
                (dx ? u[0] : 1.0f - u[0]) * (dy ? u[1] : 1.0f - u[1]) * (dz ? u[2] : 1.0f - u[2]);
            add(c[0] + dx, c[1] + dy, c[2] + dz, w);
        }
    }
}

void BM_SplatSparseVolume(benchmark::State& state) {
    const std::vector<Vec3f>& points = fixture().solver.impl().positions;
    SparseVolume volume;
    for (auto _ : state) {
        // The volume lives across iterations, so without clearing it the weights would pile up.
        volume.clear();
        splatAll(points, [&](int64_t x, int64_t y, int64_t z, float w) { volume.add(x, y, z, w); });
        benchmark::DoNotOptimize(volume.at(0, 0, 0));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_SplatSparseVolume)->Unit(benchmark::kMillisecond);

void BM_SplatOpenVdb(benchmark::State& state) {
    openvdb::initialize();
    const std::vector<Vec3f>& points = fixture().solver.impl().positions;
    for (auto _ : state) {
        // The background of 0 is what getValue returns for a voxel not yet written, so the first
        // addition to it starts from zero.
        openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(0.0f);
        // One accessor serves all points because it remembers the nodes visited last, and the
        // eight corners of a point usually lie in the same one.
        openvdb::FloatGrid::Accessor accessor = grid->getAccessor();
        splatAll(points, [&](int64_t x, int64_t y, int64_t z, float w) {
            const openvdb::Coord ijk(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                     static_cast<int32_t>(z));
            accessor.setValue(ijk, accessor.getValue(ijk) + w);
        });
        benchmark::DoNotOptimize(accessor.getValue(openvdb::Coord(0, 0, 0)));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_SplatOpenVdb)->Unit(benchmark::kMillisecond);

// ---- A bake's writing against writing its bytes.

constexpr std::size_t kBakeFrames = 100;
// May not exceed kGuides, as bakeFrames indexes the fixture's guides with it.
constexpr std::size_t kBakeGuides = 1000;

// Frames of the first 1,000 guides, each lowered a little more, with a per-point "wetness".
const std::vector<StrandSet>& bakeFrames() {
    static const std::vector<StrandSet> frames = [] {
        const GuideSet& guides = *fixture().guides;
        std::vector<StrandSet> sets(kBakeFrames);
        for (std::size_t f = 0; f < kBakeFrames; ++f) {
            const Vec3f drop{0.0f, -0.001f * static_cast<float>(f), 0.0f};
            for (std::size_t g = 0; g < kBakeGuides; ++g) {
                // A copy, so the drop doesn't reach the shared guides.
                std::vector<Vec3f> points = guides.guides[g].points;
                for (Vec3f& p : points)
                    p += drop;
                sets[f].addStrand(guides.guides[g].id, points, {}, guides.guides[g].root);
            }
            std::vector<float>& wetness = sets[f].addPointChannel("wetness", 0.0f);
            // Values lie in [0, 1) and shift by one point per frame, so the channel changes from
            // frame to frame: point 100 in frame 2 gets 5 / 97.
            for (std::size_t p = 0; p < wetness.size(); ++p)
                wetness[p] = static_cast<float>((p + f) % 97) / 97.0f;
        }
        return sets;
    }();
    return frames;
}

std::string benchPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void writeBake(const std::string& path) {
    AlembicCurvesOptions options;
    options.pointChannels = true;
    AlembicCurvesWriter writer(path, "sim", 1.0 / 24.0, 1.0 / 24.0, options);
    for (const StrandSet& frame : bakeFrames())
        writer.writeStrands(frame);
    // Closed explicitly, so the file is complete before a caller asks for its size or reads it.
    writer.close();
}

void BM_BakeWrite(benchmark::State& state) {
    const std::string path = benchPath("velloran_solver_bench_bake.abc");
    // Builds the frames before the timed loop, which would otherwise pay for them in its first
    // iteration.
    bakeFrames();
    for (auto _ : state)
        writeBake(path);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_BakeWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BakeBytesPlainWrite(benchmark::State& state) {
    const std::string source = benchPath("velloran_solver_bench_bake_source.abc");
    const std::string path = benchPath("velloran_solver_bench_plain.bin");
    writeBake(source);
    std::string bytes;
    {
        // The inner scope closes the stream before the file is removed, which some platforms
        // require.
        std::ifstream in(source, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(source);
    for (auto _ : state) {
        // Opening and closing are timed too, as they are part of writing a bake, and close()
        // flushes what is still buffered.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_BakeBytesPlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velloran
