/*
 * Smooths or stamps float maps on a scalp mesh, with the channels of each vertex stored side by
 * side. A brush given by centre and radius is first turned into pairs of vertex and weight, and
 * that list goes to the overload that edits the values. Smoothing also needs the lists from
 * vertexNeighbors, which must be built from the same scalp. Edits touch only the channels selected
 * by the mask, pass through a clamp to 0 to 1, and return how many vertices changed. Sizes are
 * checked before anything is written.
 */
#include "images/vertexMapBrushes.h"

#include "images/SurfaceTopology.h"
#include "images/mapChannels.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace velloran {

namespace {

void checkSmoothing(const std::vector<float>& values, int32_t channels, const ScalpMesh& scalp,
                    const VertexNeighbors& neighbors) {
    checkMapChannels(channels, "smoothVertexMap");
    const std::size_t n = scalp.points().size();
    // Offsets hold one entry more than there are vertices, so that the list of vertex i runs from
    // offsets[i] to offsets[i + 1]. Only sizes are compared here, not the neighbour indices
    // themselves.
    if (values.size() != static_cast<std::size_t>(channels) * n ||
        neighbors.offsets.size() != n + 1)
        throw std::invalid_argument(
            "smoothVertexMap: one value per scalp vertex and channel, with the scalp's neighbors");
}

void checkStamping(const std::vector<float>& values, int32_t channels, const ScalpMesh& scalp) {
    checkMapChannels(channels, "stampVertexMap");
    if (values.size() != static_cast<std::size_t>(channels) * scalp.points().size())
        throw std::invalid_argument("stampVertexMap: one value per scalp vertex and channel");
}

// NaN differs from everything, itself included, so an entry that is or becomes NaN is stored and
// counted as changed.
bool differs(float a, float b) { return a != b || std::isnan(a) || std::isnan(b); }

} // namespace

// Links are gathered between welded representatives rather than raw vertices, so a seam where
// points are duplicated does not cut the surface. Each vertex then receives a copy of its
// representative's list. The lists name representatives only, and the number of entries may differ
// from the raw edges at a vertex.
VertexNeighbors vertexNeighbors(const ScalpMesh& scalp) {
    const std::size_t n = scalp.points().size();
    const std::vector<int32_t> weld = weldVertices(scalp.points());
    std::vector<std::pair<uint32_t, uint32_t>> links;
    // Three edges per triangle, each in both directions.
    links.reserve(6 * scalp.triangles().size());
    for (const auto& tri : scalp.triangles())
        for (int e = 0; e < 3; ++e) {
            const auto a = static_cast<uint32_t>(weld[static_cast<std::size_t>(tri[e])]);
            const auto b = static_cast<uint32_t>(weld[static_cast<std::size_t>(tri[(e + 1) % 3])]);
            // An edge whose ends were welded together would make a vertex its own neighbour.
            if (a != b) {
                links.emplace_back(a, b);
                links.emplace_back(b, a);
            }
        }
    std::sort(links.begin(), links.end());
    // An edge shared by two triangles was added twice. Left in, it would weigh double in the mean.
    links.erase(std::unique(links.begin(), links.end()), links.end());
    std::vector<uint32_t> listStart(n + 1, 0);
    for (const auto& link : links)
        ++listStart[link.first + 1];
    for (std::size_t i = 0; i < n; ++i)
        listStart[i + 1] += listStart[i];

    VertexNeighbors result;
    result.offsets.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const auto r = static_cast<std::size_t>(weld[i]);
        result.offsets[i + 1] = result.offsets[i] + (listStart[r + 1] - listStart[r]);
    }
    result.neighbors.reserve(result.offsets[n]);
    for (std::size_t i = 0; i < n; ++i) {
        const auto r = static_cast<std::size_t>(weld[i]);
        // The links are sorted by their first vertex, so one representative's neighbours lie
        // together and in ascending order.
        for (uint32_t k = listStart[r]; k < listStart[r + 1]; ++k)
            result.neighbors.push_back(links[k].second);
    }
    return result;
}

// Returns the vertices under the brush in ascending order, each at most once. The list is empty
// for a non-finite or non-positive brush, an empty mesh, or a centre with no surface within the
// radius.
std::vector<VertexWeight> brushVertexWeights(const ScalpMesh& scalp, const Vec3f& centre,
                                             float radius, const BrushWeightCallback& callback) {
    std::vector<VertexWeight> result;
    const bool finite = std::isfinite(centre.x) && std::isfinite(centre.y) &&
                        std::isfinite(centre.z) && std::isfinite(radius);
    if (!finite || !(radius > 0.0f) || scalp.triangles().empty())
        return result;
    const SurfacePoint hit = scalp.closestPoint(centre, radius);
    if (hit.location.face < 0)
        return result;
    std::vector<uint8_t> flags;
    // The search starts at the face nearest the centre. The flags it fills are not used
    // afterwards.
    const std::vector<int32_t> reached =
        sharedSurfaceTopology(scalp)->trianglesWithin(hit.location.face, centre, radius, flags);
    std::vector<uint32_t> candidates;
    candidates.reserve(3 * reached.size());
    for (const int32_t t : reached)
        for (const int32_t corner : scalp.triangles()[static_cast<std::size_t>(t)])
            candidates.push_back(static_cast<uint32_t>(corner));
    // Neighbouring triangles share corners. Without this step a shared vertex would be listed
    // several times and stamped once for each.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    const float r2 = radius * radius;
    const BrushFalloff falloff;
    for (const uint32_t i : candidates) {
        const Vec3f& p = scalp.points()[i];
        // A triangle that reaches into the brush can still have corners outside it. A vertex
        // exactly at the radius passes this test.
        if (lengthSquared(p - centre) > r2)
            continue;
        const float w = falloffWeightAt(p, centre, radius, falloff, callback);
        // Negative weights from a callback are kept here. Smoothing drops them, while stamping
        // looks at the sign of strength times weight.
        if (w != 0.0f)
            result.push_back({i, w});
    }
    return result;
}

// Works in two passes: new values are computed from the untouched map, then written. Writing at
// once would let a vertex see neighbours already smoothed, and the result would depend on the
// order of the weights.
int64_t smoothVertexMap(std::vector<float>& values, int32_t channels, int32_t mask,
                        const ScalpMesh& scalp, const VertexNeighbors& neighbors,
                        const std::vector<VertexWeight>& weights, float strength) {
    checkSmoothing(values, channels, scalp, neighbors);
    const int32_t m = effectiveChannelMask(channels, mask);
    const auto c = static_cast<std::size_t>(channels);
    const std::size_t n = scalp.points().size();
    std::vector<std::pair<std::size_t, float>> changes;
    for (const VertexWeight& entry : weights) {
        // The sign of the strength is ignored, so a negative strength smooths as well. The cap at
        // 1 stops at the mean instead of overshooting it.
        float s = std::fabs(strength) * entry.weight;
        if (s > 1.0f)
            s = 1.0f;
        // Weights of another scalp would index outside the map: they are skipped.
        if (!(s > 0.0f) || entry.vertex >= n)
            continue;
        const uint32_t first = neighbors.offsets[entry.vertex];
        const uint32_t last = neighbors.offsets[entry.vertex + 1];
        // A vertex without neighbours has nothing to average with and stays as it is.
        if (first == last)
            continue;
        for (std::size_t k = 0; k < c; ++k) {
            if (!(m & (1 << k)))
                continue;
            const float own = values[c * entry.vertex + k];
            float sum = own;
            for (uint32_t q = first; q < last; ++q)
                sum += values[c * neighbors.neighbors[q] + k];
            // The vertex itself is part of the mean. With own value 0.2 and neighbours 0.4 and 0.9
            // the mean is 0.5, and s = 0.5 moves the value to 0.35.
            const float mean = sum / static_cast<float>(last - first + 1);
            changes.emplace_back(c * entry.vertex + k,
                                 std::clamp(own + (mean - own) * s, 0.0f, 1.0f));
        }
    }
    int64_t count = 0;
    // Starts at a value no real vertex index takes, so the first change is counted.
    std::size_t lastCounted = static_cast<std::size_t>(-1);
    for (const auto& [index, next] : changes) {
        if (!differs(values[index], next))
            continue;
        values[index] = next;
        // Dividing by the channel count recovers the vertex: with 3 channels, index 7 is channel 1
        // of vertex 2. Channels of one entry are adjacent in the list, so comparing with the last
        // counted vertex is enough to count it once.
        if (index / c != lastCounted) {
            lastCounted = index / c;
            ++count;
        }
    }
    return count;
}

int64_t smoothVertexMap(std::vector<float>& values, int32_t channels, int32_t mask,
                        const ScalpMesh& scalp, const VertexNeighbors& neighbors,
                        const Vec3f& centre, float radius, float strength,
                        const BrushWeightCallback& callback) {
    // Checked before the brush is evaluated, so bad sizes throw without the callback being run.
    checkSmoothing(values, channels, scalp, neighbors);
    return smoothVertexMap(values, channels, mask, scalp, neighbors,
                           brushVertexWeights(scalp, centre, radius, callback), strength);
}

int64_t smoothVertexMap(std::vector<float>& values, const ScalpMesh& scalp,
                        const VertexNeighbors& neighbors, const Vec3f& centre, float radius,
                        float strength, const BrushWeightCallback& callback) {
    // One channel, with mask 1 selecting it.
    return smoothVertexMap(values, 1, 1, scalp, neighbors, centre, radius, strength, callback);
}

// Moves each weighted vertex toward the target in place. One pass is enough because a new value
// depends on the old one at the same vertex only. A vertex listed twice is moved twice and counted
// for each move.
int64_t stampVertexMap(std::vector<float>& values, int32_t channels, int32_t mask,
                       const ScalpMesh& scalp, const std::vector<VertexWeight>& weights,
                       float strength, const std::array<float, 4>& target) {
    checkStamping(values, channels, scalp);
    const int32_t m = effectiveChannelMask(channels, mask);
    const auto c = static_cast<std::size_t>(channels);
    const std::size_t n = scalp.points().size();
    int64_t count = 0;
    for (const VertexWeight& entry : weights) {
        float h = strength * entry.weight;
        // Written as a negated test so that NaN is dropped along with zero and negative amounts.
        if (!(h > 0.0f) || entry.vertex >= n)
            continue;
        if (h > 1.0f)
            h = 1.0f;
        bool stored = false;
        for (std::size_t k = 0; k < c; ++k) {
            if (!(m & (1 << k)))
                continue;
            float& value = values[c * entry.vertex + k];
            // A value of 0.2 with target 1 and h = 0.25 becomes 0.4. At h = 1 the target is
            // reached, up to rounding.
            const float next = std::clamp(value + (target[k] - value) * h, 0.0f, 1.0f);
            if (differs(value, next)) {
                value = next;
                stored = true;
            }
        }
        // Counts the vertex once, however many of its channels changed.
        count += stored ? 1 : 0;
    }
    return count;
}

int64_t stampVertexMap(std::vector<float>& values, int32_t channels, int32_t mask,
                       const ScalpMesh& scalp, const Vec3f& centre, float radius, float strength,
                       const std::array<float, 4>& target, const BrushWeightCallback& callback) {
    checkStamping(values, channels, scalp);
    return stampVertexMap(values, channels, mask, scalp,
                          brushVertexWeights(scalp, centre, radius, callback), strength, target);
}

int64_t stampVertexMap(std::vector<float>& values, const ScalpMesh& scalp, const Vec3f& centre,
                       float radius, float strength, float value,
                       const BrushWeightCallback& callback) {
    // With a single channel only the first target entry is read. The other three just fill the
    // array.
    return stampVertexMap(values, 1, 1, scalp, centre, radius, strength,
                          {value, value, value, value}, callback);
}

} // namespace velloran
