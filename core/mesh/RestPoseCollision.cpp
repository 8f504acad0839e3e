/*
 * Turns a query on a deformed mesh into one on its rest pose's distance field.
 * makeRestPoseCollision assembles the rest data, then the field over the rest mesh, then the frame
 * for the current points, each from a process-wide cache or newly built. resolve finds a vertex
 * near the point, walking from the caller's hint or searching the lazily built vertex index, and
 * crosses between the poses through that vertex's frame pair. One mutex guards the three caches;
 * queries read the finished objects without it.
 */
#include "mesh/RestPoseCollision.h"

#include "mesh/CollisionProbe.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/sharedDistanceField.h"
#include "strands/buildOnce.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <list>
#include <mutex>
#include <utility>

namespace velloran {

namespace {

using Rest = RestPoseCollision::Rest;
using Frame = RestPoseCollision::Frame;

// Per list, not in total. Eviction only drops the cache's reference, so a collision still in use
// keeps its rest, field and frame alive.
constexpr size_t kMaxEntries = 4;
// Counts scans, including the one that finds no closer neighbour: a walk of 62 moves can still
// settle, one of 63 goes to the vertex index.
constexpr int kMaxDescentScans = 63;

struct RestFieldKey {
    uint64_t restKey = 0;
    float cellSize = 0.0f;
    float band = 0.0f;
    int32_t narrowBandCells = 0;

    bool operator==(const RestFieldKey& o) const {
        return restKey == o.restKey && cellSize == o.cellSize && band == o.band &&
               narrowBandCells == o.narrowBandCells;
    }
};

template <class Key, class Value>
using CacheList = std::list<std::pair<Key, std::shared_ptr<const Value>>>;

// The three caches; their mutex is always taken before the distance-field cache's.
struct RestPoseCaches {
    std::mutex mutex;
    CacheList<uint64_t, Rest> rests;
    CacheList<RestFieldKey, MeshDistanceField> restFields;
    CacheList<uint64_t, Frame> frames;
};

RestPoseCaches& restPoseCaches() {
    static RestPoseCaches caches;
    return caches;
}

// The value cached under key, moved to the front; null on a miss. Caller holds the mutex.
template <class Key, class Value>
std::shared_ptr<const Value> findToFront(CacheList<Key, Value>& list, const Key& key) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->first == key) {
            list.splice(list.begin(), list, it);
            return list.front().second;
        }
    return nullptr;
}

// Puts a new entry in front and moves entries beyond the fourth to `dropped`, released by the
// caller after unlocking. Caller holds the mutex.
template <class Key, class Value>
void insertFront(CacheList<Key, Value>& list, const Key& key, std::shared_ptr<const Value> value,
                 CacheList<Key, Value>& dropped) {
    list.emplace_front(key, std::move(value));
    while (list.size() > kMaxEntries)
        dropped.splice(dropped.begin(), list, std::prev(list.end()));
}

// One pass over the triangles finds each vertex's longest rest edge and collects the neighbour
// pairs, which are then sorted into compressed rows. Without rest points the mesh itself serves as
// the rest mesh.
std::shared_ptr<const Rest> buildRest(const std::shared_ptr<const ScalpMesh>& mesh) {
    auto rest = std::make_shared<Rest>();
    rest->mesh = mesh->restPoints().empty()
                     ? mesh
                     : std::make_shared<const ScalpMesh>(mesh->withPoints(mesh->restPoints()));
    const auto& points = rest->mesh->points();
    const auto& triangles = rest->mesh->triangles();
    const size_t n = points.size();
    rest->locations.assign(n, StrandRoot{});
    rest->edges.assign(n, 0);
    // Below any length, so that a vertex whose edges all have length zero still gets a location.
    std::vector<float> longest(n, -1.0f);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    pairs.reserve(triangles.size() * 6);
    constexpr float kCornerWeights[3][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    for (size_t t = 0; t < triangles.size(); ++t) {
        for (int i = 0; i < 3; ++i) {
            const int next = (i + 1) % 3;
            const int32_t u = triangles[t][static_cast<size_t>(i)];
            const int32_t w = triangles[t][static_cast<size_t>(next)];
            pairs.emplace_back(u, w);
            pairs.emplace_back(w, u);
            const float len =
                length(points[static_cast<size_t>(w)] - points[static_cast<size_t>(u)]);
            const auto take = [&](int32_t vertex, int corner) {
                const auto v = static_cast<size_t>(vertex);
                // Strictly longer only: ties keep the edge met first, and a NaN length is never
                // taken.
                if (!(len > longest[v]))
                    return;
                longest[v] = len;
                rest->locations[v] = {static_cast<int32_t>(t), kCornerWeights[corner][0],
                                      kCornerWeights[corner][1]};
                // Both ends store the edge's starting corner i, so the tangent at w also runs from
                // u to w, although w sits at corner next.
                rest->edges[v] = i;
            };
            take(u, i);
            take(w, next);
        }
    }
    // Sorting groups the pairs by first vertex, neighbours ascending, and unique drops the repeats
    // left by triangles sharing an edge. For one triangle 0, 1, 2 the counts 0, 2, 2, 2 add up to
    // offsets 0, 2, 4, 6, so vertex 1's neighbours are entries 2 and 3.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    rest->neighborOffsets.assign(n + 1, 0);
    rest->neighbors.reserve(pairs.size());
    for (const auto& [a, b] : pairs) {
        ++rest->neighborOffsets[static_cast<size_t>(a) + 1];
        rest->neighbors.push_back(b);
    }
    for (size_t v = 0; v < n; ++v)
        rest->neighborOffsets[v + 1] += rest->neighborOffsets[v];
    return rest;
}

float longestTriangleEdge(const ScalpMesh& mesh) {
    const auto& points = mesh.points();
    float longest = 0.0f;
    for (const auto& tri : mesh.triangles())
        for (int i = 0; i < 3; ++i)
            longest = std::max(
                longest, length(points[static_cast<size_t>(tri[static_cast<size_t>((i + 1) % 3)])] -
                                points[static_cast<size_t>(tri[static_cast<size_t>(i)])]));
    return longest;
}

// Both frames take the edge corner chosen on the rest mesh, so their tangents follow the same edge
// in the two poses. Each index writes its own pair, and a vertex of no triangle keeps the invalid
// one.
std::shared_ptr<const Frame> buildFrame(const ScalpMesh& mesh, std::shared_ptr<const Rest> rest) {
    auto frame = std::make_shared<Frame>();
    frame->points = mesh.points();
    frame->pairs.assign(frame->points.size(), RigidFramePair{});
    const Rest& r = *rest;
    parallelFor(
        0, frame->points.size(),
        [&](size_t v) {
            const StrandRoot& location = r.locations[v];
            if (location.face < 0)
                return;
            frame->pairs[v].from = surfaceFrame(mesh, location, r.edges[v]);
            frame->pairs[v].to = surfaceFrame(*r.mesh, location, r.edges[v]);
        },
        1024);
    frame->longestEdge = longestTriangleEdge(mesh);
    frame->rest = std::move(rest);
    return frame;
}

void appendFrame(std::vector<uint32_t>& words, const RigidFrame& f) {
    for (const Vec3f& v : {f.origin, f.tangent, f.normal, f.binormal}) {
        words.push_back(std::bit_cast<uint32_t>(v.x));
        words.push_back(std::bit_cast<uint32_t>(v.y));
        words.push_back(std::bit_cast<uint32_t>(v.z));
    }
}

} // namespace

struct RestPoseCollision::Frame::IndexSlot {
    // The build runs parallel work, and queries reach it from parallel loops and other threads.
    BuildOnceFlag once;
    VertexIndex value;
};

// Defined here, where IndexSlot is complete, as the unique_ptr needs for creating and deleting it.
RestPoseCollision::Frame::Frame() : indexSlot_(std::make_unique<IndexSlot>()) {}
RestPoseCollision::Frame::~Frame() = default;

// Vertices of no triangle are left out, as they have no frame to carry a point with: if vertex 2
// is one, entry 2 stands for vertex 3. rest and points must be set before the first call.
const RestPoseCollision::VertexIndex& RestPoseCollision::Frame::vertexIndex() const {
    buildOnce(indexSlot_->once, [this] {
        std::vector<Vec3f> positions;
        std::vector<int32_t> vertices;
        for (size_t v = 0; v < points.size(); ++v)
            if (rest->locations[v].face >= 0) {
                positions.push_back(points[v]);
                vertices.push_back(static_cast<int32_t>(v));
            }
        indexSlot_->value.index = PointIndex(positions);
        indexSlot_->value.indexVertices = std::move(vertices);
    });
    return indexSlot_->value;
}

int32_t RestPoseCollision::resolve(const Vec3f& p, float radius, float depth, float reach,
                                   Vec3f& push, CollisionHint& hint, CollisionProbe* probe) const {
    // The returns before the field query leave these values in place, the clear ones included.
    if (probe != nullptr) {
        probe->signedDistance = -std::numeric_limits<float>::infinity();
        probe->clearance = 0.0f;
    }
    // An earlier search found the whole mesh out of reach with this much to spare, so a smaller
    // move needs no new search.
    if (hint.clearRadius > 0.0f && length(p - hint.lastPoint) < hint.clearRadius)
        return 0;

    const Frame& f = *frame;
    const Rest& rest = *f.rest;
    const auto& points = f.points;
    // A hint kept from another mesh may name a vertex this one does not have.
    int64_t v =
        hint.vertex >= 0 && static_cast<uint64_t>(hint.vertex) < points.size() ? hint.vertex : -1;
    bool settled = false;
    if (v != -1) {
        float d = lengthSquared(p - points[static_cast<size_t>(v)]);
        // Each scan moves to the neighbour closest to p, strictly closer than the current vertex,
        // so the walk cannot circle. It settles where no neighbour is closer, which need not be
        // the nearest vertex of the whole mesh.
        for (int scan = 0; scan < kMaxDescentScans && !settled; ++scan) {
            int32_t closer = -1;
            for (int32_t k = rest.neighborOffsets[static_cast<size_t>(v)];
                 k < rest.neighborOffsets[static_cast<size_t>(v) + 1]; ++k) {
                const int32_t j = rest.neighbors[static_cast<size_t>(k)];
                const float dj = lengthSquared(p - points[static_cast<size_t>(j)]);
                if (dj < d) {
                    d = dj;
                    closer = j;
                }
            }
            if (closer < 0)
                settled = true;
            else
                v = closer;
        }
    }
    if (!settled) {
        const VertexIndex& index = f.vertexIndex();
        float squared = 0.0f;
        const size_t entry = index.index.nearest(p, &squared);
        if (entry == static_cast<size_t>(-1))
            return 2;
        const float d = std::sqrt(squared);
        const float a = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        // No surface point is farther than the longest edge from a vertex of its triangle, so the
        // surface is at least d - longestEdge away; reach and a rounding allowance that grows with
        // the coordinates come off too. With d = 10, longestEdge = 1, reach = 2 and a = 10 the
        // allowance is 0.002201 and e about 6.998.
        const float e = d - f.longestEdge - reach - ((d + reach + a) * 1e-4f + 1e-6f);
        if (e > 0.0f) {
            // The whole mesh lies beyond reach, and stays so while p moves less than e.
            hint = {-1, p, e};
            return 0;
        }
        v = index.indexVertices[entry];
    }
    hint.vertex = v;
    hint.clearRadius = -1.0f;

    const RigidFramePair& pair = f.pairs[static_cast<size_t>(v)];
    // Must come before applyToPoint, which returns p itself for an invalid pair, so the rest field
    // would be asked about the current position.
    if (!pair.from.valid || !pair.to.valid)
        return 2;
    Vec3f restPush;
    const int32_t answer =
        restField->resolve(pair.applyToPoint(p), radius, depth, reach, restPush, probe);
    // The swapped pair turns the push from rest axes to current ones; as a direction it must not
    // pick up the origins. Any other answer leaves push untouched.
    if (answer == 1)
        push = RigidFramePair{pair.to, pair.from}.applyToVector(restPush);
    return answer;
}

// Compares the three corners at their current positions, a tie keeping the earlier one. resolve
// starts its walk from the vertex given here.
CollisionHint RestPoseCollision::nearestCorner(const StrandRoot& location, const Vec3f& p) const {
    CollisionHint result;
    const Frame& f = *frame;
    const auto& triangles = f.rest->mesh->triangles();
    if (location.face < 0 || static_cast<size_t>(location.face) >= triangles.size())
        return result;
    const auto& tri = triangles[static_cast<size_t>(location.face)];
    int32_t best = tri[0];
    float bestDistance = length(p - f.points[static_cast<size_t>(tri[0])]);
    for (int c = 1; c < 3; ++c) {
        const float d = length(p - f.points[static_cast<size_t>(tri[static_cast<size_t>(c)])]);
        if (d < bestDistance) {
            bestDistance = d;
            best = tri[static_cast<size_t>(c)];
        }
    }
    if (bestDistance <= f.longestEdge * 1.001f + 1e-6f)
        result.vertex = best;
    return result;
}

std::shared_ptr<std::vector<uint32_t>> RestPoseCollision::gpuTable() const {
    const Frame& f = *frame;
    const Rest& rest = *f.rest;
    const size_t n = f.points.size();
    std::vector<uint32_t> indexed;
    for (size_t v = 0; v < n; ++v)
        if (rest.locations[v].face >= 0)
            indexed.push_back(static_cast<uint32_t>(v));

    auto table = std::make_shared<std::vector<uint32_t>>();
    std::vector<uint32_t>& w = *table;
    const auto word = [](size_t x) { return static_cast<uint32_t>(x); };
    // Offsets count words from the table's start, and the sections must be appended in this order.
    // One triangle on three vertices puts points at 8, offsets at 17, neighbours at 21, records at
    // 27 and indexed vertices at 102, 105 words in all. A record is a status and two frames of 12
    // words.
    const size_t offsetsAt = 8 + 3 * n;
    const size_t neighborsAt = offsetsAt + n + 1;
    const size_t recordsAt = neighborsAt + rest.neighbors.size();
    const size_t indexedAt = recordsAt + 25 * n;
    w.reserve(indexedAt + indexed.size());
    w = {word(n),
         8,
         word(offsetsAt),
         word(neighborsAt),
         word(recordsAt),
         word(indexedAt),
         word(indexed.size()),
         std::bit_cast<uint32_t>(f.longestEdge)};
    for (const Vec3f& p : f.points)
        for (const float x : {p.x, p.y, p.z})
            w.push_back(std::bit_cast<uint32_t>(x));
    for (const int32_t o : rest.neighborOffsets)
        w.push_back(static_cast<uint32_t>(o));
    for (const int32_t j : rest.neighbors)
        w.push_back(static_cast<uint32_t>(j));
    for (size_t v = 0; v < n; ++v) {
        const RigidFramePair& pair = f.pairs[v];
        // 1 lets points through as they are, 2 marks a vertex with a triangle but no usable frame
        // pair, where resolve answers undecided. unchanged() is also true for invalid frames, so 2
        // has to be set after it; a vertex of no triangle keeps 1.
        uint32_t status = pair.unchanged() ? 1 : 0;
        if (rest.locations[v].face >= 0 && (!pair.from.valid || !pair.to.valid))
            status = 2;
        w.push_back(status);
        appendFrame(w, pair.from);
        appendFrame(w, pair.to);
    }
    w.insert(w.end(), indexed.begin(), indexed.end());
    return table;
}

std::shared_ptr<const RestPoseCollision>
makeRestPoseCollision(const std::shared_ptr<const ScalpMesh>& mesh, float radius, float depth,
                      float reach, const DistanceFieldOptions& options) {
    if (!mesh || mesh->triangles().empty() || !isDeformedFromRest(*mesh))
        return nullptr;
    const uint64_t restKey = mesh->restPoseKey();
    const uint64_t key = mesh->surfaceKey();
    RestPoseCaches& caches = restPoseCaches();
    auto collision = std::make_shared<RestPoseCollision>();
    std::shared_ptr<const Rest> rest;
    // Entries pushed out of the lists are released after unlocking.
    CacheList<uint64_t, Rest> droppedRests;
    CacheList<RestFieldKey, MeshDistanceField> droppedFields;
    CacheList<uint64_t, Frame> droppedFrames;
    {
        std::lock_guard<std::mutex> lock(caches.mutex);
        collision->frame = findToFront(caches.frames, key);
        // A cached frame brings its own rest, which may already have left the rests list.
        rest = collision->frame ? collision->frame->rest : findToFront(caches.rests, restKey);
    }
    if (!rest) {
        rest = buildRest(mesh);
        std::lock_guard<std::mutex> lock(caches.mutex);
        insertFront(caches.rests, restKey, rest, droppedRests);
    }

    const float cell =
        options.cellSize > 0.0f ? options.cellSize : distanceFieldCellSize(*rest->mesh, radius);
    // The band stands in for reach in the key, so reaches that map to the same band share a field.
    const RestFieldKey fieldKey{restKey, cell, fieldBandForReach(reach), options.narrowBandCells};
    {
        std::lock_guard<std::mutex> lock(caches.mutex);
        collision->restField = findToFront(caches.restFields, fieldKey);
        if (!collision->restField) {
            collision->restField =
                sharedDistanceField(rest->mesh, cell, fieldKey.band, options.narrowBandCells);
            insertFront(caches.restFields, fieldKey, collision->restField, droppedFields);
        }
    }
    // Below twice the cell diagonal the field cannot decide anything: exact queries only.
    if (!(radius > collision->restField->cellSize * 3.4641016f - depth))
        return nullptr;
    // Comes after the radius test, so a rejected radius costs no frame. With a cell of 0.1 and a
    // depth of 0.05, radius must be above about 0.2964 to get here.
    if (!collision->frame) {
        collision->frame = buildFrame(*mesh, rest);
        std::lock_guard<std::mutex> lock(caches.mutex);
        insertFront(caches.frames, key, collision->frame, droppedFrames);
    }
    return collision;
}

} // namespace velloran
