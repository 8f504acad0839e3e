#pragma once

#include "guides/FlowSet.h"
#include "guides/detail/PinCandidateGrid.h"
#include "guides/detail/SinkReachGrid.h"
#include "mesh/PointIndex.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velloran {

class ScalpMesh;

// A FlowSet resolved on one scalp: pins and sinks at their scalp positions with world
// directions, and the direction cached at every scalp vertex. Immutable; every query is const
// and may run on any number of threads at once. Directions are unit vectors in the tangent
// plane of the given normal, or zero where nothing reaches.
class FlowField {
public:
    // Pins off the scalp or without a direction, and sinks off the scalp or without a positive
    // radius, are left out. Never throws for bad data.
    FlowField(const FlowSet& flow, const ScalpMesh& scalp);

    // The direction at a location of this scalp (or one with the same vertices); `normal` is
    // the scalp's normal there, of any length. Blends the vertex cache and falls back to
    // sample() where the corners disagree, the location is off the scalp (sampled at the
    // origin) or the scalp has another vertex count.
    Vec3f directionAt(const ScalpMesh& scalp, const StrandRoot& location,
                      const Vec3f& normal) const;
    // The direction at any point: the pins' blended with the sinks' by their weights; within
    // the full reach of the sinks the pins have no say.
    Vec3f sample(const Vec3f& position, const Vec3f& normal) const;
    // sample at each of `count` points into out, the same bits: staged over the points, so
    // that one point's chain of roots and divisions overlaps the next's.
    void sample(const Vec3f* positions, const Vec3f* normals, std::size_t count, Vec3f* out) const;
    // The six nearest pins' directions across the normal, weighted by squared distance.
    Vec3f pinDirection(const Vec3f& position, const Vec3f& normal) const;
    // One sink's direction at the point and its weight (1 up to 35% of its radius, falling
    // smoothly to 0 at the radius; 0 at the centre).
    Vec3f sinkInfluence(std::size_t sink, const Vec3f& position, const Vec3f& normal,
                        float& weight) const;
    bool empty() const { return pinPositions_.empty() && sinkPositions_.empty(); }

    // Content key of the flow set and the scalp's surface.
    uint64_t key() const { return key_; }
    // Usable pins and sinks, in set order (indices do not match the set's).
    const std::vector<Vec3f>& pinPositions() const { return pinPositions_; }
    const std::vector<Vec3f>& pinDirections() const { return pinDirections_; }
    const std::vector<int32_t>& pinLines() const { return pinLines_; }
    const std::vector<int32_t>& pinSeqs() const { return pinSeqs_; }
    const std::vector<Vec3f>& sinkPositions() const { return sinkPositions_; }
    const std::vector<Vec3f>& sinkNormals() const { return sinkNormals_; }
    const std::vector<float>& sinkAngles() const { return sinkAngles_; } // radians
    const std::vector<float>& sinkRadii() const { return sinkRadii_; }
    const PointIndex& pinIndex() const { return pinIndex_; }
    // One per scalp vertex; empty for an empty field.
    const std::vector<Vec3f>& vertexDirections() const { return vertexDirections_; }

private:
    struct NearestPins;
    // The nearest pins from the grid, or the tree where it does not answer; requires a pin.
    // `cell` is lattice_.cellOf(position). Written in place: returned, the copy's loads waited
    // on the lists' narrower stores, 4% of the staged sampling.
    void nearestPins(int64_t cell, const Vec3f& position, NearestPins& near) const;
    // The nearest pins' directions across the unit normal, weighted by squared distance.
    Vec3f weighPins(const NearestPins& nearest, const Vec3f& unitNormal) const;
    // weighPins for four points, one a lane.
    void weighPinsOfFour(const NearestPins* nearest, const Vec3f* unitNormals, Vec3f* out) const;
    // pinDirection across a unit normal, `cell` as for nearestPins.
    Vec3f pinDirectionAcross(int64_t cell, const Vec3f& position, const Vec3f& unitNormal) const;
    // The sinks that may act on a point of the cell (as for nearestPins) across the unit
    // normal: the grid's list, or every sink where it cannot tell.
    std::span<const uint32_t> sinksNear(int64_t cell, const Vec3f& unitNormal) const;
    // sample's blend of those of `sinks` that act with the pins' direction `base` across the
    // unit normal.
    Vec3f blendSinks(std::span<const uint32_t> sinks, const Vec3f& position,
                     const Vec3f& unitNormal, const Vec3f& base) const;
    // sinkInfluence for the offset r across the unit normal m, of length d within the sink's
    // reach.
    Vec3f sinkTurn(std::size_t sink, const Vec3f& r, float d, const Vec3f& m, float& weight) const;

    std::vector<Vec3f> pinPositions_;
    std::vector<Vec3f> pinDirections_;
    std::vector<int32_t> pinLines_;
    std::vector<int32_t> pinSeqs_;
    std::vector<Vec3f> sinkPositions_;
    std::vector<Vec3f> sinkNormals_;
    std::vector<float> sinkAngles_;
    std::vector<float> sinkRadii_;
    // cos and sin of the angles, worked out in double once.
    std::vector<float> sinkCos_;
    std::vector<float> sinkSin_;
    // The least squared offsets whose lengths reach the radius and 1e-6 of it.
    std::vector<float> sinkReaches_;
    std::vector<float> sinkCentres_;
    // 0, 1, ..., for points the grid cannot tell about.
    std::vector<uint32_t> everySink_;
    PointIndex pinIndex_;
    // Answers most nearest-pin queries on the scalp; the rest walk pinIndex_.
    detail::PinCandidateGrid pinGrid_;
    // Leaves out of most points on the scalp the sinks that cannot act on them.
    detail::SinkReachGrid sinkGrid_;
    // The cells of both grids, so that a point's cell is looked up once.
    detail::CellLattice lattice_;
    std::vector<Vec3f> vertexDirections_;
    uint64_t key_ = 0;
};

} // namespace velloran
