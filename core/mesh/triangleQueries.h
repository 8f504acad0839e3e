#pragma once

#include "strands/Vec3f.h"

#include <cmath>

namespace velloran {

// Barycentric weights of a triangle's second (u) and third (v) corner.
struct TriangleWeights {
    float u = 0.0f;
    float v = 0.0f;
};

// A ray's parameter t at a triangle (-1 for a miss) and the weights there.
struct RayTriangleHit {
    float t = -1.0f;
    float u = 0.0f;
    float v = 0.0f;
};

// (1 - u - v) * a + u * b + v * c, in float and in this order.
inline Vec3f blendCorners(const Vec3f& a, const Vec3f& b, const Vec3f& c, float u, float v) {
    const float w = 1.0f - u - v;
    return {w * a.x + u * b.x + v * c.x, w * a.y + u * b.y + v * c.y, w * a.z + u * b.z + v * c.z};
}

// Weights of the point of triangle (a, b, c) closest to p, by its Voronoi regions: vertices,
// then edges, then the face, the first region that holds decides.
inline TriangleWeights closestPointOnTriangle(const Vec3f& p, const Vec3f& a, const Vec3f& b,
                                              const Vec3f& c) {
    const Vec3f ab = b - a;
    const Vec3f ac = c - a;
    const Vec3f ap = p - a;
    const float d1 = dot(ab, ap);
    const float d2 = dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return {0.0f, 0.0f};
    const Vec3f bp = p - b;
    const float d3 = dot(ab, bp);
    const float d4 = dot(ac, bp);
    if (d3 >= 0.0f && d3 >= d4)
        return {1.0f, 0.0f};
    const float vc = d4 * d1 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return {d1 / (d1 - d3), 0.0f};
    const Vec3f cp = p - c;
    const float d5 = dot(ab, cp);
    const float d6 = dot(ac, cp);
    if (d6 >= 0.0f && d6 >= d5)
        return {0.0f, 1.0f};
    const float vb = d5 * d2 - d6 * d1;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return {0.0f, d2 / (d2 - d6)};
    const float va = d6 * d3 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return {1.0f - w, w};
    }
    const float k = 1.0f / (va + vb + vc);
    return {vb * k, vc * k};
}

// Two-sided ray test against triangle (a, b, c): t >= 0 with the weights of the hit, or t = -1
// when the ray misses, runs parallel to the plane or the triangle is degenerate.
inline RayTriangleHit intersectRayTriangle(const Vec3f& origin, const Vec3f& direction,
                                           const Vec3f& a, const Vec3f& b, const Vec3f& c) {
    const Vec3f e1 = b - a;
    const Vec3f e2 = c - a;
    const Vec3f s = cross(direction, e2);
    const float det = dot(e1, s);
    // Every test below only decides between a miss and this hit, so their order does not
    // matter: the weights and t are computed whatever they show and the range tests joined into
    // one branch, because a ray meets most triangles of a leaf outside them and separate early
    // outs mispredict. The parallel test with its three square roots comes last, for the few
    // rays that pass the others.
    const float inv = 1.0f / det;
    const Vec3f w = origin - a;
    const float u = dot(w, s) * inv;
    const Vec3f q = cross(w, e1);
    const float v = dot(direction, q) * inv;
    const float t = dot(e2, q) * inv;
    if ((u < 0.0f) | (u > 1.0f) | (v < 0.0f) | (u + v > 1.0f) | !(t >= 0.0f))
        return {};
    if (std::fabs(det) <= length(direction) * 1e-7f * length(e1) * length(e2))
        return {};
    return {t, u, v};
}

// Whether q lies, on every axis, within the triangle's bounds grown by the margin m.
inline bool withinTriangleBox(const Vec3f& q, const Vec3f& a, const Vec3f& b, const Vec3f& c,
                              float m) {
    const auto within = [m](float x, float p0, float p1, float p2) {
        const float lo = std::fmin(std::fmin(p0, p1), p2);
        const float hi = std::fmax(std::fmax(p0, p1), p2);
        return lo - m <= x && x <= hi + m;
    };
    return within(q.x, a.x, b.x, c.x) && within(q.y, a.y, b.y, c.y) && within(q.z, a.z, b.z, c.z);
}

// The margin by which a query on a refitted tree must be clear: 1e-5 times the largest of the
// tree's scale, |p.x|, |p.y|, |p.z| and 1e-30 (a NaN never wins).
inline float queryMargin(float scale, const Vec3f& p) {
    float largest = scale;
    for (const float x : {std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), 1e-30f})
        if (x > largest)
            largest = x;
    return 1e-5f * largest;
}

// 1 / a, or 1e30 with the sign of a when |a| is not above 1e-30.
inline float safeInverse(float a) {
    if (std::fabs(a) > 1e-30f)
        return 1.0f / a;
    return std::copysign(1e30f, a);
}

} // namespace velloran
