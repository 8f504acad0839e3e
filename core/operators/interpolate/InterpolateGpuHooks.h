#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velloran {

struct Binding;
struct Guide;
struct GuideSet;
class MeshDistanceField;
class Operator;
class ParamSet;
class PartLines;
class RestPoseCollision;
class ScalpMesh;
class StrandSet;

// Strands per block of binding rows the GPU preview asks for.
std::size_t interpolateGpuRowBlock();

// The usable guides resampled for a GPU run: rowLength samples per guide without padding, each
// as its offset from the guide's first sample, and per guide its rest-pose root, scalp normal
// (zero off the scalp) and length.
struct InterpolateGuideRows {
    std::size_t rowLength = 0;
    std::vector<Vec3f> samples;
    std::vector<Vec3f> roots;
    std::vector<Vec3f> normals;
    std::vector<float> lengths;
};

// Fills the rows for the guides, resampled as the node's smoothGuides asks; the scalp counts
// only with triangles. Guides need two points or more.
void prepareGpuGuideRows(const ParamSet& params, std::span<const Guide* const> guides,
                         const ScalpMesh* scalp, std::size_t rowLength, InterpolateGuideRows& rows);

// What the last CPU evaluation of an Interpolate node decided, copied out for a GPU run.
struct InterpolateState {
    std::shared_ptr<const Binding> binding;
    uint64_t bindingKey = 0;
    uint64_t strandCount = 0;
    // The guide roots the binding was made with.
    std::vector<Vec3f> guideRoots;
    std::shared_ptr<const GuideSet> guides;
    std::shared_ptr<const StrandSet> inputStrands;
    // Some guide value is blended into a strand or point channel.
    bool blendsGuideChannels = false;
};

// True, with the state filled, when `op` is an Interpolate whose last evaluation produced these
// very strands with a binding and guides; false otherwise, the state untouched.
bool exportInterpolateState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                            InterpolateState& state);

// Binds the state's strands to the moved guide roots (the binding kept for them, or one rebound
// from the state's, only near the guides that moved) and stores it with the roots in the state.
// False, the state untouched, unless `op` is an Interpolate, the state holds a binding of as
// many guides as there are roots (and locations), and the guides' regions stay the same.
bool rebindInterpolateState(Operator& op, const PartLines* parts, std::span<const Vec3f> guideRoots,
                            std::span<const StrandRoot> guideLocations, InterpolateState& state);

// Whether the node keeps strands clear of this scalp: take "shape", keepClearance on, and a
// scalp with triangles.
bool interpolateKeepsClearance(const ParamSet& params, const ScalpMesh* scalp);

// The clearance a GPU run needs: the march's six distances (margin, ease, longest unlifted step,
// depth, search radius, side limit), the distance field's band cells, and over a deformed scalp
// its rest-pose collision.
struct InterpolateClearance {
    float clearanceMargin = 0.0f;
    float clearanceEase = 0.0f;
    float clearanceMaxStep = 0.0f;
    float clearanceReach = 0.0f;
    float clearanceBand = 0.0f;
    float sideLimit = 0.0f;
    std::shared_ptr<const std::vector<uint32_t>> bandCells;
    std::shared_ptr<const RestPoseCollision> restPose;
};

// The clearance of the node over the scalp, or null with the reason: "it does not keep
// clearance", "its scalp has no size", "it keeps clearance over a deformed scalp its rest field
// cannot push from" or "its scalp is too big for the clearance field's grid".
std::shared_ptr<const InterpolateClearance>
interpolateGpuClearance(const ParamSet& params, const std::shared_ptr<const ScalpMesh>& scalp,
                        std::string& reason);

} // namespace velloran
