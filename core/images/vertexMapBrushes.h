#pragma once

#include "images/BrushFalloff.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;

// The vertex adjacency with coincident points merged: vertex i's neighbours are the weld ids
// neighbors[offsets[i] .. offsets[i + 1]), ascending; welded points share one list.
struct VertexNeighbors {
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> neighbors;
};

// One vertex reached by a dab and its weight.
struct VertexWeight {
    uint64_t vertex = 0;
    float weight = 0.0f;
};

VertexNeighbors vertexNeighbors(const ScalpMesh& scalp);

// The vertices within `radius` of `centre` on the triangles the surface connects to the
// closest point, ascending, with their falloff (or clamped callback) weights; exact zeros left
// out. Nothing for a radius not above 0, a non-finite dab or a centre farther than the radius.
std::vector<VertexWeight> brushVertexWeights(const ScalpMesh& scalp, const Vec3f& centre,
                                             float radius, const BrushWeightCallback& callback);

// Moves the weighted vertices' masked channels toward the mean of themselves and their
// neighbours by |strength| x weight (capped at 1), all from the values before the call. Returns
// the changed vertex count. Throws std::invalid_argument for a bad channel count or
// "smoothVertexMap: one value per scalp vertex and channel, with the scalp's neighbors",
// changing nothing.
int64_t smoothVertexMap(std::vector<float>& values, int32_t channels, int32_t mask,
                        const ScalpMesh& scalp, const VertexNeighbors& neighbors,
                        const std::vector<VertexWeight>& weights, float strength);
int64_t smoothVertexMap(std::vector<float>& values, int32_t channels, int32_t mask,
                        const ScalpMesh& scalp, const VertexNeighbors& neighbors,
                        const Vec3f& centre, float radius, float strength,
                        const BrushWeightCallback& callback);
int64_t smoothVertexMap(std::vector<float>& values, const ScalpMesh& scalp,
                        const VertexNeighbors& neighbors, const Vec3f& centre, float radius,
                        float strength, const BrushWeightCallback& callback);

// Moves the weighted vertices' masked channels toward the target by strength x weight (capped
// at 1; not above 0 changes nothing), clamped to [0, 1]. Returns the changed vertex count.
// Throws std::invalid_argument for a bad channel count or "stampVertexMap: one value per scalp
// vertex and channel", changing nothing.
int64_t stampVertexMap(std::vector<float>& values, int32_t channels, int32_t mask,
                       const ScalpMesh& scalp, const std::vector<VertexWeight>& weights,
                       float strength, const std::array<float, 4>& target);
int64_t stampVertexMap(std::vector<float>& values, int32_t channels, int32_t mask,
                       const ScalpMesh& scalp, const Vec3f& centre, float radius, float strength,
                       const std::array<float, 4>& target, const BrushWeightCallback& callback);
int64_t stampVertexMap(std::vector<float>& values, const ScalpMesh& scalp, const Vec3f& centre,
                       float radius, float strength, float value,
                       const BrushWeightCallback& callback);

} // namespace velloran
