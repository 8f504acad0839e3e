/*
 * Finds the mesh edges worth drawing over a photo and projects them into it. One pass over the
 * triangles notes which face the eye and collects, for each edge, the triangles that share it.
 * After all points are projected, the edges are chosen by the facing and polygon numbers of their
 * triangles. A final sort fixes the order of the result.
 */
#include "reference/meshOverlayLines.h"

#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace velloran {

namespace {

// Indices of the triangles on one edge; second stays -1 on an open border.
struct EdgeTriangles {
    int32_t first = -1;
    int32_t second = -1;
};

// Polygon number of each triangle; triangles past the polygon list are polygons of their own.
std::vector<int32_t> trianglePolygons(const ScalpMesh& scalp) {
    const std::size_t count = scalp.triangles().size();
    std::vector<int32_t> polygon(count);
    std::size_t t = 0;
    int32_t next = 0;
    // Each entry is the number of consecutive triangles in one polygon. Entries 2 and 1 over four
    // triangles give 0, 0, 1, 2, the last from the loop below. The check on count guards against a
    // list that claims more triangles than there are.
    for (int32_t n : scalp.polygons()) {
        for (int32_t k = 0; k < n && t < count; ++k)
            polygon[t++] = next;
        ++next;
    }
    for (; t < count; ++t)
        polygon[t] = next++;
    return polygon;
}

} // namespace

std::vector<OverlaySegment> meshOverlayLines(const ScalpMesh& scalp, const ReferenceCamera& camera,
                                             bool silhouetteOnly) {
    const auto& triangles = scalp.triangles();
    const auto& points = scalp.points();
    if (triangles.empty())
        return {};
    const std::vector<int32_t> polygon = trianglePolygons(scalp);
    const Vec3f eye = camera.eye();
    std::vector<uint8_t> facing(triangles.size());
    std::unordered_map<uint64_t, EdgeTriangles> edges;
    edges.reserve(2 * triangles.size());
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const auto& tri = triangles[t];
        const Vec3f& p0 = points[static_cast<std::size_t>(tri[0])];
        const Vec3f& p1 = points[static_cast<std::size_t>(tri[1])];
        const Vec3f& p2 = points[static_cast<std::size_t>(tri[2])];
        const Vec3f n = cross(p1 - p0, p2 - p0);
        const Vec3f c = (p0 + p1 + p2) / 3.0f;
        // Only the sign matters, so the normal is not normalised. A triangle seen exactly edge-on
        // or without area counts as not facing.
        facing[t] = dot(eye - c, n) > 0.0f ? 1 : 0;
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = static_cast<uint32_t>(tri[static_cast<std::size_t>(k)]);
            const uint32_t b = static_cast<uint32_t>(tri[static_cast<std::size_t>((k + 1) % 3)]);
            // The smaller index goes into the high half, so both neighbours find the same entry
            // although they may run along the edge in opposite directions: 7 to 3 and 3 to 7 share
            // one key.
            const uint64_t key = (static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
            EdgeTriangles& e = edges[key];
            if (e.first < 0)
                e.first = static_cast<int32_t>(t);
            else if (e.second < 0)
                e.second = static_cast<int32_t>(t);
        }
    }

    std::vector<float> px(points.size()), py(points.size());
    std::vector<uint8_t> projected(points.size());
    // Each vertex is projected once here, rather than again for every edge that uses it.
    for (std::size_t v = 0; v < points.size(); ++v)
        projected[v] = camera.project(points[v], px[v], py[v]) ? 1 : 0;

    std::vector<OverlaySegment> segments;
    for (const auto& [key, e] : edges) {
        const bool a = facing[static_cast<std::size_t>(e.first)] != 0;
        // A missing second triangle counts as not facing, which makes the open border of a facing
        // triangle part of the silhouette.
        const bool b = e.second >= 0 && facing[static_cast<std::size_t>(e.second)] != 0;
        bool drawn = false;
        if (silhouetteOnly)
            drawn = a != b;
        else
            drawn = (a || b) && !(e.second >= 0 && polygon[static_cast<std::size_t>(e.first)] ==
                                                       polygon[static_cast<std::size_t>(e.second)]);
        // Unpacks the key, so a segment starts at the vertex with the smaller index.
        const std::size_t v0 = static_cast<std::size_t>(key >> 32);
        const std::size_t v1 = static_cast<std::size_t>(key & 0xffffffffu);
        if (drawn && projected[v0] && projected[v1])
            segments.push_back({px[v0], py[v0], px[v1], py[v1]});
    }
    // The map's iteration order is unspecified; sorting on all four coordinates makes equal input
    // give equal output.
    std::sort(segments.begin(), segments.end(),
              [](const OverlaySegment& l, const OverlaySegment& r) {
                  if (l.x0 != r.x0)
                      return l.x0 < r.x0;
                  if (l.y0 != r.y0)
                      return l.y0 < r.y0;
                  if (l.x1 != r.x1)
                      return l.x1 < r.x1;
                  return l.y1 < r.y1;
              });
    return segments;
}

} // namespace velloran
