#pragma once

#include "app/lookdev/Surface.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran::app {

// Floats per surface vertex: position 3, normal 3, tangent 4 (unit xyz and the bitangent's
// sign), uv 2 and extra 2 (baked occlusion, 1 = open, and curvature); 56 bytes.
inline constexpr std::size_t surfaceVertexFloats = 14;

// The vertices and triangles the surface shaders draw.
struct SurfaceMesh {
    std::vector<float> vertices;   // surfaceVertexFloats per vertex
    std::vector<uint32_t> indices; // three per triangle
};

// One unit normal per point: the sum of the unnormalised cross products of its triangles (so
// larger triangles weigh more), normalised; (0, 0, 0) where that sum is zero.
std::vector<Vec3f> vertexNormals(const ScalpMesh& mesh);

// The surface's mesh with its corners welded by (point, normal, uv) in order of first use:
// the surface's corner normals when there is one per corner (else the smoothed normals), the
// mesh's corner UVs when there is one per corner (else (0, 0)). Tangents come from the UVs
// (a fallback axis without them), occlusion from the surface's per-point values (1 past
// them), curvature from the smoothed normals along the edges. Empty without a mesh.
SurfaceMesh buildSurfaceMesh(const Surface& surface);

// Per point of the mesh, the share of `rays` cosine-weighted rays from just above it that no
// occluder (null ones skipped) hits nearer than maxDistance. All ones with no rays or no
// occluders. Points run in parallel, with the same bits at any thread count.
std::vector<float> vertexOcclusion(const ScalpMesh& mesh,
                                   const std::vector<std::shared_ptr<const ScalpMesh>>& occluders,
                                   int rays, float maxDistance);

// A generated eye: a unit sphere with a cornea bulge of radius 0.65 meeting it on the limbus
// ring, scaled by radius about centre, its cornea looking along forward, with `latitudes` + 2
// rings of `longitudes` + 1 vertices (the seam repeated for the UVs). Throws
// std::invalid_argument when either count is below 1.
Surface sphereSurface(const Vec3f& centre, const Vec3f& forward, const Vec3f& up, float radius,
                      const SurfaceMaterial& material, int latitudes, int longitudes);

} // namespace velloran::app
