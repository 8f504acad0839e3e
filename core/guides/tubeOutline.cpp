/*
 * Turns a closed control outline into dense or evenly spaced points and measures the result:
 * signed distance, area, self-intersection and deepest interior point. Outlines are plain point
 * lists whose last point joins back to the first, so the loops wrap their indices or start from
 * the last point. The distance function carries the pole search, which calls it for every grid
 * node, so that search costs nodes times points. findTubePole looks only around [-1, 1] in both
 * axes, the box that fitOutlineToSquare produces.
 */
#include "guides/tubeOutline.h"

#include "guides/TubeProfile.h"
#include "guides/detail/profileDistance.h"
#include "guides/detail/scaledOutlineSignedDistance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

// u is not clamped: appendCatmullRomEdge relies on values outside 0..1 to extrapolate.
ProfilePoint lerp(const ProfilePoint& a, const ProfilePoint& b, float u) {
    return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
}

// Knot spacing of the centripetal parameterisation, kept above 0 for repeated points.
float knotStep(const ProfilePoint& a, const ProfilePoint& b) {
    return std::max(1e-4f, std::sqrt(detail::profileDistance(a, b)));
}

// Evaluates the curve between p1 and p2 by repeated interpolation: three points from neighbouring
// pairs, then two, then one. p0 and p3 only shape the tangents. It emits p1 but not p2, since j
// stops before m and the next edge starts with p2.
void appendCatmullRomEdge(const ProfilePoint& p0, const ProfilePoint& p1, const ProfilePoint& p2,
                          const ProfilePoint& p3, uint64_t m, std::vector<ProfilePoint>& out) {
    const float t0 = 0.0f;
    const float t1 = knotStep(p0, p1);
    const float t2 = t1 + knotStep(p1, p2);
    const float t3 = t2 + knotStep(p2, p3);
    for (uint64_t j = 0; j < m; ++j) {
        const float t = t1 + (t2 - t1) * static_cast<float>(j) / static_cast<float>(m);
        // t runs from t1 towards t2, so this factor is at least 1 and a1 lies on or beyond p1;
        // likewise a3 lies on or before p2.
        const ProfilePoint a1 = lerp(p0, p1, (t - t0) / (t1 - t0));
        const ProfilePoint a2 = lerp(p1, p2, (t - t1) / (t2 - t1));
        const ProfilePoint a3 = lerp(p2, p3, (t - t2) / (t3 - t2));
        const ProfilePoint b1 = lerp(a1, a2, (t - t0) / (t2 - t0));
        const ProfilePoint b2 = lerp(a2, a3, (t - t1) / (t3 - t1));
        out.push_back(lerp(b1, b2, (t - t1) / (t2 - t1)));
    }
}

// The cross product of pq and pr: positive when r is left of the line from p to q, 0 when all
// three are collinear. For (0, 0), (2, 0), (1, 3) it is 3 * 2 = 6.
float orient(const ProfilePoint& p, const ProfilePoint& q, const ProfilePoint& r) {
    return (r.y - p.y) * (q.x - p.x) - (q.y - p.y) * (r.x - p.x);
}

// Decides whether p is on segment ab only once p is known to be collinear with it. The bounds are
// inclusive, so end points count.
bool inBox(const ProfilePoint& p, const ProfilePoint& a, const ProfilePoint& b) {
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

// Zero is opposite to nothing, which leaves touching segments to the box tests in
// segmentsIntersect.
bool oppositeSigns(float a, float b) { return (a > 0.0f && b < 0.0f) || (a < 0.0f && b > 0.0f); }

bool boxesOverlap(const ProfilePoint& a, const ProfilePoint& b, const ProfilePoint& c,
                  const ProfilePoint& d) {
    return std::max(a.x, b.x) >= std::min(c.x, d.x) && std::max(c.x, d.x) >= std::min(a.x, b.x) &&
           std::max(a.y, b.y) >= std::min(c.y, d.y) && std::max(c.y, d.y) >= std::min(a.y, b.y);
}

// Visits x0 + i * span / steps, i = 0..steps (outer), and the same in y (inner), keeping a point
// as the best only when its signed distance is strictly larger.
void searchPoleGrid(const std::vector<ProfilePoint>& outline, float x0, float y0, float span,
                    int steps, ProfilePoint& best, float& bestValue) {
    // Each offset is computed from i rather than summed, so rounding does not build up across the
    // grid.
    const auto step = [&](int i) {
        return static_cast<float>(i) * span / static_cast<float>(steps);
    };
    for (int i = 0; i <= steps; ++i) {
        const float x = x0 + step(i);
        for (int j = 0; j <= steps; ++j) {
            const float y = y0 + step(j);
            const float value = outlineSignedDistance(outline, x, y);
            if (value > bestValue) {
                bestValue = value;
                best = {x, y};
            }
        }
    }
}

} // namespace

uint64_t tubeSamplesPerEdge(uint64_t n) {
    return std::clamp<uint64_t>(512 / std::max<uint64_t>(n, 1), 4, 16);
}

std::vector<ProfilePoint> resampleTubeOutline(const std::vector<ProfilePoint>& points, bool smooth,
                                              uint64_t m) {
    const std::size_t n = points.size();
    std::vector<ProfilePoint> out;
    // Must come before any use of at, which takes the index modulo n.
    if (n == 0)
        return out;
    out.reserve(n * m);
    const auto at = [&](std::size_t k) -> const ProfilePoint& { return points[k % n]; };
    for (std::size_t k = 0; k < n; ++k) {
        if (smooth) {
            // Adding n - 1 gives the previous point without going below 0 in unsigned arithmetic.
            // With fewer than four points the same point fills several roles.
            appendCatmullRomEdge(at(k + n - 1), at(k), at(k + 1), at(k + 2), m, out);
            continue;
        }
        const ProfilePoint& a = at(k);
        const ProfilePoint& b = at(k + 1);
        const float fm = static_cast<float>(m);
        for (uint64_t j = 0; j < m; ++j) {
            const float fj = static_cast<float>(j);
            out.push_back({a.x + (b.x - a.x) * fj / fm, a.y + (b.y - a.y) * fj / fm});
        }
    }
    return out;
}

std::vector<ProfilePoint> denseTubeOutline(const std::vector<ProfilePoint>& points, bool smooth) {
    if (points.size() < 3)
        return points;
    return resampleTubeOutline(points, smooth, tubeSamplesPerEdge(points.size()));
}

std::vector<ProfilePoint> evenTubeOutline(const std::vector<ProfilePoint>& points, uint64_t count) {
    const std::size_t q = points.size();
    std::vector<ProfilePoint> out;
    if (q == 0)
        return out;
    // lengths[k] is the distance along the outline from point 0 to point k, and lengths[q] is the
    // full perimeter with the closing edge.
    std::vector<float> lengths(q + 1, 0.0f);
    for (std::size_t k = 0; k < q; ++k)
        lengths[k + 1] = lengths[k] + detail::profileDistance(points[k], points[(k + 1) % q]);
    out.reserve(count);
    std::size_t c = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const float d = static_cast<float>(i) * lengths[q] / static_cast<float>(count);
        // d never decreases, so c only moves forward. The <= steps over segments of no length, and
        // the bound keeps c on the closing edge at the latest, so c + 1 stays a valid index into
        // lengths.
        while (c + 1 < q && lengths[c + 1] <= d)
            ++c;
        const float span = lengths[c + 1] - lengths[c];
        // For the square with count 8, i = 3 gives d = 3 on the edge covering 2..4, so f = 0.5 and
        // the point is (1, 0). The zero case covers outlines whose points all coincide.
        const float f = span > 0.0f ? (d - lengths[c]) / span : 0.0f;
        const ProfilePoint& a = points[c];
        const ProfilePoint& b = points[(c + 1) % q];
        out.push_back({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)});
    }
    return out;
}

void fitOutlineToSquare(std::vector<ProfilePoint>& points) {
    if (points.empty())
        return;
    ProfilePoint lo = points[0];
    ProfilePoint hi = points[0];
    for (const ProfilePoint& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    const float cx = (lo.x + hi.x) / 2.0f;
    const float cy = (lo.y + hi.y) / 2.0f;
    // The lower bound avoids dividing by 0 on a flat axis.
    const float ex = std::max(hi.x - lo.x, 1e-6f);
    const float ey = std::max(hi.y - lo.y, 1e-6f);
    for (ProfilePoint& p : points)
        p = {(p.x - cx) * 2.0f / ex, (p.y - cy) * 2.0f / ey};
}

namespace detail {

// Only the outline's y is scaled; x, y and the returned distance are already in the scaled space.
float scaledOutlineSignedDistance(const std::vector<ProfilePoint>& points, float yScale, float x,
                                  float y) {
    const std::size_t n = points.size();
    if (n == 0)
        return -std::numeric_limits<float>::infinity();
    bool inside = false;
    float best = std::numeric_limits<float>::infinity();
    // Starting from the last point makes the first pass handle the closing edge.
    ProfilePoint a{points[n - 1].x, points[n - 1].y * yScale};
    for (std::size_t k = 0; k < n; ++k) {
        const ProfilePoint b{points[k].x, points[k].y * yScale};
        // The edge must have one end above y and the other at or below it, so a vertex level with
        // y is not counted twice. Horizontal edges fail this test, which keeps the divisor from
        // being 0.
        if ((y < a.y) != (y < b.y) && x < b.x + (a.x - b.x) * (y - b.y) / (a.y - b.y))
            inside = !inside;
        const float ex = a.x - b.x;
        const float ey = a.y - b.y;
        const float px = x - b.x;
        const float py = y - b.y;
        const float ee = ex * ex + ey * ey;
        // Projects the point onto the edge and clamps to its ends. A repeated point has no
        // direction, so the distance to b is used.
        const float u = ee > 0.0f ? std::clamp((px * ex + py * ey) / ee, 0.0f, 1.0f) : 0.0f;
        const float dx = x - (b.x + u * ex);
        const float dy = y - (b.y + u * ey);
        // Squared distances keep the order, so one square root after the loop is enough.
        best = std::min(best, dx * dx + dy * dy);
        a = b;
    }
    const float d = std::sqrt(best);
    return inside ? d : -d;
}

} // namespace detail

float outlineSignedDistance(const std::vector<ProfilePoint>& points, float x, float y) {
    return detail::scaledOutlineSignedDistance(points, 1.0f, x, y);
}

float outlineArea2(const std::vector<ProfilePoint>& points) {
    const std::size_t n = points.size();
    if (n < 2)
        return 0.0f;
    float sum = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        const ProfilePoint& prev = points[(k + n - 1) % n];
        // Each edge adds the cross product of its ends; for the square of side 2 that is four
        // times 2, so 8.
        sum += prev.x * points[k].y - points[k].x * prev.y;
    }
    return sum;
}

bool segmentsIntersect(const ProfilePoint& a, const ProfilePoint& b, const ProfilePoint& c,
                       const ProfilePoint& d) {
    const float o1 = orient(c, d, a);
    const float o2 = orient(c, d, b);
    const float o3 = orient(a, b, c);
    const float o4 = orient(a, b, d);
    // Each segment's ends lie strictly on opposite sides of the other, which is a proper crossing.
    // Otherwise they can meet only where an end lies on the other segment, tested below.
    if (oppositeSigns(o1, o2) && oppositeSigns(o3, o4))
        return true;
    return (o1 == 0.0f && inBox(a, c, d)) || (o2 == 0.0f && inBox(b, c, d)) ||
           (o3 == 0.0f && inBox(c, a, b)) || (o4 == 0.0f && inBox(d, a, b));
}

bool outlineIsSimple(const std::vector<ProfilePoint>& points) {
    const std::size_t n = points.size();
    if (n < 3)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const ProfilePoint& a = points[i];
        const ProfilePoint& b = points[(i + 1) % n];
        // Starting at i + 2 skips the next edge, which always shares point i + 1 with this one.
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue; // the first and the last edge share point 0
            const ProfilePoint& c = points[j];
            const ProfilePoint& d = points[(j + 1) % n];
            // The cheap box test comes first because every pair of edges is visited.
            if (boxesOverlap(a, b, c, d) && segmentsIntersect(a, b, c, d))
                return false;
        }
    }
    return true;
}

void findTubePole(TubeProfile& profile) {
    ProfilePoint best;
    // Grid points count only if they are less than 1 outside the outline.
    float bestValue = -1.0f;
    searchPoleGrid(profile.points, -1.0f, -1.0f, 2.0f, 96, best, bestValue);
    const float h = 1.0f / 48.0f;
    // h is one step of the coarse grid, so this window reaches the neighbouring nodes on each
    // side, in steps of 1/384. bestValue carries over, so refining can only improve the result.
    searchPoleGrid(profile.points, best.x - h, best.y - h, 2.0f * h, 16, best, bestValue);
    profile.pole = best;
    profile.inradius = std::max(bestValue, 0.001f);
}

} // namespace velloran
