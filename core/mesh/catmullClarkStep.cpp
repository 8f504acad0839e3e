/*
 * Computes the points of one Catmull-Clark subdivision step from a ready-made topology. One
 * template serves positions and UVs, relying on small overloads for adding and scaling. Its result
 * holds the moved vertices first, then one point per edge, then one per face.
 */
#include "mesh/catmullClarkStep.h"

#include "strands/parallelFor.h"

#include <cassert>
#include <cstddef>

namespace velloran {

namespace {

constexpr std::size_t kCatmullClarkGrain = 1024;

using Uv = std::array<float, 2>;

void addTo(Vec3f& a, const Vec3f& b) { a += b; }
Vec3f scaled(const Vec3f& a, float s) { return a * s; }
// The Uv overloads must stand before the templates: argument-dependent lookup on std::array
// searches std and would not find them later.
void addTo(Uv& a, const Uv& b) {
    a[0] += b[0];
    a[1] += b[1];
}
Uv scaled(const Uv& a, float s) { return {a[0] * s, a[1] * s}; }

// Takes a by value, so calls can nest without changing the source points.
template <class T>
T sum(T a, const T& b) {
    addTo(a, b);
    return a;
}

// Three passes, each complete before the next reads it: faces, edges, vertices.
template <class T>
std::vector<T> step(const LevelTopology& topo, std::span<const T> P) {
    assert(P.size() == static_cast<std::size_t>(topo.vertexCount));
    const std::size_t V = static_cast<std::size_t>(topo.vertexCount);
    const std::size_t E = static_cast<std::size_t>(topo.edgeCount);
    const std::size_t F = topo.polygons.faceCount();
    std::vector<T> R(V + E + F);
    // Points into the tail of R, so R must not be resized while the passes run.
    T* facePoints = R.data() + V + E;
    const PolygonMesh& mesh = topo.polygons;

    parallelFor(
        0, F,
        [&](std::size_t f) {
            const int32_t begin = mesh.offsets[f], end = mesh.offsets[f + 1];
            T s{};
            for (int32_t k = begin; k < end; ++k)
                addTo(s, P[mesh.indices[k]]);
            facePoints[f] = scaled(s, 1.0f / static_cast<float>(end - begin));
        },
        kCatmullClarkGrain);

    parallelFor(
        0, E,
        [&](std::size_t e) {
            const T& a = P[topo.edgeVertices[2 * e]];
            const T& b = P[topo.edgeVertices[2 * e + 1]];
            const int32_t f0 = topo.edgeFaces[2 * e], f1 = topo.edgeFaces[2 * e + 1];
            // A negative second face marks a boundary edge, which gets its plain midpoint.
            // Otherwise ends 0 and 4 with face points 1 and 7 give 12 / 4 = 3.
            R[V + e] = f1 >= 0 ? scaled(sum(sum(sum(a, b), facePoints[f0]), facePoints[f1]), 0.25f)
                               : scaled(sum(a, b), 0.5f);
        },
        kCatmullClarkGrain);

    parallelFor(
        0, V,
        [&](std::size_t v) {
            const int32_t n = topo.vertexEdgeOffsets[v + 1] - topo.vertexEdgeOffsets[v];
            switch (topo.vertexKind[v]) {
            case VertexKind::Smooth:
                // A vertex without edges falls through to the copy below, which avoids dividing by
                // zero.
                if (n >= 1) {
                    T neighbours{}, faces{};
                    for (int32_t i = topo.vertexEdgeOffsets[v]; i < topo.vertexEdgeOffsets[v + 1];
                         ++i)
                        addTo(neighbours, P[topo.vertexNeighbours[i]]);
                    const int32_t m = topo.vertexFaceOffsets[v + 1] - topo.vertexFaceOffsets[v];
                    for (int32_t i = topo.vertexFaceOffsets[v]; i < topo.vertexFaceOffsets[v + 1];
                         ++i)
                        addTo(faces, facePoints[topo.vertexFaces[i]]);
                    const float invN = 1.0f / static_cast<float>(n);
                    // The usual rule (F + 2E + (n - 3)P) / n, with the edge midpoints E rewritten
                    // through the neighbours' mean. Weights add up to 1: with n = 4, both means 1
                    // and the point at 4, the result is (1 + 1 + 8) / 4 = 2.5.
                    R[v] = scaled(sum(sum(scaled(neighbours, invN),
                                          scaled(faces, 1.0f / static_cast<float>(m))),
                                      scaled(P[v], static_cast<float>(n - 2))),
                                  invN);
                    return;
                }
                break;
            case VertexKind::Boundary:
                // Weights 1/8, 6/8, 1/8 use only the two boundary neighbours, so the border curve
                // does not depend on interior points. Neighbours at 0 and a point at 4 give 3.
                R[v] = scaled(sum(sum(P[topo.boundaryNeighbours[2 * v]],
                                      P[topo.boundaryNeighbours[2 * v + 1]]),
                                  scaled(P[v], 6.0f)),
                              0.125f);
                return;
            case VertexKind::Corner:
                break;
            }
            // Corners, and smooth vertices without edges, keep their place.
            R[v] = P[v];
        },
        kCatmullClarkGrain);
    return R;
}

} // namespace

std::vector<Vec3f> catmullClarkStep(const LevelTopology& topology, std::span<const Vec3f> points) {
    return step(topology, points);
}

std::vector<std::array<float, 2>> catmullClarkStep(const LevelTopology& topology,
                                                   std::span<const std::array<float, 2>> uvs) {
    return step(topology, uvs);
}

} // namespace velloran
