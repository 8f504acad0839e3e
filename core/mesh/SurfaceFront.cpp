#include "mesh/SurfaceFront.h"

#include "mesh/SurfaceGraph.h"
#include "mesh/detail/infinity.h"
#include "mesh/triangleQueries.h"
#include "strands/MinimalRotation.h"
#include "strands/StrandFrames.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>

namespace velloran {

namespace {

// A record of the current run with its run-only state beside it, so that the propagation
// reads one entry per vertex.
struct WorkRecord {
    FrontRecord record;
    int32_t anchorAt = -1; // the anchor created at the record's vertex, -1 for none
    uint8_t settled = 0;   // 1 once taken from the heap
};

// Per-thread scratch of front computations: per-vertex slots invalidated by bumping a stamp,
// so a front costs only the vertices it touches. A vertex's stamp and slot sit together.
struct FrontWorkspace {
    struct VertexSlot {
        uint32_t stamp = 0;
        uint32_t slot = 0;
    };
    std::vector<VertexSlot> vertices;
    uint32_t currentStamp = 0;
    std::vector<WorkRecord> records;
    std::vector<FrontAnchor> anchors;
    std::vector<uint64_t> heap;
    std::vector<uint32_t> triangleStamp; // run that last tested the triangle for the detour list

    void start(std::size_t vertexCount, std::size_t triangleCount) {
        if (vertices.size() < vertexCount)
            vertices.resize(vertexCount);
        if (triangleStamp.size() < triangleCount)
            triangleStamp.resize(triangleCount, 0);
        if (++currentStamp == 0) {
            for (VertexSlot& v : vertices)
                v.stamp = 0;
            std::fill(triangleStamp.begin(), triangleStamp.end(), 0);
            currentStamp = 1;
        }
        records.clear();
        anchors.clear();
        heap.clear();
    }

    // The record of v in this run, or null.
    const WorkRecord* find(uint32_t v) const {
        return vertices[v].stamp == currentStamp ? &records[vertices[v].slot] : nullptr;
    }

    // The record index of v, appending a fresh one on its first touch.
    uint32_t touch(uint32_t v) {
        VertexSlot& entry = vertices[v];
        if (entry.stamp != currentStamp) {
            entry.stamp = currentStamp;
            entry.slot = static_cast<uint32_t>(records.size());
            records.push_back({{v, detail::kInfinity, 0.0f, 0}});
        }
        return entry.slot;
    }

    // Keys order by distance, then by vertex: distances are never negative, so their bit
    // patterns sort like the numbers.
    void push(float distance, uint32_t v) {
        heap.push_back((static_cast<uint64_t>(std::bit_cast<uint32_t>(distance)) << 32) | v);
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
    }
    uint32_t pop() {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        const uint64_t key = heap.back();
        heap.pop_back();
        return static_cast<uint32_t>(key);
    }
};

thread_local FrontWorkspace tWorkspace;

void fillVertexTable(SurfaceFront& front) {
    std::size_t length = 16;
    while (length < 2 * front.records.size())
        length *= 2;
    front.vertexTable.assign(length, 0);
    const uint32_t mask = static_cast<uint32_t>(length) - 1;
    for (std::size_t i = 0; i < front.records.size(); ++i) {
        uint32_t slot = hashFrontVertex(front.records[i].vertex) & mask;
        while (front.vertexTable[slot] != 0)
            slot = (slot + 1) & mask;
        front.vertexTable[slot] = static_cast<uint32_t>(i + 1);
    }
}

} // namespace

float pointTriangleDistanceSquared(const Vec3f& p, const Vec3f& a, const Vec3f& b, const Vec3f& c) {
    // The region test, with a parameter of zero denominator taken as 0 and a degenerate
    // triangle measured at its nearest corner, so collapsed triangles never give NaN.
    const auto ratio = [](float num, float den) { return den == 0.0f ? 0.0f : num / den; };
    const Vec3f ab = b - a, ac = c - a, ap = p - a;
    const float d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return lengthSquared(ap);
    const Vec3f bp = p - b;
    const float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return lengthSquared(bp);
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return lengthSquared(p - blendCorners(a, b, c, ratio(d1, d1 - d3), 0.0f));
    const Vec3f cp = p - c;
    const float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return lengthSquared(cp);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return lengthSquared(p - blendCorners(a, b, c, 0.0f, ratio(d2, d2 - d6)));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
        const float w = ratio(d4 - d3, (d4 - d3) + (d5 - d6));
        return lengthSquared(p - blendCorners(a, b, c, 1.0f - w, w));
    }
    const float denominator = va + vb + vc;
    if (denominator == 0.0f)
        return std::min({lengthSquared(ap), lengthSquared(bp), lengthSquared(cp)});
    const float k = 1.0f / denominator;
    return lengthSquared(p - blendCorners(a, b, c, vb * k, vc * k));
}

std::shared_ptr<const SurfaceFront> SurfaceGraph::computeFront(const StrandRoot& seed,
                                                               float radius) const {
    auto front = std::make_shared<SurfaceFront>();
    front->location = seed;
    front->position = positionAt(seed);
    front->normal = normalAt(seed);
    front->radius = radius;
    const float slack = 2.0f * typicalEdge_;

    FrontWorkspace& ws = tWorkspace;
    ws.start(vertexCount(), triangleCount());
    ws.anchors.push_back(
        {front->position, front->normal, anyPerpendicular(front->normal), 0.0f, 0.0f});

    const std::size_t tri = static_cast<std::size_t>(seed.face);
    for (int i = 0; i < 3; ++i) {
        const uint32_t v = corners_[3 * tri + static_cast<std::size_t>(i)];
        FrontRecord& r = ws.records[ws.touch(v)].record;
        const float E = length(vertices_[v] - front->position);
        if (r.distance > E) {
            r.distance = E;
            r.pathLength = E;
            ws.push(E, v);
        }
    }

    while (!ws.heap.empty()) {
        const uint32_t v = ws.pop();
        const uint32_t ri = ws.vertices[v].slot;
        if (ws.records[ri].settled)
            continue;
        ws.records[ri].settled = 1;
        const FrontRecord r = ws.records[ri].record;
        if (!(r.distance <= longestEdgeAt_[v] + radius))
            continue;
        // A copy: anchors may be appended (and moved) while the neighbours are scanned.
        const FrontAnchor A = ws.anchors[r.anchor];
        for (uint32_t k = neighborStart_[v]; k < neighborStart_[v + 1]; ++k) {
            const uint32_t n = neighbors_[k];
            const uint32_t ni = ws.touch(n);
            if (ws.records[ni].settled)
                continue;
            const Vec3f d = vertices_[n] - A.position;
            const float L = length(d);
            const float path = edgeLengths_[k] + r.pathLength;
            float candidate;
            uint32_t anchor;
            if (chordFollowsSurface(d, L, A.normal, vertexNormals_[n]) &&
                L * 1.3f + slack >= path - A.pathLength) {
                candidate = A.distance + L;
                anchor = r.anchor;
            } else {
                candidate = r.distance + edgeLengths_[k];
                int32_t& anchorAt = ws.records[ri].anchorAt;
                if (anchorAt < 0) {
                    const Vec3f& normal = vertexNormals_[v];
                    anchorAt = static_cast<int32_t>(ws.anchors.size());
                    ws.anchors.push_back({vertices_[v], normal,
                                          MinimalRotation(A.normal, normal).apply(A.tangent),
                                          r.distance, r.pathLength});
                }
                anchor = static_cast<uint32_t>(anchorAt);
            }
            FrontRecord& target = ws.records[ni].record;
            if (target.distance > candidate) {
                target.distance = candidate;
                target.pathLength = path;
                target.anchor = anchor;
                ws.push(candidate, n);
            }
        }
    }

    // Triangles near the seed with a corner the seed's straight distance does not reach. Each is
    // tested once; a vertex farther than R plus its longest edge has none of its triangles
    // within R (they lie in the ball of that edge), so it is passed over, and a triangle with
    // every corner well inside R needs no closest-point test.
    const float R2 = radius * radius;
    const float inside = R2 * (1.0f - 1e-4f);
    const float reachSlack = 1.0f + 1e-5f;
    const Vec3f& p = front->position;
    forEachVertexNear(p, radius + longestEdge_, [&](uint32_t u) {
        if (length(vertices_[u] - p) > (radius + longestEdgeAt_[u]) * reachSlack)
            return;
        if (const WorkRecord* w = ws.find(u))
            if (w->record.anchor == 0 && std::isfinite(w->record.distance))
                return;
        for (uint32_t i = triangleStart_[u]; i < triangleStart_[u + 1]; ++i) {
            const uint32_t t = vertexTriangles_[i];
            if (ws.triangleStamp[t] == ws.currentStamp)
                continue;
            ws.triangleStamp[t] = ws.currentStamp;
            const Vec3f& a = vertices_[corners_[3 * t]];
            const Vec3f& b = vertices_[corners_[3 * t + 1]];
            const Vec3f& c = vertices_[corners_[3 * t + 2]];
            const bool within = (lengthSquared(a - p) <= inside && lengthSquared(b - p) <= inside &&
                                 lengthSquared(c - p) <= inside) ||
                                pointTriangleDistanceSquared(p, a, b, c) <= R2;
            if (within)
                front->detourTriangles.push_back(t);
        }
    });
    std::sort(front->detourTriangles.begin(), front->detourTriangles.end());

    front->records.reserve(ws.records.size());
    for (const WorkRecord& w : ws.records)
        front->records.push_back(w.record);
    front->anchors = ws.anchors;
    fillVertexTable(*front);
    return front;
}

} // namespace velloran
