#pragma once

#include "mesh/ScalpMesh.h"
#include "strands/ScalpHistory.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ParamSet;

// A 3 by 3 matrix of doubles, row-major.
using Matrix3d = std::array<double, 9>;

// The earlier scalp positions a Jiggle node reads: entry k stands for the scalp k + 1 frames
// before now. The arrays belong to the history (or are the current positions) and outlive the
// list.
using HistoryList = std::vector<const std::vector<Vec3f>*>;

// What one Jiggle evaluation was computed from, kept for the GPU preview.
struct JiggleState {
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const ScalpHistory> history;
    double frame = 0.0;
    double fps = 24.0;
};

// The lags of a scalp as the GPU preview takes them.
struct JiggleLag {
    int64_t frameCount = 0;
    std::vector<Vec3f> vertexLags;
    std::vector<Matrix3d> triangleLags;
    std::vector<uint8_t> triangleLagValid;
};

// The frames the node's "history", "loop", "loopStart" and "loopEnd" ask for, from now back,
// up to the first one the history lacks or whose vertex count is not the current one. A frame
// before a loop's start is read at the same phase of the loop: a regular frame, the current
// positions, or the extra frame within 1e-4 s of its time.
HistoryList jiggleHistoryFrames(const ParamSet& params, const ScalpHistory& history,
                                const std::vector<Vec3f>& current, double frame, double fps);

// count + 1 weights: weight i is the lag of a damped spring (frequency in Hz, damping ratio)
// dragged by an anchor, per unit of the anchor's offset i frames back (step seconds apart)
// from now. Weight 0 is 0. A constant anchor velocity gives no lag.
std::vector<double> springResponseWeights(int count, double step, double frequency, double damping);

// The weighted sum of one vertex's earlier offsets from its current position.
Vec3f vertexLag(const HistoryList& history, const std::vector<Vec3f>& current,
                const std::vector<double>& weights, int32_t vertex);

// The orthonormal frame of a triangle: columns unit first edge t, n x t, unit normal n. False
// for a degenerate triangle.
bool triangleFrame(const Vec3f& a, const Vec3f& b, const Vec3f& c, Matrix3d& out);

// The weighted sum of the triangle's earlier orientations relative to now, minus the
// identity; false when no earlier frame moved it (or it is degenerate now).
bool triangleLag(const HistoryList& history, const std::vector<Vec3f>& current,
                 const std::vector<double>& weights, const ScalpMesh::Triangle& triangle,
                 Matrix3d& out);

// How many earlier frames a Jiggle node of these parameters reads for the remembered state; 0
// without a scalp or a history.
int64_t jiggleHistoryFrameCount(const ParamSet& params, const JiggleState& state);

// The lags of the triangles the mask selects (an empty mask: all) and of their vertices.
void jiggleGpuInputs(const ParamSet& params, const JiggleState& state,
                     const std::vector<uint8_t>& triangleMask, JiggleLag& out);

} // namespace velloran
