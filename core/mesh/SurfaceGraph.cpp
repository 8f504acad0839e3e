/*
 * Turns a scalp's rest points into lookup tables once, then answers position, normal and box
 * queries from them. The constructor welds coincident points into vertices, and the vertex
 * normals, neighbour lists, edge lengths and grid that follow are indexed by those vertex ids,
 * while positionAt and normalAt stay on the original points. Variable-length lists are stored
 * flat, with a start table marking where each run begins. After construction only the front cache
 * changes, under its own mutex. sharedSurfaceGraph looks in a process-wide cache by rest-pose key
 * before it builds a graph.
 */
#include "mesh/SurfaceGraph.h"

#include "mesh/RigidFrame.h"
#include "mesh/ScalpMesh.h"
#include "mesh/detail/RecentCache.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

constexpr std::size_t kGraphCacheSize = 4;
constexpr int64_t kMaxGridCells = int64_t{1} << 21;

// Divided by its length; a zero sum stays zero.
Vec3f unitOrZero(const Vec3f& s) {
    const float len = length(s);
    // The test keeps 0 / 0 from giving an unused point, or one whose faces cancel out, a NaN
    // normal.
    return len == 0.0f ? Vec3f{} : s / len;
}

// Left unnormalised: its length is twice the triangle's area, so summing these weights each face
// by area.
Vec3f faceNormal(const Vec3f& a, const Vec3f& b, const Vec3f& c) { return cross(b - a, c - a); }

// lo and hi mean something only once any is true. Points must be finite, because a NaN taken as
// the first point would never be replaced.
struct Bounds {
    Vec3f lo, hi;
    bool any = false;

    void add(const Vec3f& p) {
        if (!any) {
            lo = hi = p;
            any = true;
            return;
        }
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
};

// trunc(x) limited to [0, n - 1]; NaN counts as 0.
int64_t cellIndex(double x, int64_t n) {
    if (!(x >= 0.0))
        return 0;
    // The limit comes before the cast because converting a double beyond the int64_t range is
    // undefined.
    if (x >= static_cast<double>(n - 1))
        return n - 1;
    return static_cast<int64_t>(x);
}

// trunc(extent / cell) + 1, capped just above any count a grid may have, so that products
// of counts cannot overflow.
int64_t cellCount(float extent, float cell) {
    // The added 1 gives a point on the upper bound a cell of its own: extent 8 with cell 4 yields
    // 3 cells, and offset 8 falls in index 2.
    const double q = static_cast<double>(extent / cell);
    if (!(q >= 0.0))
        return 1;
    return static_cast<int64_t>(std::min(q, static_cast<double>(kMaxGridCells))) + 1;
}

// Welds points in index order: each finite point joins the vertex of the lowest earlier finite
// point within the tolerance. The points are filed once in cubic cells of edge 2t, relative to
// the lower corner of their bounds so that cell coordinates stay small.
std::vector<uint32_t> weldPoints(const std::vector<Vec3f>& points, std::vector<Vec3f>& vertices) {
    Bounds box;
    for (const Vec3f& p : points)
        if (isFinite(p))
            box.add(p);
    const float diagonal = box.any ? length(box.hi - box.lo) : 0.0f;
    // At a millionth of the diagonal, cell coordinates stay near 500,000 at most and so fit the 21
    // bits that key gives each axis.
    const double t = std::max(1e-12, 1e-6 * static_cast<double>(diagonal));
    const double cell = 2.0 * t;
    // Rounding of the single-precision distance may accept a point a hair beyond t on an axis.
    const double reach = t * (1.0 + 1e-5);

    const auto cellOf = [&](double x, double origin) {
        return static_cast<int64_t>(std::floor((x - origin) / cell));
    };
    const auto key = [](int64_t x, int64_t y, int64_t z) {
        // The search range can reach cell -1, just below the lower corner; adding 1 keeps its sign
        // bits from spilling into the other two fields.
        return (static_cast<uint64_t>(x + 1) << 42) | (static_cast<uint64_t>(y + 1) << 21) |
               static_cast<uint64_t>(z + 1);
    };
    std::vector<std::pair<uint64_t, uint32_t>> filed;
    filed.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec3f& p = points[i];
        if (isFinite(p))
            filed.emplace_back(
                key(cellOf(p.x, box.lo.x), cellOf(p.y, box.lo.y), cellOf(p.z, box.lo.z)),
                static_cast<uint32_t>(i));
    }
    // Ordering by key and then index makes each cell one contiguous run with its lowest point
    // index first, which the search below relies on.
    std::sort(filed.begin(), filed.end());

    std::vector<uint32_t> vertexOf(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec3f& p = points[i];
        // Starting from i itself limits matches to earlier points, and best == i afterwards means
        // that none was found. A non-finite point skips the search and so becomes its own vertex.
        uint32_t best = static_cast<uint32_t>(i);
        if (isFinite(p)) {
            const double c[3] = {p.x, p.y, p.z};
            const double o[3] = {box.lo.x, box.lo.y, box.lo.z};
            int64_t lo[3], hi[3];
            for (int a = 0; a < 3; ++a) {
                lo[a] = cellOf(c[a] - reach, o[a]);
                hi[a] = cellOf(c[a] + reach, o[a]);
            }
            for (int64_t x = lo[0]; x <= hi[0]; ++x)
                for (int64_t y = lo[1]; y <= hi[1]; ++y)
                    for (int64_t z = lo[2]; z <= hi[2]; ++z) {
                        const uint64_t k = key(x, y, z);
                        auto it = std::lower_bound(filed.begin(), filed.end(),
                                                   std::pair<uint64_t, uint32_t>{k, 0});
                        for (; it != filed.end() && it->first == k && it->second < best; ++it)
                            if (static_cast<double>(length(points[it->second] - p)) <= t)
                                best = it->second;
                    }
        }
        if (best == i) {
            vertexOf[i] = static_cast<uint32_t>(vertices.size());
            vertices.push_back(p);
        } else {
            // best is below i, so its vertex is already known. Welding therefore chains: with
            // points at 0, 0.9t and 1.8t on a line, the third matches only the second, yet ends up
            // in the first one's vertex, which keeps the position 0.
            vertexOf[i] = vertexOf[best];
        }
    }
    return vertexOf;
}

// Prefix sums: counts {2, 0, 3} become {0, 2, 2, 5}. Run i spans starts[i] up to but not including
// starts[i + 1], and the last entry is the total.
template <class T>
std::vector<uint32_t> startsFromCounts(const std::vector<T>& counts) {
    std::vector<uint32_t> starts(counts.size() + 1, 0);
    for (std::size_t i = 0; i < counts.size(); ++i)
        starts[i + 1] = starts[i] + static_cast<uint32_t>(counts[i]);
    return starts;
}

struct GraphEntry {
    uint64_t key = 0;
    std::shared_ptr<const SurfaceGraph> graph;
};

detail::RecentCache<GraphEntry>& graphCache() {
    // The static holds only a pointer, so no cache destructor runs from here at program exit.
    static detail::RecentCache<GraphEntry>* cache =
        detail::newRegisteredCache<GraphEntry>("surface graphs");
    return *cache;
}

} // namespace

// The order of the steps matters: welding yields the vertex ids, corners_ translates the triangles
// to them, and every later table is built from corners_ or vertices_. Triangle indices must be
// valid for the points, as nothing here checks them.
SurfaceGraph::SurfaceGraph(const ScalpMesh& scalp)
    : triangles_(scalp.triangles()),
      points_(scalp.restPoints().empty() ? scalp.points() : scalp.restPoints()) {
    const std::size_t T = triangles_.size();

    pointNormals_.assign(points_.size(), Vec3f{});
    for (const auto& t : triangles_) {
        const Vec3f n = faceNormal(points_[t[0]], points_[t[1]], points_[t[2]]);
        // Summed by point index, so two points at the same place with different indices keep
        // separate normals; vertexNormals_ below blends across them.
        for (const int32_t p : t)
            pointNormals_[p] += n;
    }
    for (Vec3f& n : pointNormals_)
        n = unitOrZero(n);

    const std::vector<uint32_t> vertexOf = weldPoints(points_, vertices_);
    const std::size_t V = vertices_.size();
    corners_.resize(3 * T);
    for (std::size_t t = 0; t < T; ++t)
        for (int i = 0; i < 3; ++i)
            corners_[3 * t + i] = vertexOf[triangles_[t][i]];

    vertexNormals_.assign(V, Vec3f{});
    for (std::size_t t = 0; t < T; ++t) {
        const uint32_t a = corners_[3 * t], b = corners_[3 * t + 1], c = corners_[3 * t + 2];
        // Welding has collapsed this triangle to an edge or a point, so it adds nothing to the
        // vertex normals. It still counts in the neighbour and incidence tables.
        if (a == b || b == c || a == c)
            continue;
        const Vec3f n = faceNormal(points_[triangles_[t][0]], points_[triangles_[t][1]],
                                   points_[triangles_[t][2]]);
        vertexNormals_[a] += n;
        vertexNormals_[b] += n;
        vertexNormals_[c] += n;
    }
    for (Vec3f& n : vertexNormals_)
        n = unitOrZero(n);

    // Neighbours: two per corner, then each run sorted without the vertex itself and repeats.
    std::vector<uint32_t> uses(V, 0);
    for (const uint32_t v : corners_)
        uses[v] += 2;
    std::vector<uint32_t> collectedStart = startsFromCounts(uses);
    std::vector<uint32_t> collected(collectedStart[V]);
    {
        std::vector<uint32_t> cursor(collectedStart.begin(), collectedStart.end() - 1);
        for (std::size_t t = 0; t < T; ++t) {
            const uint32_t* c = &corners_[3 * t];
            for (int i = 0; i < 3; ++i) {
                collected[cursor[c[i]]++] = c[(i + 1) % 3];
                collected[cursor[c[i]]++] = c[(i + 2) % 3];
            }
        }
    }
    neighborStart_.assign(V + 1, 0);
    neighbors_.reserve(collected.size());
    for (uint32_t v = 0; v < V; ++v) {
        const auto first = collected.begin() + collectedStart[v];
        const auto last = collected.begin() + collectedStart[v + 1];
        std::sort(first, last);
        // An edge shared by two triangles was collected twice, and a collapsed triangle lists a
        // vertex as its own neighbour. Sorting puts repeats side by side, so comparing with the
        // previous entry is enough.
        for (auto it = first; it != last; ++it)
            if (*it != v && (it == first || *it != *(it - 1)))
                neighbors_.push_back(*it);
        neighborStart_[v + 1] = static_cast<uint32_t>(neighbors_.size());
    }

    edgeLengths_.resize(neighbors_.size());
    longestEdgeAt_.assign(V, 0.0f);
    double sum = 0.0;
    for (uint32_t v = 0; v < V; ++v)
        for (uint32_t k = neighborStart_[v]; k < neighborStart_[v + 1]; ++k) {
            const float L = length(vertices_[neighbors_[k]] - vertices_[v]);
            edgeLengths_[k] = L;
            if (std::isfinite(L)) {
                longestEdgeAt_[v] = std::max(longestEdgeAt_[v], L);
                longestEdge_ = std::max(longestEdge_, L);
                sum += L;
            }
        }
    if (!edgeLengths_.empty()) {
        const double mean = sum / static_cast<double>(edgeLengths_.size());
        // A mean of 3 has log2 of about 1.585; times 8 that rounds to 13, and 2^(13/8) is about
        // 3.08. Nearly equal means thus usually share one value.
        if (std::isfinite(mean) && mean > 0.0)
            typicalEdge_ = static_cast<float>(std::exp2(std::round(8.0 * std::log2(mean)) / 8.0));
    }

    std::vector<uint32_t> incident(V, 0);
    for (const uint32_t v : corners_)
        ++incident[v];
    triangleStart_ = startsFromCounts(incident);
    vertexTriangles_.resize(3 * T);
    {
        std::vector<uint32_t> cursor(triangleStart_.begin(), triangleStart_.end() - 1);
        // Corners are visited in order, so each vertex lists its triangles ascending. A triangle
        // with two corners welded together appears twice in that vertex's run.
        for (std::size_t k = 0; k < corners_.size(); ++k)
            vertexTriangles_[cursor[corners_[k]]++] = static_cast<uint32_t>(k / 3);
    }

    Bounds box;
    for (const Vec3f& p : vertices_)
        if (isFinite(p))
            box.add(p);
    // gridSize_ stays zero here, which is how cellRange knows that there is no grid to search.
    if (!box.any)
        return;
    gridOrigin_ = box.lo;
    const Vec3f extent = box.hi - box.lo;
    // The floor keeps the cell size above zero when there is no typical edge or all vertices
    // coincide, so the divisions by it stay defined.
    gridCell_ =
        std::max(2.0f * typicalEdge_, 1e-6f * std::max({extent.x, extent.y, extent.z, 1e-6f}));
    for (;;) {
        gridSize_ = {cellCount(extent.x, gridCell_), cellCount(extent.y, gridCell_),
                     cellCount(extent.z, gridCell_)};
        // The product of two counts is tested first: three counts at their cap would overflow
        // int64_t, and the short circuit prevents that multiplication.
        if (gridSize_[0] * gridSize_[1] <= kMaxGridCells &&
            gridSize_[0] * gridSize_[1] * gridSize_[2] <= kMaxGridCells)
            break;
        // 1.26 is close to the cube root of 2, so each pass roughly doubles the volume of a cell.
        gridCell_ *= 1.26f;
    }
    const std::size_t cellCountTotal =
        static_cast<std::size_t>(gridSize_[0] * gridSize_[1] * gridSize_[2]);
    // The maximum value marks a vertex outside the grid. It cannot clash with a real cell, as
    // there are at most kMaxGridCells of them.
    std::vector<uint32_t> cellOf(V, std::numeric_limits<uint32_t>::max());
    std::vector<uint32_t> perCell(cellCountTotal, 0);
    for (uint32_t v = 0; v < V; ++v) {
        const Vec3f& p = vertices_[v];
        if (!isFinite(p))
            continue;
        const int64_t x = cellIndex((p.x - gridOrigin_.x) / gridCell_, gridSize_[0]);
        const int64_t y = cellIndex((p.y - gridOrigin_.y) / gridCell_, gridSize_[1]);
        const int64_t z = cellIndex((p.z - gridOrigin_.z) / gridCell_, gridSize_[2]);
        // x varies fastest; forEachVertexNear depends on this to read a row of cells as one run.
        cellOf[v] = static_cast<uint32_t>(x + gridSize_[0] * (y + gridSize_[1] * z));
        ++perCell[cellOf[v]];
    }
    cellStart_ = startsFromCounts(perCell);
    cellVertices_.resize(cellStart_.back());
    std::vector<uint32_t> cursor(cellStart_.begin(), cellStart_.end() - 1);
    for (uint32_t v = 0; v < V; ++v)
        if (cellOf[v] != std::numeric_limits<uint32_t>::max())
            cellVertices_[cursor[cellOf[v]]++] = v;
}

Vec3f SurfaceGraph::positionAt(const StrandRoot& l) const {
    const auto& t = triangles_[static_cast<std::size_t>(l.face)];
    return points_[t[0]] * (1.0f - l.u - l.v) + points_[t[1]] * l.u + points_[t[2]] * l.v;
}

Vec3f SurfaceGraph::normalAt(const StrandRoot& l) const {
    const auto& t = triangles_[static_cast<std::size_t>(l.face)];
    return normalized(pointNormals_[t[0]] * (1.0f - l.u - l.v) + pointNormals_[t[1]] * l.u +
                      pointNormals_[t[2]] * l.v);
}

bool SurfaceGraph::cellRange(const Vec3f& centre, float halfSize, std::array<int64_t, 3>& lo,
                             std::array<int64_t, 3>& hi) const {
    if (gridSize_[0] == 0)
        return false;
    const float c[3] = {centre.x, centre.y, centre.z};
    const float o[3] = {gridOrigin_.x, gridOrigin_.y, gridOrigin_.z};
    for (int axis = 0; axis < 3; ++axis) {
        // The box in cell units: with origin 0, cell 2, centre 3 and half size 2, a is 0.5 and b
        // is 2.5, giving cells 0 to 2.
        const float a = (c[axis] - o[axis] - halfSize) / gridCell_;
        const float b = (c[axis] - o[axis] + halfSize) / gridCell_;
        const int64_t n = gridSize_[axis];
        // Written as negated comparisons so that a NaN centre or size also counts as missing the
        // grid.
        if (!(b >= 0.0f) || !(static_cast<float>(n) > a))
            return false;
        lo[axis] = a > 0.0f ? static_cast<int64_t>(a) : 0;
        // A huge or infinite b is caught before the cast, which would be undefined for it.
        hi[axis] = b >= 9e18f ? n - 1 : std::min(static_cast<int64_t>(b), n - 1);
    }
    return true;
}

std::shared_ptr<const SurfaceFront> SurfaceGraph::cachedFront(const StrandRoot& seed,
                                                              float radius) const {
    std::lock_guard lock(frontCacheMutex_);
    // The key holds the four bit patterns exactly, so a hit is the same seed and radius.
    const auto it = frontCache_.find(FrontKey::of(seed, radius));
    return it == frontCache_.end() ? nullptr : it->second;
}

void SurfaceGraph::cacheFront(std::shared_ptr<const SurfaceFront> front) const {
    // Read before the move below empties the pointer.
    const FrontKey key = FrontKey::of(front->location, front->radius);
    // Declared ahead of the lock so that it is destroyed after the unlock: releasing thousands of
    // fronts does not hold up other threads. Fronts still shared elsewhere survive.
    std::unordered_map<FrontKey, std::shared_ptr<const SurfaceFront>, FrontKeyHash> dropped;
    std::lock_guard lock(frontCacheMutex_);
    if (frontCache_.size() > 32767)
        dropped.swap(frontCache_);
    frontCache_[key] = std::move(front);
}

std::size_t SurfaceGraph::cachedFrontCount() const {
    std::lock_guard lock(frontCacheMutex_);
    return frontCache_.size();
}

std::shared_ptr<const SurfaceGraph> sharedSurfaceGraph(const ScalpMesh& scalp) {
    detail::RecentCache<GraphEntry>& cache = graphCache();
    const uint64_t key = scalp.restPoseKey();
    const auto sameKey = [key](const GraphEntry& e) { return e.key == key; };
    if (auto hit = cache.find(sameKey, true))
        return hit->graph;
    // Threads that miss at the same time may each build a graph, so the caller gets the entry that
    // the insertion returns rather than the local one.
    auto graph = std::make_shared<const SurfaceGraph>(scalp);
    return cache.insertUnlessPresent({key, std::move(graph)}, sameKey, kGraphCacheSize).graph;
}

} // namespace velloran
