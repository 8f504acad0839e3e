/*
 * Spreads roots over the scalp by dart throwing with a shrinking radius. A pool of random surface
 * points is drawn first, then passes over the pool accept points that keep their distance from the
 * roots already placed. A hash grid with cells as wide as the radius limits each distance test to
 * nearby roots. The same scalp, count and seed repeat the same draws, and the pool order decides
 * which points win.
 */
#include "reference/scatterReferenceRoots.h"

#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace velloran {

namespace {

// The SplitMix64 increment; sums with it wrap modulo 2^64.
constexpr uint64_t gamma = 0x9E3779B97F4A7C15ull;

// The SplitMix64 output function; hashMix adds the increment first.
uint64_t mix(uint64_t z) { return hashMix(z - gamma); }

float uniform(uint64_t z) { return unitFloat(mix(z)); }

// Draws `count` points uniformly by area and returns the total area through `area`. It needs at
// least one triangle, since the index clamp below subtracts 1 from their number.
std::vector<SurfacePoint> candidates(const ScalpMesh& scalp, std::size_t count, uint64_t seed,
                                     double& area) {
    const auto& points = scalp.points();
    const auto& triangles = scalp.triangles();
    std::vector<double> cumulative(triangles.size());
    area = 0.0;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const Vec3f& a = points[static_cast<std::size_t>(triangles[t][0])];
        const Vec3f& b = points[static_cast<std::size_t>(triangles[t][1])];
        const Vec3f& c = points[static_cast<std::size_t>(triangles[t][2])];
        area += 0.5 * static_cast<double>(length(cross(b - a, c - a)));
        // Running totals make large triangles likelier: areas 1 and 3 give 1 and 4, so a draw of
        // 2.5 lands in the second.
        cumulative[t] = area;
    }
    std::vector<SurfacePoint> out(count);
    uint64_t s = mix(seed + gamma);
    for (SurfacePoint& candidate : out) {
        const double a = static_cast<double>(uniform(s + 2 * gamma)) * area;
        const auto found = std::lower_bound(cumulative.begin(), cumulative.end(), a);
        // Rounding in the sum or the draw must not select an index past the last triangle.
        const auto t = std::min<std::size_t>(static_cast<std::size_t>(found - cumulative.begin()),
                                             triangles.size() - 1);
        float v = uniform(s + 4 * gamma);
        // A candidate reads the stream at 2, 3 and 4 increments past s, and the next one at 5, 6
        // and 7, so no state is used twice.
        s += 3 * gamma;
        float u = uniform(s);
        // Pairs beyond the diagonal are folded back into the triangle: 0.7 and 0.6 become 0.3 and
        // 0.4.
        if (u + v > 1.0f) {
            u = 1.0f - u;
            v = 1.0f - v;
        }
        const auto& tri = triangles[t];
        candidate.location = {static_cast<int32_t>(t), u, v};
        candidate.position = (1.0f - u - v) * points[static_cast<std::size_t>(tri[0])] +
                             u * points[static_cast<std::size_t>(tri[1])] +
                             v * points[static_cast<std::size_t>(tri[2])];
        candidate.normal = scalp.normalAt(candidate.location);
    }
    return out;
}

// Cell coordinates wrap to 32 bits, as the key takes them unsigned.
std::array<uint32_t, 3> cellOf(const Vec3f& p, float r) {
    const auto c = [r](float value) {
        return static_cast<uint32_t>(static_cast<int64_t>(std::floor(value / r)));
    };
    return {c(p.x), c(p.y), c(p.z)};
}

// Distant cells may share a key; that only adds roots to test, as acceptance depends on the real
// distance.
uint64_t cellKey(uint32_t x, uint32_t y, uint32_t z) {
    return (uint64_t{x} * 73856093ull) ^ (uint64_t{y} * 19349663ull) ^ (uint64_t{z} * 83492791ull);
}

} // namespace

std::vector<SurfacePoint> scatterReferenceRoots(const ScalpMesh& scalp, int32_t count,
                                                uint64_t seed) {
    if (count < 1 || scalp.triangles().empty())
        return {};
    const std::size_t wanted = static_cast<std::size_t>(count);
    double area = 0.0;
    const std::vector<SurfacePoint> pool = candidates(scalp, 8 * wanted, seed, area);
    std::vector<SurfacePoint> roots;
    std::vector<uint8_t> accepted(pool.size(), 0);
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
    float r = static_cast<float>(std::sqrt(area / static_cast<double>(count)));
    // A zero area gives r = 0 and skips the loop; the lower limit also ends the search when
    // coinciding candidates can never be separated, so fewer roots may come back.
    while (roots.size() < wanted && r > 1e-9f) {
        // The cell size follows r, so the roots of earlier passes are entered again.
        cells.clear();
        const auto enter = [&](std::size_t root) {
            const auto c = cellOf(roots[root].position, r);
            cells[cellKey(c[0], c[1], c[2])].push_back(static_cast<uint32_t>(root));
        };
        for (std::size_t i = 0; i < roots.size(); ++i)
            enter(i);
        for (std::size_t k = 0; k < pool.size() && roots.size() < wanted; ++k) {
            if (accepted[k])
                continue;
            const Vec3f& p = pool[k].position;
            const auto c = cellOf(p, r);
            bool clear = true;
            for (uint32_t dz = 0; clear && dz < 3; ++dz)
                for (uint32_t dy = 0; clear && dy < 3; ++dy)
                    for (uint32_t dx = 0; clear && dx < 3; ++dx) {
                        // Anything closer than r lies in this cell or one of its 26 neighbours.
                        // Subtracting 1 from coordinate 0 wraps to the value cellOf gives for cell
                        // -1.
                        const auto found =
                            cells.find(cellKey(c[0] + dx - 1, c[1] + dy - 1, c[2] + dz - 1));
                        if (found == cells.end())
                            continue;
                        for (const uint32_t j : found->second)
                            if (length(roots[j].position - p) < r) {
                                clear = false;
                                break;
                            }
                    }
            if (!clear)
                continue;
            accepted[k] = 1;
            roots.push_back(pool[k]);
            enter(roots.size() - 1);
        }
        // The smaller spacing gives the rejected candidates another chance in the next pass.
        r *= 0.85f;
    }
    return roots;
}

} // namespace velloran
