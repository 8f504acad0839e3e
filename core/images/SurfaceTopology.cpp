#include "images/SurfaceTopology.h"

#include "images/detail/SharedBuildCache.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SurfaceFront.h"
#include "strands/detail/wholeToInt64.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace velloran {

namespace {

// Cell coordinate of one axis, at least 1 so the cells around it never go below 0; 21 bits.
uint64_t weldCell(float coordinate, float minimum, float eps) {
    const int64_t c = detail::floorToInt64((coordinate - minimum) / eps);
    return static_cast<uint64_t>(std::clamp<int64_t>(c, 0, (int64_t{1} << 21) - 3)) + 1;
}

uint64_t cellKey(uint64_t x, uint64_t y, uint64_t z) { return (((z << 21) + y) << 21) + x; }

int32_t findRoot(std::vector<int32_t>& parent, int32_t t) {
    while (parent[static_cast<size_t>(t)] != t) {
        int32_t& p = parent[static_cast<size_t>(t)];
        p = parent[static_cast<size_t>(p)];
        t = p;
    }
    return t;
}

bool sameUv(const ScalpMesh::Uv& a, const ScalpMesh::Uv& b) {
    return std::fabs(a[0] - b[0]) <= 1e-6f && std::fabs(a[1] - b[1]) <= 1e-6f;
}

struct EdgeRecord {
    uint64_t key;
    uint32_t edge; // 3 t + e
};

} // namespace

std::vector<int32_t> weldVertices(const std::vector<Vec3f>& points) {
    std::vector<int32_t> weld(points.size());
    if (points.empty())
        return weld;
    Vec3f lo = points[0], hi = points[0];
    for (const Vec3f& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    float eps = 1e-6f * length(hi - lo);
    if (!(eps >= 1e-20f))
        eps = 1e-20f;
    const float eps2 = eps * eps;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells;
    cells.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3f& p = points[i];
        const uint64_t cx = weldCell(p.x, lo.x, eps), cy = weldCell(p.y, lo.y, eps),
                       cz = weldCell(p.z, lo.z, eps);
        int32_t found = -1;
        for (uint64_t z = cz - 1; z <= cz + 1 && found < 0; ++z)
            for (uint64_t y = cy - 1; y <= cy + 1 && found < 0; ++y)
                for (uint64_t x = cx - 1; x <= cx + 1 && found < 0; ++x) {
                    const auto it = cells.find(cellKey(x, y, z));
                    if (it == cells.end())
                        continue;
                    for (const int32_t j : it->second)
                        if (lengthSquared(points[static_cast<size_t>(j)] - p) <= eps2) {
                            found = j;
                            break;
                        }
                }
        if (found < 0) {
            found = static_cast<int32_t>(i);
            cells[cellKey(cx, cy, cz)].push_back(found);
        }
        weld[i] = found;
    }
    return weld;
}

std::shared_ptr<SurfaceTopology> SurfaceTopology::build(const ScalpMesh& scalp) {
    auto topology = std::make_shared<SurfaceTopology>();
    SurfaceTopology& s = *topology;
    s.points = scalp.points();
    s.triangles = scalp.triangles();
    s.weld = weldVertices(s.points);
    const size_t n = s.triangles.size();
    s.adjacency.assign(n, {-1, -1, -1});

    std::vector<EdgeRecord> records;
    records.reserve(3 * n);
    for (size_t t = 0; t < n; ++t)
        for (int e = 0; e < 3; ++e) {
            const auto a = static_cast<uint32_t>(s.weld[static_cast<size_t>(s.triangles[t][e])]);
            const auto b =
                static_cast<uint32_t>(s.weld[static_cast<size_t>(s.triangles[t][(e + 1) % 3])]);
            if (a != b)
                records.push_back({(uint64_t{std::min(a, b)} << 32) | std::max(a, b),
                                   static_cast<uint32_t>(3 * t + static_cast<size_t>(e))});
        }
    std::sort(records.begin(), records.end(), [](const EdgeRecord& x, const EdgeRecord& y) {
        return x.key != y.key ? x.key < y.key : x.edge < y.edge;
    });

    const std::vector<ScalpMesh::Uv>& uvs = scalp.cornerUvs();
    const bool hasUvs = !uvs.empty() && uvs.size() == 3 * n;
    std::vector<int32_t> parent;
    if (hasUvs) {
        parent.resize(n);
        for (size_t t = 0; t < n; ++t)
            parent[t] = static_cast<int32_t>(t);
    }
    for (size_t i = 0; i + 1 < records.size();) {
        size_t j = i + 1;
        while (j < records.size() && records[j].key == records[i].key)
            ++j;
        const uint32_t q1 = records[i].edge, q2 = records[i + 1].edge;
        const uint32_t t1 = q1 / 3, t2 = q2 / 3;
        if (j - i >= 2 && t1 != t2) {
            s.adjacency[t1][q1 % 3] = static_cast<int32_t>(t2);
            s.adjacency[t2][q2 % 3] = static_cast<int32_t>(t1);
            if (hasUvs) {
                const uint32_t c1 = q1 % 3;
                const int32_t w1 = s.weld[static_cast<size_t>(s.triangles[t1][c1])];
                uint32_t c2 = q2 % 3, c2Other = (q2 % 3 + 1) % 3;
                if (s.weld[static_cast<size_t>(s.triangles[t2][c2])] != w1)
                    std::swap(c2, c2Other);
                if (sameUv(uvs[3 * t1 + c1], uvs[3 * t2 + c2]) &&
                    sameUv(uvs[3 * t1 + (c1 + 1) % 3], uvs[3 * t2 + c2Other]))
                    parent[static_cast<size_t>(findRoot(parent, static_cast<int32_t>(t1)))] =
                        findRoot(parent, static_cast<int32_t>(t2));
            }
        }
        i = j;
    }
    s.islands.assign(n, 0);
    if (hasUvs)
        for (size_t t = 0; t < n; ++t)
            s.islands[t] = findRoot(parent, static_cast<int32_t>(t));
    return topology;
}

std::vector<int32_t> SurfaceTopology::trianglesWithin(int32_t start, const Vec3f& centre,
                                                      float radius,
                                                      std::vector<uint8_t>& flags) const {
    flags.assign(triangles.size(), 0);
    std::vector<int32_t> reached;
    if (start < 0 || static_cast<size_t>(start) >= triangles.size())
        return reached;
    const float r2 = radius * radius;
    flags[static_cast<size_t>(start)] = 1;
    reached.push_back(start);
    for (size_t i = 0; i < reached.size(); ++i)
        for (const int32_t n : adjacency[static_cast<size_t>(reached[i])]) {
            if (n < 0 || flags[static_cast<size_t>(n)])
                continue;
            const auto& tri = triangles[static_cast<size_t>(n)];
            if (pointTriangleDistanceSquared(centre, points[static_cast<size_t>(tri[0])],
                                             points[static_cast<size_t>(tri[1])],
                                             points[static_cast<size_t>(tri[2])]) > r2)
                continue;
            flags[static_cast<size_t>(n)] = 1;
            reached.push_back(n);
        }
    return reached;
}

uint64_t SurfaceTopology::byteSize() const {
    return 12 * (points.size() + triangles.size() + adjacency.size()) +
           4 * (weld.size() + islands.size());
}

std::shared_ptr<const SurfaceTopology> sharedSurfaceTopology(const ScalpMesh& scalp) {
    static detail::SharedBuildCache<uint64_t, SurfaceTopology> cache;
    return cache.get(scalp.surfaceKey(), [&] {
        return std::shared_ptr<const SurfaceTopology>(SurfaceTopology::build(scalp));
    });
}

} // namespace velloran
