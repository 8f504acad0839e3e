/*
 * Computes how far the scalp's recent motion drags behind under a damped spring, as an offset per
 * vertex and a matrix per triangle. jiggleHistoryFrames picks the earlier positions, nearest
 * first, and springResponseWeights turns the number found into one weight per frame back.
 * vertexLag and triangleLag then sum the differences between those frames and the current one
 * under these weights. jiggleGpuInputs runs the whole chain for the masked triangles. List entry k
 * goes with weight k + 1, as weight 0 stands for now.
 */
#include "simulation/scalpMotionLag.h"

#include "graph/ParamSet.h"
#include "graph/wrapToLoop.h"
#include "strands/frameRate.h"
#include "strands/parallelFor.h"

#include <cmath>
#include <numbers>

namespace velloran {

namespace {

struct Vec3d {
    double x = 0.0, y = 0.0, z = 0.0;
};

Vec3d toDouble(const Vec3f& v) { return {v.x, v.y, v.z}; }
Vec3d minus(const Vec3d& a, const Vec3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3d crossed(const Vec3d& a, const Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double norm(const Vec3d& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
Vec3d scaled(const Vec3d& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// The free spring's state after one frame, from unit position and from unit velocity.
struct Transition {
    // The first letter names what is reached and the second what the spring started from: xv is
    // the position after one frame from unit velocity.
    double xx = 0.0, vx = 0.0, xv = 0.0, vv = 0.0;
};

// 64 classic Runge-Kutta steps of y'' = -w^2 y - 2 damping w y' over `step` seconds.
void integrateFreeSpring(double& y, double& v, double step, double omega, double damping) {
    const double h = step / 64.0;
    const auto acceleration = [&](double py, double pv) {
        return -omega * omega * py - 2.0 * damping * omega * pv;
    };
    for (int s = 0; s < 64; ++s) {
        const double k1y = v, k1v = acceleration(y, v);
        const double k2y = v + 0.5 * h * k1v, k2v = acceleration(y + 0.5 * h * k1y, k2y);
        const double k3y = v + 0.5 * h * k2v, k3v = acceleration(y + 0.5 * h * k2y, k3y);
        const double k4y = v + h * k3v, k4v = acceleration(y + h * k3y, k4y);
        y += h / 6.0 * (k1y + 2.0 * k2y + 2.0 * k3y + k4y);
        v += h / 6.0 * (k1v + 2.0 * k2v + 2.0 * k3v + k4v);
    }
}

// The spring is linear, so these two runs give the outcome of a frame for any state (y, v):
// position xx y + xv v, velocity vx y + vv v.
Transition frameTransition(double step, double frequency, double damping) {
    const double omega = 2.0 * std::numbers::pi * frequency;
    Transition t;
    double y = 1.0, v = 0.0;
    integrateFreeSpring(y, v, step, omega, damping);
    t.xx = y;
    t.vx = v;
    y = 0.0;
    v = 1.0;
    integrateFreeSpring(y, v, step, omega, damping);
    t.xv = y;
    t.vv = v;
    return t;
}

// The spring's displacement now when the anchor stood one unit off at `back` frames before now
// and still everywhere else.
double unitResponse(const Transition& t, int count, int back, double step) {
    // Frame `count` is now and frame 0 the oldest, so the offset sits at frame count - back.
    const auto signal = [&](int j) { return j == count - back ? 1.0 : 0.0; };
    double y = 0.0, v = 0.0;
    // Starting from the first interval's velocity means that motion already under way at frame 0
    // gives no kick. With count 1 nothing else happens, so that single weight is 0.
    double previous = (signal(1) - signal(0)) / step;
    for (int j = 0; j < count; ++j) {
        const double velocity = (signal(j + 1) - signal(j)) / step;
        // y is measured from the anchor, so an anchor that speeds up by some amount changes the
        // spring's relative velocity by the opposite amount.
        v -= velocity - previous;
        // The new position waits in ny because the velocity line still needs the old one.
        const double ny = t.xx * y + t.xv * v;
        v = t.vx * y + t.vv * v;
        y = ny;
        previous = velocity;
    }
    return y;
}

const std::vector<Vec3f>* loopedFrame(const ScalpHistory& history,
                                      const std::vector<Vec3f>& current, std::size_t regular,
                                      double frame, double fps, double loopStart, double loopEnd,
                                      int back) {
    const double m = wrapToLoop(frame - back, frame, loopStart, loopEnd);
    // d counts the frames from the wrapped frame to now. Close to a whole number o it names a
    // stored frame: 0 is the current positions, 3 is history.frames[2].
    const double d = frame - m;
    const double o = std::round(d);
    if (std::abs(d - o) < 0.001 && o >= 0.0 && o <= static_cast<double>(regular)) {
        if (o == 0.0)
            return &current;
        return &history.frames[static_cast<std::size_t>(o) - 1];
    }
    // The extra frames follow the regular ones in history.frames, and times[j] is the time of
    // extra frame j.
    const double seconds = framesToSeconds(m, fps);
    for (std::size_t j = 0; j < history.times.size(); ++j)
        if (std::abs(history.times[j] - seconds) <= 1e-4)
            return &history.frames[regular + j];
    return nullptr;
}

void addWeighted(Matrix3d& m, const Matrix3d& earlier, const Matrix3d& now, double weight) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The earlier frame times the transposed current one is the rotation from now to then,
            // since the transpose of an orthonormal matrix is its inverse. Subtracting the
            // identity makes an unmoved triangle count as zero.
            double rotation = 0.0;
            for (int j = 0; j < 3; ++j)
                rotation += earlier[r * 3 + j] * now[c * 3 + j];
            m[r * 3 + c] += weight * (rotation - (r == c ? 1.0 : 0.0));
        }
}

bool sameCorners(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b,
                 const ScalpMesh::Triangle& triangle) {
    return a[triangle[0]] == b[triangle[0]] && a[triangle[1]] == b[triangle[1]] &&
           a[triangle[2]] == b[triangle[2]];
}

} // namespace

HistoryList jiggleHistoryFrames(const ParamSet& params, const ScalpHistory& history,
                                const std::vector<Vec3f>& current, double frame, double fps) {
    const long long count = params.getInt("history", 12);
    const long long loopStart = params.getInt("loopStart", 1);
    const long long loopEnd = params.getInt("loopEnd", 49);
    // A loop whose start is not before its end is read as no loop.
    const bool looping = params.getBool("loop", false) && loopStart < loopEnd;
    // Each extra frame has one time, so the rest are regular. The subtraction is unsigned and
    // relies on times never being longer than frames.
    const std::size_t regular = history.frames.size() - history.times.size();
    HistoryList list;
    for (long long i = 1; i <= count; ++i) {
        const std::vector<Vec3f>* pick = nullptr;
        if (!looping) {
            if (static_cast<std::size_t>(i - 1) < regular)
                pick = &history.frames[static_cast<std::size_t>(i - 1)];
        } else {
            pick =
                loopedFrame(history, current, regular, frame, fps, static_cast<double>(loopStart),
                            static_cast<double>(loopEnd), static_cast<int>(i));
        }
        // The list ends here instead of skipping the frame, because an entry's place says how many
        // frames back it lies and so which weight it gets.
        if (!pick || pick->size() != current.size())
            break;
        list.push_back(pick);
    }
    return list;
}

std::vector<double> springResponseWeights(int count, double step, double frequency,
                                          double damping) {
    if (count <= 0)
        return {0.0};
    const Transition t = frameTransition(step, frequency, damping);
    std::vector<double> weights(static_cast<std::size_t>(count) + 1, 0.0);
    for (int i = 1; i <= count; ++i)
        weights[static_cast<std::size_t>(i)] = unitResponse(t, count, i, step);
    return weights;
}

Vec3f vertexLag(const HistoryList& history, const std::vector<Vec3f>& current,
                const std::vector<double>& weights, int32_t vertex) {
    const Vec3f now = current[static_cast<std::size_t>(vertex)];
    double x = 0.0, y = 0.0, z = 0.0;
    for (std::size_t k = 0; k < history.size() && k + 1 < weights.size(); ++k) {
        const Vec3f earlier = (*history[k])[static_cast<std::size_t>(vertex)];
        if (earlier == now)
            continue;
        const double w = weights[k + 1];
        x += w * (static_cast<double>(earlier.x) - now.x);
        y += w * (static_cast<double>(earlier.y) - now.y);
        z += w * (static_cast<double>(earlier.z) - now.z);
    }
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

bool triangleFrame(const Vec3f& a, const Vec3f& b, const Vec3f& c, Matrix3d& out) {
    const Vec3d e1 = minus(toDouble(b), toDouble(a));
    const Vec3d e2 = minus(toDouble(c), toDouble(a));
    Vec3d n = crossed(e1, e2);
    Vec3d t = e1;
    const double nLength = norm(n), tLength = norm(t);
    // Tested this way round, NaN lengths fail too, and neither division below can be by zero.
    // `out` is written only on success.
    if (!(nLength >= 1e-12) || !(tLength >= 1e-12))
        return false;
    n = scaled(n, 1.0 / nLength);
    t = scaled(t, 1.0 / tLength);
    const Vec3d b2 = crossed(n, t);
    out = {t.x, b2.x, n.x, t.y, b2.y, n.y, t.z, b2.z, n.z};
    return true;
}

bool triangleLag(const HistoryList& history, const std::vector<Vec3f>& current,
                 const std::vector<double>& weights, const ScalpMesh::Triangle& triangle,
                 Matrix3d& out) {
    Matrix3d now{};
    if (!triangleFrame(current[triangle[0]], current[triangle[1]], current[triangle[2]], now))
        return false;
    Matrix3d m{};
    bool contributed = false;
    for (std::size_t k = 0; k < history.size() && k + 1 < weights.size(); ++k) {
        const std::vector<Vec3f>& earlier = *history[k];
        if (sameCorners(earlier, current, triangle))
            continue;
        Matrix3d frame{};
        // An earlier frame in which the triangle is degenerate has no orientation and is left out
        // of the sum.
        if (!triangleFrame(earlier[triangle[0]], earlier[triangle[1]], earlier[triangle[2]], frame))
            continue;
        addWeighted(m, frame, now, weights[k + 1]);
        contributed = true;
    }
    // `out` is left alone on failure, so jiggleGpuInputs keeps its zero matrix for the triangle.
    if (!contributed)
        return false;
    out = m;
    return true;
}

int64_t jiggleHistoryFrameCount(const ParamSet& params, const JiggleState& state) {
    if (!state.scalp || !state.history)
        return 0;
    return static_cast<int64_t>(
        jiggleHistoryFrames(params, *state.history, state.scalp->points(), state.frame, state.fps)
            .size());
}

void jiggleGpuInputs(const ParamSet& params, const JiggleState& state,
                     const std::vector<uint8_t>& triangleMask, JiggleLag& out) {
    // Clearing first leaves the result empty on the early return. The step has to be above 0
    // because unitResponse divides by it.
    out = JiggleLag{};
    if (!state.scalp || !state.history || !(state.history->step > 0.0))
        return;
    const ScalpMesh& scalp = *state.scalp;
    const std::vector<Vec3f>& points = scalp.points();
    const HistoryList list =
        jiggleHistoryFrames(params, *state.history, points, state.frame, state.fps);
    out.frameCount = static_cast<int64_t>(list.size());
    const std::vector<double> weights =
        springResponseWeights(static_cast<int>(list.size()), state.history->step,
                              params.getNumber("frequency", 0.0), params.getNumber("damping", 0.0));

    const std::vector<ScalpMesh::Triangle>& triangles = scalp.triangles();
    std::vector<uint32_t> selected;
    std::vector<uint8_t> marked(points.size(), 0);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        // A mask shorter than the triangle list leaves out the triangles past its end.
        if (!triangleMask.empty() && (i >= triangleMask.size() || triangleMask[i] == 0))
            continue;
        selected.push_back(static_cast<uint32_t>(i));
        for (const int32_t v : triangles[i])
            marked[static_cast<std::size_t>(v)] = 1;
    }
    // The array covers every vertex so that it can be indexed by vertex number; vertices of no
    // selected triangle keep zero.
    out.vertexLags.assign(points.size(), Vec3f{});
    parallelFor(
        0, points.size(),
        [&](std::size_t v) {
            if (marked[v])
                out.vertexLags[v] = vertexLag(list, points, weights, static_cast<int32_t>(v));
        },
        1024);
    out.triangleLags.assign(triangles.size(), Matrix3d{});
    out.triangleLagValid.assign(triangles.size(), 0);
    parallelFor(
        0, selected.size(),
        [&](std::size_t k) {
            const uint32_t t = selected[k];
            // Each selected triangle appears once, so the threads write to different matrices and
            // flags.
            out.triangleLagValid[t] =
                triangleLag(list, points, weights, triangles[t], out.triangleLags[t]) ? 1 : 0;
        },
        256);
}

} // namespace velloran
