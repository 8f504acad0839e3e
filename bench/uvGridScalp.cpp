/*
 * Builds a height-field scalp grid for benchmarks and holds the thread count while one runs. The
 * mesh is returned finished, with its corner UVs set, and shared as const.
 */
#include "uvGridScalp.h"

#include "strands/parallelFor.h"

#include <cmath>
#include <vector>

namespace velloran::bench {

// n must be at least 1, since the coordinates are divided by it.
std::shared_ptr<const ScalpMesh> uvGridScalp(int n, float lift) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Uv> pointUvs;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = static_cast<float>(i) / static_cast<float>(n);
            const float y = static_cast<float>(j) / static_cast<float>(n);
            points.push_back({x, y, lift + 0.1f * std::sin(3.0f * x) * std::cos(2.0f * y)});
            pointUvs.push_back({x, y});
        }
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> uvs;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Rows hold n + 1 points. With n = 2 the first cell is a = 0, b = 1, c = 4, d = 3.
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            for (const ScalpMesh::Triangle& t : {ScalpMesh::Triangle{a, b, c}, {a, c, d}}) {
                triangles.push_back(t);
                // Corner UVs follow triangle order, so they are pushed together with their
                // triangle.
                for (const int32_t p : t)
                    uvs.push_back(pointUvs[static_cast<std::size_t>(p)]);
            }
        }
    auto mesh = std::make_shared<ScalpMesh>(std::move(points), triangles);
    mesh->setCornerUvs(uvs);
    return mesh;
}

BenchThreads::BenchThreads(const benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    // Zero is turned into the hardware count here; the destructor passes plain 0.
    setThreadCount(n == 0 ? hardwareThreadCount() : n);
}

BenchThreads::~BenchThreads() { setThreadCount(0); }

} // namespace velloran::bench
