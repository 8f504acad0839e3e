#include "guides/FlowField.h"

#include "mesh/ScalpMesh.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

constexpr std::size_t pinsConsidered = 6;
constexpr std::size_t vertexGrain = 1024;
// Node ranges this small are scanned rather than walked.
constexpr uint32_t leafSize = 8;

// Unnormalised area-weighted normals summed at every vertex.
std::vector<Vec3f> vertexNormalSums(const ScalpMesh& scalp) {
    const std::vector<Vec3f>& p = scalp.points();
    std::vector<Vec3f> sums(p.size());
    for (const ScalpMesh::Triangle& t : scalp.triangles()) {
        const Vec3f n = cross(p[t[1]] - p[t[0]], p[t[2]] - p[t[0]]);
        for (const int32_t corner : t)
            sums[static_cast<std::size_t>(corner)] += n;
    }
    return sums;
}

// The nearest pins of a query, nearest first: the point index's tree walked with the distance
// to each subtree's box (summed over the axes cut so far) as its bound, which prunes far more
// than the distance to the last splitting plane alone.
struct NearestPins {
    const PointIndex& index;
    const float* query;
    std::size_t found = 0;
    std::size_t indices[pinsConsidered] = {};
    float distances[pinsConsidered] = {};

    // NaN distances rank after every number.
    static bool before(float d, float other) {
        return d < other || (std::isnan(other) && !std::isnan(d));
    }
    bool full() const { return found == pinsConsidered; }
    float squaredDistance(const Vec3f& p) const {
        const float dx = p.x - query[0];
        const float dy = p.y - query[1];
        const float dz = p.z - query[2];
        return (dx * dx + dy * dy) + dz * dz;
    }
    bool mayImprove(float bound) const { return !full() || bound < distances[found - 1]; }

    void offer(float d, std::size_t input) {
        if (full() && !before(d, distances[found - 1]))
            return;
        std::size_t s = full() ? found - 1 : found++;
        while (s > 0 && before(d, distances[s - 1])) {
            distances[s] = distances[s - 1];
            indices[s] = indices[s - 1];
            --s;
        }
        distances[s] = d;
        indices[s] = input;
    }

    // The node range [lo, hi), its box at squared distance `bound`, cut by `cuts` per axis.
    void search(uint32_t lo, uint32_t hi, float bound, float* cuts) {
        if (hi - lo <= leafSize) {
            for (uint32_t i = lo; i < hi; ++i)
                offer(squaredDistance(index.point(i)), index.order()[i]);
            return;
        }
        while (lo < hi) {
            const uint32_t m = lo + (hi - lo) / 2;
            const Vec3f p = index.point(m);
            const float pc[3] = {p.x, p.y, p.z};
            offer(squaredDistance(p), index.order()[m]);
            const int axis = index.axes()[m];
            const float delta = query[axis] - pc[axis];
            const bool upperNear = delta >= 0.0f;
            const uint32_t nearLo = upperNear ? m + 1 : lo;
            const uint32_t nearHi = upperNear ? hi : m;
            const uint32_t farLo = upperNear ? lo : m + 1;
            const uint32_t farHi = upperNear ? m : hi;
            search(nearLo, nearHi, bound, cuts);
            const float cut = delta * delta;
            const float farBound = bound + cut - cuts[axis];
            if (farLo >= farHi || !mayImprove(farBound))
                return;
            const float previous = cuts[axis];
            cuts[axis] = cut;
            search(farLo, farHi, farBound, cuts);
            cuts[axis] = previous;
            return;
        }
    }
};

// The least float whose root is at least `root` (0 for a root of 0 or below): the root rounds
// correctly and never falls as its argument grows, so s >= it exactly when sqrt(s) >= root.
float leastSquareWithRootAtLeast(float root) {
    if (!(root > 0.0f))
        return 0.0f;
    const float infinity = std::numeric_limits<float>::infinity();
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
        pinPositions_.push_back(barycentric(scalp, pin.location));
        pinDirections_.push_back(normalized(world));
        pinLines_.push_back(pin.line);
        pinSeqs_.push_back(pin.seq);
    }
    pinIndex_ = PointIndex(pinPositions_);
    for (const FlowSink& sink : flow.sinks) {
        // Written so that a NaN radius is left out.
        if (!scalp.isValidRoot(sink.location) || !(sink.radius > 0.0f))
            continue;
        sinkPositions_.push_back(barycentric(scalp, sink.location));
        sinkNormals_.push_back(normalized(scalp.normalAt(sink.location)));
        const float angle = sink.angle * 0.017453292f;
        sinkAngles_.push_back(angle);
        sinkRadii_.push_back(sink.radius);
        sinkReachSquares_.push_back(leastSquareWithRootAtLeast(sink.radius));
        sinkCentreSquares_.push_back(leastSquareWithRootAtLeast(sink.radius * 1e-6f));
        sinkCos_.push_back(static_cast<float>(std::cos(static_cast<double>(angle))));
        sinkSin_.push_back(static_cast<float>(std::sin(static_cast<double>(angle))));
    }
    if (empty())
        return;
    const std::vector<Vec3f> normals = vertexNormalSums(scalp);
    const std::vector<Vec3f>& points = scalp.points();
    vertexDirections_.resize(points.size());
    parallelFor(
        0, points.size(),
        [&](std::size_t i) {
            const Vec3f n = length(normals[i]) > 0.0f ? normalized(normals[i]) : Vec3f{0, 1, 0};
            vertexDirections_[i] = sample(points[i], n);
        },
        vertexGrain);
}

Vec3f FlowField::pinDirection(const Vec3f& position, const Vec3f& normal) const {
    return pinDirectionAcross(position, normalized(normal));
}

Vec3f FlowField::pinDirectionAcross(const Vec3f& position, const Vec3f& m) const {
    if (pinPositions_.empty())
        return {};
    const float query[3] = {position.x, position.y, position.z};
    NearestPins pins{pinIndex_, query};
    float cuts[3] = {0.0f, 0.0f, 0.0f};
    pins.search(0, static_cast<uint32_t>(pinIndex_.size()), 0.0f, cuts);
    const float* distances = pins.distances;
    const float nearest = std::max(1e-12f, distances[0]);
    Vec3f sum;
    for (std::size_t j = 0; j < pins.found; ++j) {
        const Vec3f& d = pinDirections_[pins.indices[j]];
        const Vec3f across = d - m * dot(m, d);
        const float len = length(across);
        if (len < 1e-6f)
            continue;
        const float w = nearest / (0.25f * nearest + distances[j]);
        sum += (across / len) * (w * w);
    }
    const float len = length(sum);
    return len > 1e-12f ? sum / len : Vec3f{};
}

Vec3f FlowField::sinkInfluence(std::size_t sink, const Vec3f& position, const Vec3f& normal,
                               float& weight) const {
    weight = 0.0f;
    const Vec3f m = normalized(normal);
    Vec3f r = position - sinkPositions_[sink];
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
    const float t = q < 0.35f ? 1.0f : 1.0f - (q - 0.35f) / 0.65f;
    weight = t * t * (3.0f - 2.0f * t);
    return away * sinkCos_[sink] + cross(m, away) * sinkSin_[sink];
}

Vec3f FlowField::sample(const Vec3f& position, const Vec3f& normal) const {
    const Vec3f m = normalized(normal);
    const Vec3f base = pinDirectionAcross(position, m);
    if (sinkPositions_.empty())
        return base;
    Vec3f sum;
    float total = 0.0f;
    for (std::size_t i = 0; i < sinkPositions_.size(); ++i) {
        Vec3f r = position - sinkPositions_[i];
        r = r - m * dot(m, r);
        // sinkInfluence's tests on the squared length, with the normal made unit once: most
        // sinks are out of reach, and a root and a unit normal for each took a third of the
        // sampling time.
        const float s = lengthSquared(r);
        if (s >= sinkReachSquares_[i] || s < sinkCentreSquares_[i])
            continue;
        float w = 0.0f;
        const Vec3f d = sinkTurn(i, r, std::sqrt(s), m, w);
        if (w <= 0.0f)
            continue;
        sum += d * w;
        total += w;
    }
    if (total <= 0.0f)
        return base;
    const float scale = total > 1.0f ? 1.0f / total : 1.0f;
    const float keep = 1.0f - std::min(total, 1.0f);
    const Vec3f v = sum * scale + base * keep;
    const float len = length(v);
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
        if (len >= 0.5f)
            return v / len;
        return sample(scalp.positionAt(location), normal);
    }
    return sample(onScalp ? barycentric(scalp, location) : Vec3f{}, normal);
}

} // namespace velloran
