#pragma once

#include "strands/FeatherLayer.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

// One indexed polygon mesh of tube layers: side quads, tip caps, UVs indexed apart from
// vertices, and per-vertex and per-face ids.
struct StrandMeshBuffers {
    std::vector<Vec3f> positions;
    std::vector<int32_t> faceCounts;
    std::vector<int32_t> faceIndices;
    std::vector<float> uvU;
    std::vector<float> uvV;
    std::vector<int32_t> uvIndices;
    // Per vertex its tube's id, and its layer's groupId, as floats.
    std::vector<float> vertexIds;
    std::vector<float> vertexLayerIds;
    std::vector<int32_t> faceIds;
    uint64_t tubeCount = 0;

    // The sum over faces of (corners - 2).
    uint64_t triangleCount() const;
};

// The cosines and sines of a polygon ring's angles i 2 pi / sides for i = 0 .. sides.
struct RingTable {
    std::vector<float> cos;
    std::vector<float> sin;
};

// The mesh of every non-null layer's tubes of two or more samples, in layer and tube order.
// Tube ids are offset per layer so that each layer's ids start in a fresh block of 2^22 above
// the previous layer's. Tubes whose offsets fall outside the samples are passed over.
StrandMeshBuffers strandMeshBuffers(const std::vector<std::shared_ptr<const FeatherLayer>>& layers);

// The ring table of a polygon of `sides` (>= 3) sides; empty for fewer.
RingTable ringTable(int32_t sides);

// The polygon edge the ray at `angle` (radians) from a ring's centre crosses, and the fraction
// along it; for sides below 3 (a ribbon) segment 0 and (1 - cos angle) / 2.
void ringSegment(float angle, int32_t sides, int32_t& segment, float& fraction);

// Ring vertex `index` of a sample: a ribbon (sides <= 2) alternates position +- radius binormal,
// in the vane plane; a polygon vertex is position + radius (cos t binormal + sin t normal),
// t = index 2 pi / sides.
Vec3f ringVertex(const RachisSample& sample, int32_t index, int32_t sides);
// ringVertex of a polygon with the cosine and sine from the table (index <= sides).
Vec3f ringVertexFromTable(const RachisSample& sample, int32_t index, int32_t sides,
                          const RingTable& table);

// The point on the tube's surface between samples a and b (t = 0 on a's ring, 1 on b's) where
// the ray at `angle` (0 along +binormal, pi / 2 along +normal) meets the ring polygon.
Vec3f tubeSurfacePoint(const RachisSample& a, const RachisSample& b, float t, float angle,
                       int32_t sides);

} // namespace velloran
