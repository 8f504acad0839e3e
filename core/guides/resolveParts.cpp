/*
 * Finds partings by looking for places where hair flows away to both sides. Root directions are
 * spread onto scalp vertices, gathered into samples per fine grid cell, and smoothed back onto the
 * vertices. Each mesh edge whose two ends flow apart is then checked against the samples on both
 * sides, and the accepted crossing points are traced into polylines, smoothed and projected onto
 * the scalp. One length, the spacing, sets the scale of the grids, the falloff and the linking.
 * Parallel loops write separate slots that are collected in edge order, which keeps the result
 * independent of scheduling.
 */
#include "guides/resolveParts.h"

#include "guides/SampleGrid.h"
#include "guides/detail/traceCrossings.h"
#include "guides/partFromStroke.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace velloran {

namespace {

// Per scalp vertex, the root directions of the strands around it, weighted barycentrically.
struct VertexFlow {
    // Weighted sums, not means; they are divided by weight later, so densely covered vertices
    // count for more.
    std::vector<Vec3f> direction;
    std::vector<float> weight;
    uint64_t strandsUsed = 0;
};

// One occupied fine cell of the scalp. direction / weight is the cell's mean root direction.
struct DirectionSample {
    Vec3f position;
    Vec3f direction;
    Vec3f normal;
    float weight = 0.0f;
};

// What the smoothing and the split test read: the samples, their grid and the falloff.
struct SampleField {
    // The grid hands out indices into samples, so both must keep the same order.
    std::vector<DirectionSample> samples;
    SampleGrid grid;
    float radiusSquared = 0.0f;

    // (1 - x / r²)² inside the radius, else 0.
    float falloff(float x) const {
        // Written as a negation so that a NaN distance, or a radius of 0, gives 0 and never
        // reaches the division.
        if (!(x < radiusSquared))
            return 0.0f;
        const float q = 1.0f - x / radiusSquared;
        return q * q;
    }
};

Vec3f tangential(const Vec3f& v, const Vec3f& n) { return v - n * dot(n, v); }

// Adds each usable strand's first segment to the three corners of its root triangle. Strands with
// fewer than two points, an invalid root or a zero first segment are left out and not counted in
// strandsUsed, which later sets the spacing.
VertexFlow rootDirections(const StrandSet& strands, const ScalpMesh& scalp) {
    VertexFlow flow;
    flow.direction.assign(scalp.points().size(), Vec3f{});
    flow.weight.assign(scalp.points().size(), 0.0f);
    const std::vector<StrandRoot>& roots = strands.roots.get();
    for (uint64_t i = 0; i < strands.strandCount(); ++i) {
        const StrandRoot& root = roots[i];
        if (strands.strandPointCount(i) < 2 || !scalp.isValidRoot(root))
            continue;
        const Vec3f* p = strands.strandPoints(i);
        const Vec3f d = p[1] - p[0];
        const float len = length(d);
        if (len == 0.0f)
            continue;
        // Divides by the full segment length, not the tangential one, so hair lying flat counts
        // fully while hair standing along the normal adds almost no direction.
        const Vec3f t = tangential(d, scalp.normalAt(root)) / len;
        const ScalpMesh::Triangle& tri = scalp.triangles()[static_cast<std::size_t>(root.face)];
        // With u = 0.2 and v = 0.3 the corners get 0.5, 0.2 and 0.3, which sum to 1, so a strand
        // weighs the same wherever it sits in its triangle.
        const float w[3] = {1.0f - root.u - root.v, root.u, root.v};
        for (int k = 0; k < 3; ++k) {
            flow.direction[tri[k]] += t * w[k];
            flow.weight[tri[k]] += w[k];
        }
        ++flow.strandsUsed;
    }
    return flow;
}

// Merges the vertices of each fine cell into one sample, walking runs of equal cell keys; this
// relies on entries of one cell being adjacent. Cells without any strand weight yield no sample.
std::vector<DirectionSample> directionSamples(const ScalpMesh& scalp, const VertexFlow& flow,
                                              const SampleGrid& fine) {
    std::vector<DirectionSample> samples;
    const std::vector<Vec3f>& points = scalp.points();
    const std::vector<Vec3f>& normals = scalp.normals();
    const auto& entries = fine.entries;
    for (std::size_t begin = 0; begin < entries.size();) {
        std::size_t end = begin;
        Vec3f position, direction, normal;
        float weight = 0.0f;
        for (; end < entries.size() && entries[end].first == entries[begin].first; ++end) {
            const uint64_t v = entries[end].second;
            // Vertices that no strand reached must not pull the cell's position or normal.
            if (!(flow.weight[v] > 0.0f))
                continue;
            position += points[v] * flow.weight[v];
            direction += flow.direction[v];
            normal += normals[v];
            weight += flow.weight[v];
        }
        if (weight > 0.0f)
            samples.push_back({position / weight, direction, normalized(normal), weight});
        begin = end;
    }
    return samples;
}

// Gives each vertex the falloff-weighted sum of nearby sample directions, laid into its own
// tangent plane. The sums are not normalised, since the edge test needs their signs and the ratio
// between two ends. A vertex with no sample in reach gets zero.
std::vector<Vec3f> smoothedDirections(const ScalpMesh& scalp, const SampleField& field) {
    const std::vector<Vec3f>& points = scalp.points();
    const std::vector<Vec3f>& normals = scalp.normals();
    std::vector<Vec3f> directions(points.size());
    parallelFor(
        0, points.size(),
        [&](std::size_t v) {
            const Vec3f& p = points[v];
            const Vec3f& n = normals[v];
            Vec3f sum;
            field.grid.forEachNear(p, [&](uint64_t k) {
                const DirectionSample& s = field.samples[k];
                // Samples whose normal faces away from this vertex get weight 0, so hair on the
                // far side of a thin fold does not mix in.
                const float w =
                    std::max(dot(s.normal, n), 0.0f) * field.falloff(lengthSquared(s.position - p));
                sum += tangential(s.direction, n) * w;
            });
            directions[v] = sum;
        },
        512);
    return directions;
}

std::vector<std::array<int32_t, 2>> uniqueEdges(const ScalpMesh& scalp) {
    std::vector<std::array<int32_t, 2>> edges;
    edges.reserve(scalp.triangles().size() * 3);
    for (const ScalpMesh::Triangle& tri : scalp.triangles())
        for (int k = 0; k < 3; ++k) {
            const int32_t a = tri[k];
            const int32_t b = tri[(k + 1) % 3];
            // Ordering the ends makes (5, 2) and (2, 5) the same edge, so an edge shared by two
            // triangles is tested once.
            if (a != b)
                edges.push_back({std::min(a, b), std::max(a, b)});
        }
    // Sorting brings duplicates together for unique and also fixes the order of the crossings,
    // whose indices decide ties in the tracing.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

// Whether the hair on the two sides of the plane through x along `axis` flows away from it on
// both sides, in directions at least the split angle apart (cosine cs).
bool sidesSplit(const SampleField& field, const Vec3f& x, const Vec3f& n, const Vec3f& axis,
                float spacing, float cs) {
    // Starts at the full squared radius, so with no sample in reach the distance test below fails.
    float nearest = field.radiusSquared;
    Vec3f sums[2];
    float weights[2] = {0.0f, 0.0f};
    field.grid.forEachNear(x, [&](uint64_t k) {
        const DirectionSample& s = field.samples[k];
        const Vec3f offset = s.position - x;
        const float dd = lengthSquared(offset);
        nearest = std::min(nearest, dd);
        const float w = std::max(dot(s.normal, n), 0.0f) * field.falloff(dd);
        const float along = dot(offset, axis);
        // Samples within a quarter of the spacing from the plane are skipped, as hair rooted
        // almost on the parting belongs clearly to neither side.
        if (!(w > 0.0f) || std::fabs(along) < 0.25f * spacing)
            return;
        const int side = along < 0.0f ? 0 : 1;
        sums[side] += tangential(s.direction, n) * w;
        weights[side] += w * s.weight;
    });
    // Both sides need hair, and some sample must lie within half the falloff radius (a quarter of
    // its square), so a crossing in the middle of a bare patch is refused.
    if (!(weights[0] > 0.0f && weights[1] > 0.0f) || !(nearest <= 0.25f * field.radiusSquared))
        return false;
    const Vec3f mean0 = sums[0] / weights[0];
    const Vec3f mean1 = sums[1] / weights[1];
    const float length0 = length(mean0);
    const float length1 = length(mean1);
    // Means shorter than 0.2 are too upright or too mixed to show a direction. For axis x, means
    // (-0.6, 0.3) and (0.6, 0.3) point outwards with a dot product of -0.27; at a split angle of
    // 120 degrees the bound is 0.45 * -0.5 = -0.225, so they split.
    return length0 >= 0.2f && length1 >= 0.2f && dot(mean0, axis) < 0.0f &&
           dot(mean1, axis) > 0.0f && dot(mean0, mean1) <= length0 * cs * length1;
}

// The crossing point of edge (i, j) when the smoothed flow leaves it at both ends and the
// hair splits across it.
bool testSplitEdge(const ScalpMesh& scalp, const std::vector<Vec3f>& directions,
                   const SampleField& field, const std::array<int32_t, 2>& edge, float spacing,
                   float cs, Vec3f& crossing) {
    const Vec3f& pi = scalp.points()[edge[0]];
    const Vec3f& pj = scalp.points()[edge[1]];
    const Vec3f e = pj - pi;
    const float di = dot(e, directions[edge[0]]);
    const float dj = dot(e, directions[edge[1]]);
    // The flow at the first end must not point towards the second, nor the reverse. Requiring dj >
    // di rules out both being 0 and keeps the divisor below from vanishing.
    if (!(di <= 0.0f && dj >= 0.0f && dj > di))
        return false;
    // The point where the linearly interpolated flow along the edge is 0: di = -1 and dj = 3 give
    // a quarter of the way from the first end.
    const Vec3f x = pi + e * di / (di - dj);
    const Vec3f n = normalized(scalp.normals()[edge[0]] + scalp.normals()[edge[1]]);
    const Vec3f axis = normalized(tangential(e, n));
    if (axis == Vec3f{})
        return false;
    if (!sidesSplit(field, x, n, axis, spacing, cs))
        return false;
    crossing = x;
    return true;
}

// Evenly resampled at about half the spacing (2 to 256 points) and smoothed four times with
// the ends fixed.
std::vector<Vec3f> smoothPolyline(const std::vector<Vec3f>& polyline, float spacing) {
    const float length = polylineLength(polyline.data(), polyline.size());
    // A length of 3 at spacing 0.5 gives 12 steps and so 13 points. The limits are compared as
    // floats before the cast, so a huge or NaN count is never converted.
    const float wanted = std::ceil(length / (0.5f * spacing)) + 1.0f;
    const std::size_t n =
        wanted >= 256.0f ? 256 : (wanted > 2.0f ? static_cast<std::size_t>(wanted) : 2);
    std::vector<Vec3f> points = resamplePolyline(polyline.data(), polyline.size(), n, 1.0f);
    std::vector<Vec3f> previous(points.size());
    for (int pass = 0; pass < 4; ++pass) {
        // Each pass reads a copy of the last one, so points already moved do not affect their
        // neighbours within the same pass.
        previous = points;
        for (std::size_t i = 1; i + 1 < n; ++i)
            points[i] = 0.25f * previous[i - 1] + 0.5f * previous[i] + 0.25f * previous[i + 1];
    }
    return points;
}

} // namespace

PartSet resolveParts(const StrandSet& strands, const ScalpMesh& scalp, float splitAngle,
                     float minLength) {
    const std::vector<Vec3f>& points = scalp.points();
    const float area = scalp.totalArea();
    // Not "area <= 0": a NaN area (non-finite points) must not reach the grids either.
    if (points.empty() || scalp.triangles().empty() || !(area > 0.0f) ||
        scalp.normals().size() != points.size() || strands.strandCount() == 0)
        return {};

    const VertexFlow flow = rootDirections(strands, scalp);
    if (flow.strandsUsed == 0)
        return {};
    const float rootArea = std::sqrt(area);
    // Three times the mean distance between strands, but at least 0.05 of the area's root. For
    // area 4, 400 strands give 0.3, while 10000 would give 0.06 and are raised to 0.1.
    const float byDensity = 3.0f * std::sqrt(area / static_cast<float>(flow.strandsUsed));
    const float spacing = byDensity > 0.05f * rootArea ? byDensity : 0.05f * rootArea;

    Vec3f lo = points[0];
    Vec3f hi = points[0];
    for (const Vec3f& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const SampleGrid fine(points, lo, hi, spacing * 0.125f);
    std::vector<DirectionSample> samples = directionSamples(scalp, flow, fine);
    std::vector<Vec3f> samplePositions;
    samplePositions.reserve(samples.size());
    // The positions must be copied out here because samples is moved into the field just below.
    for (const DirectionSample& s : samples)
        samplePositions.push_back(s.position);
    const SampleField field{std::move(samples), SampleGrid(samplePositions, lo, hi, spacing),
                            spacing * spacing};
    const std::vector<Vec3f> directions = smoothedDirections(scalp, field);

    const std::vector<std::array<int32_t, 2>> edges = uniqueEdges(scalp);
    const float angle = std::clamp(splitAngle, 0.0f, 180.0f) * 3.1415927f / 180.0f;
    const auto cs = static_cast<float>(std::cos(static_cast<double>(angle)));
    // Bytes instead of vector<bool>, whose packed bits would let threads writing neighbouring
    // edges race.
    std::vector<uint8_t> marked(edges.size(), 0);
    std::vector<Vec3f> crossingAt(edges.size());
    parallelFor(
        0, edges.size(),
        [&](std::size_t k) {
            marked[k] =
                testSplitEdge(scalp, directions, field, edges[k], spacing, cs, crossingAt[k]) ? 1
                                                                                              : 0;
        },
        1024);

    std::vector<Vec3f> crossings;
    std::vector<float> radii;
    for (std::size_t k = 0; k < edges.size(); ++k) {
        if (!marked[k])
            continue;
        crossings.push_back(crossingAt[k]);
        // The linking radius follows the edge length, so crossings on neighbouring large triangles
        // still connect, with half the spacing as the floor on fine meshes.
        radii.push_back(
            std::max(1.5f * length(points[edges[k][1]] - points[edges[k][0]]), 0.5f * spacing));
    }
    if (crossings.empty())
        return {};
    const float minimumLength = rootArea * std::max(minLength, 0.0f);

    PartSet result;
    for (const std::vector<Vec3f>& polyline :
         detail::traceCrossings(crossings, radii, lo, hi, minimumLength)) {
        const std::string name = "auto" + std::to_string(result.parts.size() + 1);
        // Smoothing pulls the points off the surface, so they are projected back onto the scalp as
        // the part is made.
        result.parts.push_back(partFromPoints(name, smoothPolyline(polyline, spacing), scalp));
    }
    return result;
}

} // namespace velloran
