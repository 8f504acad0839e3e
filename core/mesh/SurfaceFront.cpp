#include "mesh/SurfaceFront.h"

#include "mesh/SurfaceGraph.h"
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

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Per-thread scratch of front computations: per-vertex slots invalidated by bumping a stamp,
// so a front costs only the vertices it touches.
struct FrontWorkspace {
    std::vector<uint32_t> slot;
    std::vector<uint32_t> stamp;
    uint32_t currentStamp = 0;
    std::vector<FrontRecord> records;
    std::vector<uint8_t> settled;
    std::vector<int32_t> anchorAt;
    std::vector<FrontAnchor> anchors;
    std::vector<uint64_t> heap;

    void start(std::size_t vertexCount) {
        if (slot.size() < vertexCount) {
            slot.resize(vertexCount, 0);
            stamp.resize(vertexCount, 0);
        }
        if (++currentStamp == 0) {
            std::fill(stamp.begin(), stamp.end(), 0);
            currentStamp = 1;
        }
        records.clear();
        settled.clear();
        anchorAt.clear();
        anchors.clear();
        heap.clear();
    }

    bool touched(uint32_t v) const { return stamp[v] == currentStamp; }

    // The record index of v, appending a fresh one on its first touch.
    uint32_t touch(uint32_t v) {
        if (stamp[v] != currentStamp) {
            stamp[v] = currentStamp;
            slot[v] = static_cast<uint32_t>(records.size());
            records.push_back({v, kInfinity, 0.0f, 0});
            settled.push_back(0);
            anchorAt.push_back(-1);
        }
        return slot[v];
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
    const TriangleWeights w = closestPointOnTriangle(p, a, b, c);
    return lengthSquared(p - blendCorners(a, b, c, w.u, w.v));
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
    ws.start(vertexCount());
    ws.anchors.push_back(
        {front->position, front->normal, anyPerpendicular(front->normal), 0.0f, 0.0f});

    const std::size_t tri = static_cast<std::size_t>(seed.face);
    for (int i = 0; i < 3; ++i) {
        const uint32_t v = corners_[3 * tri + static_cast<std::size_t>(i)];
        const uint32_t r = ws.touch(v);
        const float E = length(vertices_[v] - front->position);
        if (ws.records[r].distance > E) {
            ws.records[r].distance = E;
            ws.records[r].pathLength = E;
            ws.push(E, v);
        }
    }

    while (!ws.heap.empty()) {
        const uint32_t v = ws.pop();
        const uint32_t ri = ws.slot[v];
        if (ws.settled[ri])
            continue;
        ws.settled[ri] = 1;
        const FrontRecord r = ws.records[ri];
        if (!(r.distance <= longestEdgeAt_[v] + radius))
            continue;
        for (uint32_t k = neighborStart_[v]; k < neighborStart_[v + 1]; ++k) {
            const uint32_t n = neighbors_[k];
            const uint32_t ni = ws.touch(n);
            if (ws.settled[ni])
                continue;
            const FrontAnchor A = ws.anchors[r.anchor];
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
                if (ws.anchorAt[ri] < 0) {
                    const Vec3f& normal = vertexNormals_[v];
                    ws.anchorAt[ri] = static_cast<int32_t>(ws.anchors.size());
                    ws.anchors.push_back({vertices_[v], normal,
                                          MinimalRotation(A.normal, normal).apply(A.tangent),
                                          r.distance, r.pathLength});
                }
                anchor = static_cast<uint32_t>(ws.anchorAt[ri]);
            }
            FrontRecord& target = ws.records[ni];
            if (target.distance > candidate) {
                target.distance = candidate;
                target.pathLength = path;
                target.anchor = anchor;
                ws.push(candidate, n);
            }
        }
    }

    // Triangles near the seed with a corner the seed's straight distance does not reach.
    const float R2 = radius * radius;
    forEachVertexNear(front->position, radius + longestEdge_, [&](uint32_t u) {
        if (ws.touched(u)) {
            const FrontRecord& record = ws.records[ws.slot[u]];
            if (record.anchor == 0 && std::isfinite(record.distance))
                return;
        }
        for (uint32_t i = triangleStart_[u]; i < triangleStart_[u + 1]; ++i) {
            const uint32_t t = vertexTriangles_[i];
            if (pointTriangleDistanceSquared(front->position, vertices_[corners_[3 * t]],
                                             vertices_[corners_[3 * t + 1]],
                                             vertices_[corners_[3 * t + 2]]) <= R2)
                front->detourTriangles.push_back(t);
        }
    });
    std::sort(front->detourTriangles.begin(), front->detourTriangles.end());
    front->detourTriangles.erase(
        std::unique(front->detourTriangles.begin(), front->detourTriangles.end()),
        front->detourTriangles.end());

    front->records = ws.records;
    front->anchors = ws.anchors;
    fillVertexTable(*front);
    return front;
}

} // namespace velloran
