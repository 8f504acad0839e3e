/*
 * Resolves flow pins and sinks onto a scalp once, then answers direction queries from the result.
 * The constructor drops unusable entries, builds the pin and sink grids on one shared lattice and
 * last samples the field at each vertex. A sample finds its lattice cell, fetches the nearest pins
 * and the possible sinks with it, weighs the pins and lets the sinks take over some or all of that
 * direction. directionAt interpolates the vertex cache and samples afresh where that won't do. The
 * scalar and four-lane versions keep the same order of operations so that their bits match; change
 * them together.
 */
#include "guides/FlowField.h"

#include "guides/detail/nearestPinsInTree.h"
#include "mesh/ScalpMesh.h"
#include "strands/detail/Vec3x4.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace velloran {

using detail::broadcast;
using detail::Float4;
using detail::gather;
using detail::lanes;
using detail::laneVector;
using detail::Mask4;
using detail::select;
using detail::sqrt4;
using detail::store4;
using detail::Vec3x4;

namespace {

constexpr std::size_t vertexGrain = 1024;

// Unnormalised area-weighted normals summed at every vertex.
std::vector<Vec3f> vertexNormalSums(const ScalpMesh& scalp) {
    const std::vector<Vec3f>& p = scalp.points();
    std::vector<Vec3f> sums(p.size());
    for (const ScalpMesh::Triangle& t : scalp.triangles()) {
        // The cross product is twice the triangle's area long, so leaving it unnormalised is what
        // gives larger triangles more weight; a triangle without area adds nothing.
        const Vec3f n = cross(p[t[1]] - p[t[0]], p[t[2]] - p[t[0]]);
        for (const int32_t corner : t)
            sums[static_cast<std::size_t>(corner)] += n;
    }
    return sums;
}

// The least float whose root is at least `root` (0 for a root of 0 or below): the root rounds
// correctly and never falls as its argument grows, so s >= it exactly when sqrt(s) >= root.
float leastSquareWithRootAtLeast(float root) {
    if (!(root > 0.0f))
        return 0.0f;
    const float infinity = std::numeric_limits<float>::infinity();
    // The double product of two floats is exact, so rounding it lands close to the answer and the
    // loops only step between neighbouring floats. A root so small that its square rounds to 0 is
    // stepped up by the second loop.
    float s = static_cast<float>(static_cast<double>(root) * static_cast<double>(root));
    while (s > 0.0f && std::sqrt(std::nextafter(s, 0.0f)) >= root)
        s = std::nextafter(s, 0.0f);
    while (std::sqrt(s) < root)
        s = std::nextafter(s, infinity);
    return s;
}

Vec3f barycentric(const ScalpMesh& scalp, const StrandRoot& location) {
    const ScalpMesh::Triangle& t = scalp.triangles()[static_cast<std::size_t>(location.face)];
    const std::vector<Vec3f>& p = scalp.points();
    // With u = 0.2 and v = 0.3 the corners weigh 0.5, 0.2 and 0.3. The face isn't checked here, so
    // callers test isValidRoot first.
    return p[t[0]] * (1.0f - location.u - location.v) + p[t[1]] * location.u + p[t[2]] * location.v;
}

} // namespace

FlowField::FlowField(const FlowSet& flow, const ScalpMesh& scalp)
    : key_(hashCombine(flowSetHash(flow), scalp.surfaceKey())) {
    for (const FlowPin& pin : flow.pins) {
        if (!scalp.isValidRoot(pin.location))
            continue;
        const Vec3f world = flowSurfaceFrame(scalp, pin.location).toWorld(pin.dir);
        if (!(length(world) >= 1e-8f))
            continue;
        // The four lists grow together, so an index found among the positions picks the matching
        // direction.
        pinPositions_.push_back(barycentric(scalp, pin.location));
        pinDirections_.push_back(normalized(world));
        pinLines_.push_back(pin.line);
        pinSeqs_.push_back(pin.seq);
    }
    pinIndex_ = PointIndex(pinPositions_);
    pinGrid_ = detail::PinCandidateGrid(pinIndex_, pinPositions_, scalp.points());
    for (const FlowSink& sink : flow.sinks) {
        // Written so that a NaN radius is left out.
        if (!scalp.isValidRoot(sink.location) || !(sink.radius > 0.0f))
            continue;
        sinkPositions_.push_back(barycentric(scalp, sink.location));
        sinkNormals_.push_back(normalized(scalp.normalAt(sink.location)));
        const float angle = sink.angle * 0.017453292f;
        sinkAngles_.push_back(angle);
        sinkRadii_.push_back(sink.radius);
        // Limits on squared lengths let blendSinks reject a sink before taking a root, with the
        // same outcome as comparing the length itself.
        sinkReaches_.push_back(leastSquareWithRootAtLeast(sink.radius));
        sinkCentres_.push_back(leastSquareWithRootAtLeast(sink.radius * 1e-6f));
        sinkCos_.push_back(static_cast<float>(std::cos(static_cast<double>(angle))));
        sinkSin_.push_back(static_cast<float>(std::sin(static_cast<double>(angle))));
        everySink_.push_back(static_cast<uint32_t>(everySink_.size()));
    }
    // An empty field keeps no vertex cache; directionAt then goes through sample, which returns
    // zero.
    if (empty())
        return;
    const std::vector<Vec3f> normals = vertexNormalSums(scalp);
    const std::vector<Vec3f>& points = scalp.points();
    // Taking the pin grid's own lattice makes one cell number valid in both grids; the radii
    // decide it only when the pin grid is empty.
    lattice_ = pinGrid_.empty() ? detail::SinkReachGrid::latticeFor(sinkRadii_, points)
                                : pinGrid_.lattice();
    if (!sinkPositions_.empty())
        sinkGrid_ = detail::SinkReachGrid(lattice_, sinkPositions_, sinkRadii_, points, normals);
    vertexDirections_.resize(points.size());
    // Must come last: sample reads the pins, sinks, grids and lattice set above, though not the
    // cache being filled. Each call writes only its own element, so the calls can run at once.
    parallelFor(
        0, points.size(),
        [&](std::size_t i) {
            // A vertex in no triangle, or whose triangles' normals cancel, has no normal to scale
            // and takes the y axis.
            const Vec3f n = length(normals[i]) > 0.0f ? normalized(normals[i]) : Vec3f{0, 1, 0};
            vertexDirections_[i] = sample(points[i], n);
        },
        vertexGrain);
}

Vec3f FlowField::pinDirection(const Vec3f& position, const Vec3f& normal) const {
    return pinDirectionAcross(lattice_.cellOf(position), position, normalized(normal));
}

// Candidates for one point, nearest first, with squared distances. Entries from found on are not
// to be read.
struct FlowField::NearestPins {
    std::size_t found;
    std::size_t indices[detail::flowPinsConsidered];
    float distances[detail::flowPinsConsidered];
};

void FlowField::nearestPins(int64_t cell, const Vec3f& position, NearestPins& near) const {
    // A yes from the grid is taken as a full list; the tree reports how many it found, fewer when
    // the field has fewer pins.
    near.found = pinGrid_.nearest(cell, position, near.indices, near.distances)
                     ? detail::flowPinsConsidered
                     : detail::nearestPinsInTree(pinIndex_, position, near.indices, near.distances);
}

Vec3f FlowField::pinDirectionAcross(int64_t cell, const Vec3f& position, const Vec3f& m) const {
    if (pinPositions_.empty())
        return {};
    NearestPins near;
    nearestPins(cell, position, near);
    return weighPins(near, m);
}

Vec3f FlowField::weighPins(const NearestPins& near, const Vec3f& m) const {
    const std::size_t found = near.found;
    const std::size_t* indices = near.indices;
    const float* distances = near.distances;
    // The floor keeps the weight below from becoming 0 / 0 on top of a pin.
    const float nearest = std::max(1e-12f, distances[0]);
    // The pins' weighted directions across the normal four lanes a step, each lane the scalar
    // expression's bits; the sum stays in pin order.
    const auto direction = [&](std::size_t j) {
        return j < found ? pinDirections_[indices[j]] : Vec3f{};
    };
    const auto distance = [&](std::size_t j) { return j < found ? distances[j] : 0.0f; };
    const Float4 mx = broadcast(m.x);
    const Float4 my = broadcast(m.y);
    const Float4 mz = broadcast(m.z);
    const Float4 n = broadcast(nearest);
    float lengths[8], wx[8], wy[8], wz[8];
    for (std::size_t j = 0; j < found; j += 4) {
        const Vec3f d[4] = {direction(j), direction(j + 1), direction(j + 2), direction(j + 3)};
        const Float4 dx = lanes(d[0].x, d[1].x, d[2].x, d[3].x);
        const Float4 dy = lanes(d[0].y, d[1].y, d[2].y, d[3].y);
        const Float4 dz = lanes(d[0].z, d[1].z, d[2].z, d[3].z);
        const Float4 squares =
            lanes(distance(j), distance(j + 1), distance(j + 2), distance(j + 3));
        const Float4 along = (mx * dx + my * dy) + mz * dz;
        const Float4 ax = dx - mx * along;
        const Float4 ay = dy - my * along;
        const Float4 az = dz - mz * along;
        const Float4 len = sqrt4((ax * ax + ay * ay) + az * az);
        // Weights depend on distance relative to the nearest pin. The nearest gets 1 / 1.25 = 0.8,
        // squared 0.64; one twice as far has four times the squared distance and gets 1 / 4.25 =
        // 0.24, squared 0.055.
        const Float4 w = n / (broadcast(0.25f) * n + squares);
        const Float4 ww = w * w;
        store4(&lengths[j], len);
        store4(&wx[j], (ax / len) * ww);
        store4(&wy[j], (ay / len) * ww);
        store4(&wz[j], (az / len) * ww);
    }
    Vec3f sum;
    // A pin pointing along the normal has no direction across it, and its division by a near-zero
    // length above is thrown away here.
    for (std::size_t j = 0; j < found; ++j)
        if (!(lengths[j] < 1e-6f))
            sum += Vec3f{wx[j], wy[j], wz[j]};
    const float len = length(sum);
    return len > 1e-12f ? sum / len : Vec3f{};
}

void FlowField::weighPinsOfFour(const NearestPins* near, const Vec3f* m, Vec3f* out) const {
    // weighPins' steps with a point in each lane instead of a pin: no lane is spent on the
    // seventh and eighth pins, and four points' roots and divisions go at once. A pin left out
    // adds +0, which leaves the sum's bits as they were: starting at +0 it is never -0.
    const auto direction = [&](int lane, std::size_t j) {
        const NearestPins& p = near[lane];
        return j < p.found ? pinDirections_[p.indices[j]] : Vec3f{};
    };
    const auto distance = [&](int lane, std::size_t j) {
        return j < near[lane].found ? near[lane].distances[j] : 0.0f;
    };
    const Vec3x4 n = gather(m[0], m[1], m[2], m[3]);
    const auto nearest = [&](int lane) { return std::max(1e-12f, near[lane].distances[0]); };
    const Float4 closest = lanes(nearest(0), nearest(1), nearest(2), nearest(3));
    const Float4 zero = broadcast(0.0f);
    Vec3x4 sum{zero, zero, zero};
    // Runs the full count for all lanes, since the points may have found different numbers. A
    // missing pin reads as a zero direction, so its length is 0 and the mask below drops it.
    for (std::size_t j = 0; j < detail::flowPinsConsidered; ++j) {
        const Vec3x4 d = gather(direction(0, j), direction(1, j), direction(2, j), direction(3, j));
        const Float4 squares =
            lanes(distance(0, j), distance(1, j), distance(2, j), distance(3, j));
        const Float4 along = (n.x * d.x + n.y * d.y) + n.z * d.z;
        const Float4 ax = d.x - n.x * along;
        const Float4 ay = d.y - n.y * along;
        const Float4 az = d.z - n.z * along;
        const Float4 len = sqrt4((ax * ax + ay * ay) + az * az);
        const Float4 w = closest / (broadcast(0.25f) * closest + squares);
        const Float4 ww = w * w;
        const Mask4 counts = ~(len < broadcast(1e-6f));
        sum.x = sum.x + select(counts, (ax / len) * ww, zero);
        sum.y = sum.y + select(counts, (ay / len) * ww, zero);
        sum.z = sum.z + select(counts, (az / len) * ww, zero);
    }
    const Float4 len = sqrt4((sum.x * sum.x + sum.y * sum.y) + sum.z * sum.z);
    const Mask4 longEnough = len > broadcast(1e-12f);
    const Vec3x4 unit{select(longEnough, sum.x / len, zero), select(longEnough, sum.y / len, zero),
                      select(longEnough, sum.z / len, zero)};
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = laneVector(unit, lane);
}

Vec3f FlowField::sinkInfluence(std::size_t sink, const Vec3f& position, const Vec3f& normal,
                               float& weight) const {
    // Set first, so the early return for a point out of reach or at the centre leaves 0.
    weight = 0.0f;
    const Vec3f m = normalized(normal);
    Vec3f r = position - sinkPositions_[sink];
    // Only the part across the normal counts as distance, so height above the surface doesn't take
    // a point out of reach.
    r = r - m * dot(m, r);
    const float d = length(r);
    const float radius = sinkRadii_[sink];
    if (d >= radius || d < radius * 1e-6f)
        return {};
    return sinkTurn(sink, r, d, m, weight);
}

Vec3f FlowField::sinkTurn(std::size_t sink, const Vec3f& r, float d, const Vec3f& m,
                          float& weight) const {
    const Vec3f away = r / d;
    const float q = d / sinkRadii_[sink];
    // At q = 0.675, t is 1 - 0.325 / 0.65 = 0.5 and the weight is 0.25 * 2 = 0.5.
    const float t = q < 0.35f ? 1.0f : 1.0f - (q - 0.35f) / 0.65f;
    weight = t * t * (3.0f - 2.0f * t);
    // Turns the outward direction by the sink's angle about m: 0° flows straight out, 180°
    // straight in, and 70° gives 0.34 outward and 0.94 sideways. This needs m to be unit and r to
    // lie across it.
    return away * sinkCos_[sink] + cross(m, away) * sinkSin_[sink];
}

Vec3f FlowField::sample(const Vec3f& position, const Vec3f& normal) const {
    const Vec3f m = normalized(normal);
    const int64_t cell = lattice_.cellOf(position);
    const Vec3f base = pinDirectionAcross(cell, position, m);
    if (sinkPositions_.empty())
        return base;
    return blendSinks(sinksNear(cell, m), position, m, base);
}

void FlowField::sample(const Vec3f* positions, const Vec3f* normals, std::size_t count,
                       Vec3f* out) const {
    // 64 points a stage keep the stages' scratch on the stack and in the first-level cache.
    constexpr std::size_t stage = 64;
    Vec3f m[stage];
    int64_t cells[stage];
    NearestPins near[stage];
    for (std::size_t first = 0; first < count; first += stage) {
        const std::size_t n = std::min(stage, count - first);
        const Vec3f* p = positions + first;
        // out must not overlap positions: p[k] is read again for the sinks after v[k] has been
        // written.
        Vec3f* v = out + first;
        // The lists are far apart in memory and out of cache after the closest-point queries
        // of a display: asked for together, their misses overlap.
        for (std::size_t k = 0; k < n; ++k) {
            m[k] = normalized(normals[first + k]);
            cells[k] = lattice_.cellOf(p[k]);
            pinGrid_.prefetch(cells[k]);
            sinkGrid_.prefetch(cells[k]);
        }
        if (pinPositions_.empty()) {
            std::fill(v, v + n, Vec3f{});
        } else {
            for (std::size_t k = 0; k < n; ++k)
                nearestPins(cells[k], p[k], near[k]);
            std::size_t k = 0;
            for (; k + 4 <= n; k += 4)
                weighPinsOfFour(near + k, m + k, v + k);
            for (; k < n; ++k)
                v[k] = weighPins(near[k], m[k]);
        }
        // Most points have no sink near: for them the direction is the pins', without a call.
        if (!sinkPositions_.empty())
            for (std::size_t k = 0; k < n; ++k) {
                const std::span<const uint32_t> sinks = sinksNear(cells[k], m[k]);
                if (!sinks.empty())
                    v[k] = blendSinks(sinks, p[k], m[k], v[k]);
            }
    }
}

std::span<const uint32_t> FlowField::sinksNear(int64_t cell, const Vec3f& m) const {
    // Testing all 20 of the display benchmark's sinks, four a step, took a fifth of the
    // sampling time, though most are out of reach.
    std::span<const uint32_t> sinks = everySink_;
    // sinks starts as the full list and keeps it where the grid has no answer. Either list may
    // hold sinks out of reach, so blendSinks tests each one again.
    sinkGrid_.sinksNear(cell, m, sinks);
    return sinks;
}

Vec3f FlowField::blendSinks(std::span<const uint32_t> sinks, const Vec3f& position, const Vec3f& m,
                            const Vec3f& base) const {
    // sinkInfluence's tests on squared lengths, with the normal made unit once.
    Vec3f sum;
    float total = 0.0f;
    for (const uint32_t k : sinks) {
        Vec3f r = position - sinkPositions_[k];
        r = r - m * dot(m, r);
        const float s = lengthSquared(r);
        if (s >= sinkReaches_[k] || s < sinkCentres_[k])
            continue;
        float w = 0.0f;
        const Vec3f d = sinkTurn(k, r, std::sqrt(s), m, w);
        if (w <= 0.0f)
            continue;
        sum += d * w;
        total += w;
    }
    if (total <= 0.0f)
        return base;
    // The pins keep what the sinks leave. A total of 0.4 keeps 0.6 of base; two sinks at 0.8 total
    // 1.6, are scaled by 0.625 and keep none of it.
    const float scale = total > 1.0f ? 1.0f / total : 1.0f;
    const float keep = 1.0f - std::min(total, 1.0f);
    const Vec3f v = sum * scale + base * keep;
    const float len = length(v);
    // Falls back to the pins' direction when the blend cancels. With no pins base is zero, and
    // even a faint sink gives a unit vector.
    return len > 1e-12f ? v / len : base;
}

Vec3f FlowField::directionAt(const ScalpMesh& scalp, const StrandRoot& location,
                             const Vec3f& normal) const {
    const bool onScalp = scalp.isValidRoot(location);
    if (onScalp && !vertexDirections_.empty() &&
        vertexDirections_.size() == scalp.points().size()) {
        const ScalpMesh::Triangle& t = scalp.triangles()[static_cast<std::size_t>(location.face)];
        const auto& D = vertexDirections_;
        Vec3f v = D[static_cast<std::size_t>(t[0])] * (1.0f - location.u - location.v) +
                  D[static_cast<std::size_t>(t[1])] * location.u +
                  D[static_cast<std::size_t>(t[2])] * location.v;
        const Vec3f m = normalized(normal);
        v = v - m * dot(m, v);
        const float len = length(v);
        // Disagreeing corners shorten the blend. Halfway along an edge, directions 90° apart leave
        // 0.71 and pass; opposite ones leave 0, which has no direction to scale, and are sampled
        // afresh.
        if (len >= 0.5f)
            return v / len;
        return sample(scalp.positionAt(location), normal);
    }
    return sample(onScalp ? barycentric(scalp, location) : Vec3f{}, normal);
}

} // namespace velloran
