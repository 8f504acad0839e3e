/*
 * Carries a location between a cage triangle and a refined triangle without touching point
 * positions. `refinedLocation` places it on the regular polygon, finds the level-1 kite and its
 * (s, t), then halves the quad once per further level; `baseLocation` undoes these steps in
 * reverse order and searches the face's triangles. Per-piece plans first pass through
 * `mapThroughPiece`, which calls the same method on the piece's sub-plan. The quad and triangle
 * numbering must match what `SubdivisionPlan::build` produces.
 */
#include "mesh/SubdivisionPlan.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace velloran {

namespace {

// Both maps lay a cage face of n corners on the regular n-gon in the unit circle, its face
// point at the origin; corner k's level-1 quad is the kite (P_k, M_next, O, M_prev).
struct Point2 {
    double x = 0.0;
    double y = 0.0;
};

Point2 operator+(Point2 a, Point2 b) { return {a.x + b.x, a.y + b.y}; }
Point2 operator*(double s, Point2 a) { return {s * a.x, s * a.y}; }

// The negative face is the failure mark that `mapThroughPiece` tests before shifting a result.
constexpr StrandRoot kNoLocation{-1, 0.0f, 0.0f};

Point2 computeCorner(int k, int n) {
    const double a = 2.0 * std::numbers::pi * static_cast<double>(k % n) / static_cast<double>(n);
    return {std::cos(a), std::sin(a)};
}

// The corners of the faces most cages have, computed once: a location costs a dozen corners.
constexpr int kTabledCorners = 16;

Point2 regularPolygonCorner(int k, int n) {
    static const std::vector<Point2> table = [] {
        std::vector<Point2> corners;
        for (int m = 0; m <= kTabledCorners; ++m)
            for (int i = 0; i < m; ++i)
                corners.push_back(computeCorner(i, m));
        return corners;
    }();
    if (n > kTabledCorners)
        return computeCorner(k, n);
    // Polygons of 0, 1, 2, ... corners are stored in turn, so the one with n corners starts at n(n
    // - 1) / 2. Corner 5 of a square wraps to 1 and sits at 6 + 1 = 7.
    return table[static_cast<std::size_t>(n * (n - 1) / 2 + k % n)];
}

struct Kite {
    Point2 corner, nextMid, prevMid;
};

Kite kiteOf(int k, int n) {
    const Point2 p = regularPolygonCorner(k, n);
    // The previous corner is asked for as k + n - 1, because k - 1 would be negative for k = 0 and
    // the remainder would be too.
    return {p, 0.5 * (p + regularPolygonCorner(k + 1, n)),
            0.5 * (regularPolygonCorner(k + n - 1, n) + p)};
}

// (a, b) with X = A + a (B - A) + b (C - A); (0, 0) for a degenerate triangle.
Point2 triangleCoordinates(Point2 X, Point2 A, Point2 B, Point2 C) {
    // Twice the signed area of the triangle; both coordinates are ratios of such areas, so either
    // winding works.
    const double d = (C.y - A.y) * (B.x - A.x) - (C.x - A.x) * (B.y - A.y);
    if (std::fabs(d) < 1e-300)
        return {};
    return {((X.x - A.x) * (C.y - A.y) - (X.y - A.y) * (C.x - A.x)) / d,
            ((X.y - A.y) * (B.x - A.x) - (X.x - A.x) * (B.y - A.y)) / d};
}

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

float clampedFloat(double x) { return static_cast<float>(clamp01(x)); }

// Quad coordinates (s, t) of a child quad j in its parent quad.
Point2 childToParent(int j, Point2 st) {
    // Child j has its origin at parent corner j and its s axis towards the next corner, so each
    // case is a quarter turn of the one before. For j = 1, (0.4, 0.2) becomes (0.9, 0.2).
    switch (j) {
    case 0:
        return {st.x / 2, st.y / 2};
    case 1:
        return {1 - st.y / 2, st.x / 2};
    case 2:
        return {1 - st.x / 2, 1 - st.y / 2};
    default:
        return {st.y / 2, 1 - st.x / 2};
    }
}

std::size_t faceHolding(const std::vector<int32_t>& faceOffsets, int32_t faceVertex) {
    return static_cast<std::size_t>(
        std::upper_bound(faceOffsets.begin(), faceOffsets.end(), faceVertex) - faceOffsets.begin() -
        1);
}

bool finite(const StrandRoot& location) {
    return std::isfinite(location.u) && std::isfinite(location.v);
}

// Maps through a per-piece plan: re-base on the piece, map with its sub-plan (or keep), and
// shift the result into the other side's numbering.
template <class Map>
StrandRoot mapThroughPiece(const PlanPiece* piece, StrandRoot location, uint64_t fromOffset,
                           uint64_t toOffset, const Map& map) {
    if (!piece)
        return kNoLocation;
    // A piece without a sub-plan keeps its triangles, so its locations change only in number. A
    // failed mapping stays at -1 instead of being shifted into a valid face.
    location.face -= static_cast<int32_t>(fromOffset);
    StrandRoot mapped = piece->subPlan ? map(*piece->subPlan, location) : location;
    if (mapped.face >= 0)
        mapped.face += static_cast<int32_t>(toOffset);
    return mapped;
}

} // namespace

StrandRoot SubdivisionPlan::refinedLocation(const StrandRoot& location) const {
    if (!pieces.empty()) {
        const PlanPiece* piece = pieceOfCageTriangle(location.face);
        return mapThroughPiece(piece, location, piece ? piece->cageTriangleOffset : 0,
                               piece ? piece->refinedTriangleOffset : 0,
                               [](const SubdivisionPlan& plan, const StrandRoot& l) {
                                   return plan.refinedLocation(l);
                               });
    }
    const int32_t t = location.face;
    // From here on the plan is a uniform one. Non-finite coordinates are turned away first because
    // clamping does not remove NaN.
    if (t < 0 || static_cast<std::size_t>(t) >= cornerFaceVertex.size() / 3 || !finite(location))
        return kNoLocation;
    const std::size_t f = faceHolding(cageFaceOffsets, cornerFaceVertex[3 * t]);
    const int32_t base = cageFaceOffsets[f];
    const int n = cageFaceOffsets[f + 1] - base;

    const double u = location.u, v = location.v;
    const Point2 X = (1.0 - u - v) * regularPolygonCorner(cornerFaceVertex[3 * t] - base, n) +
                     u * regularPolygonCorner(cornerFaceVertex[3 * t + 1] - base, n) +
                     v * regularPolygonCorner(cornerFaceVertex[3 * t + 2] - base, n);
    double angle = std::atan2(X.y, X.x);
    if (angle < 0.0)
        angle += 2.0 * std::numbers::pi;
    // Adding 0.5 rounds to the nearest corner, and the remainder wraps the last half sector: on a
    // square, 330 degrees gives 4, hence corner 0.
    const int C = static_cast<int>(std::floor(angle / (2.0 * std::numbers::pi / n) + 0.5)) % n;

    const Kite kite = kiteOf(C, n);
    double s = 0.0, tq = 0.0;
    // The sign tells the side of the line from the corner to the centre. Each half of the kite is
    // a triangle with its own formula for (s, t), where (0, 0) is the corner and (1, 1) the face
    // point.
    if (kite.corner.x * X.y - kite.corner.y * X.x >= 0.0) {
        const Point2 ab = triangleCoordinates(X, kite.corner, kite.nextMid, Point2{});
        s = ab.x + ab.y;
        tq = ab.y;
    } else {
        const Point2 ab = triangleCoordinates(X, kite.corner, Point2{}, kite.prevMid);
        s = ab.x;
        tq = ab.x + ab.y;
    }
    s = clamp01(s);
    tq = clamp01(tq);
    // The level-1 quad has the number of its face-vertex. Later faces all have four corners, so
    // child j of quad q is 4q + j.
    int64_t q = base + C;
    for (int level = 1; level < levels; ++level) {
        int j = 0;
        double ns = 0.0, nt = 0.0;
        // The inverse of `childToParent`. On a square's first triangle, u = 0.25, v = 0 gives (s,
        // t) = (0.5, 0) in quad 0. At level 2 that becomes child 1 with (0, 1), so the result is
        // triangle 3 at (0, 1).
        if (s < 0.5 && tq < 0.5) {
            j = 0, ns = 2 * s, nt = 2 * tq;
        } else if (s >= 0.5 && tq < 0.5) {
            j = 1, ns = 2 * tq, nt = 2 * (1 - s);
        } else if (s >= 0.5) {
            j = 2, ns = 2 * (1 - s), nt = 2 * (1 - tq);
        } else {
            j = 3, ns = 2 * (1 - tq), nt = 2 * s;
        }
        s = clamp01(ns);
        tq = clamp01(nt);
        q = 4 * q + j;
    }
    // The quad's diagonal is s = t: triangle 2q covers s >= t with u = s - t, v = t, and 2q + 1
    // the rest.
    if (s >= tq)
        return {static_cast<int32_t>(2 * q), clampedFloat(s - tq), clampedFloat(tq)};
    return {static_cast<int32_t>(2 * q + 1), clampedFloat(s), clampedFloat(tq - s)};
}

StrandRoot SubdivisionPlan::baseLocation(const StrandRoot& location) const {
    if (!pieces.empty()) {
        const PlanPiece* piece = pieceOfRefinedTriangle(location.face);
        return mapThroughPiece(
            piece, location, piece ? piece->refinedTriangleOffset : 0,
            piece ? piece->cageTriangleOffset : 0,
            [](const SubdivisionPlan& plan, const StrandRoot& l) { return plan.baseLocation(l); });
    }
    const int32_t t = location.face;
    if (t < 0 || static_cast<std::size_t>(t) >= triangles.size() || !finite(location))
        return kNoLocation;
    int64_t q = t / 2;
    const double u = location.u, v = location.v;
    Point2 st = t % 2 == 0 ? Point2{u + v, v} : Point2{u, u + v};
    for (int level = 1; level < levels; ++level) {
        // Peels off the children last level first. Triangle 3 at (0, 1) is quad 1, so j = 1 and q
        // = 0, and (s, t) returns to (0.5, 0).
        const int j = static_cast<int>(q % 4);
        q /= 4;
        st = childToParent(j, st);
    }
    const std::size_t f = faceHolding(cageFaceOffsets, static_cast<int32_t>(q));
    const int32_t base = cageFaceOffsets[f];
    const int n = cageFaceOffsets[f + 1] - base;
    const Kite kite = kiteOf(static_cast<int>(q - base), n);
    // The face point's share is left out of the sum because it lies at the origin.
    const Point2 X = st.x >= st.y ? (1 - st.x) * kite.corner + (st.x - st.y) * kite.nextMid
                                  : (1 - st.y) * kite.corner + (st.y - st.x) * kite.prevMid;

    int32_t best = -1;
    double bestScore = 0.0;
    Point2 bestAb;
    for (int32_t i = faceTriangleOffsets[f]; i < faceTriangleOffsets[f + 1]; ++i) {
        const int32_t tri = faceTriangles[i];
        const Point2 ab =
            triangleCoordinates(X, regularPolygonCorner(cornerFaceVertex[3 * tri] - base, n),
                                regularPolygonCorner(cornerFaceVertex[3 * tri + 1] - base, n),
                                regularPolygonCorner(cornerFaceVertex[3 * tri + 2] - base, n));
        // The smallest of the three barycentric weights, negative outside the triangle. Taking the
        // highest score still finds a triangle when rounding puts X just outside all of them; on a
        // shared edge the first one wins.
        const double score = std::min({1.0 - ab.x - ab.y, ab.x, ab.y});
        if (best < 0 || score > bestScore) {
            best = tri;
            bestScore = score;
            bestAb = ab;
        }
    }
    if (best < 0)
        return kNoLocation;
    // Pulls a point slightly outside back onto the triangle: negatives become 0, and a sum over 1
    // is scaled down, so (0.6, 0.6) becomes (0.5, 0.5).
    double a = std::max(bestAb.x, 0.0), b = std::max(bestAb.y, 0.0);
    if (a + b > 1.0) {
        const double sum = a + b;
        a /= sum;
        b /= sum;
    }
    return {best, clampedFloat(a), clampedFloat(b)};
}

} // namespace velloran
