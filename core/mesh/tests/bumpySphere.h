/*
 * Builds a closed, bumpy test sphere and supplies repeatable pseudo-random numbers. The sphere's
 * points are stored as north pole, rows from north to south, then south pole, and the triangles
 * are indexed on that order. It needs at least 1 ring and 3 segments to close.
 */
#pragma once

#include "mesh/ScalpMesh.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace velloran::testkit {

// A closed sphere of radius about 1 with a bumpy surface: `rings` rows of `segments` points
// between two poles, 2 * segments * (rings - 1) + 2 * segments triangles, outward facing.
inline ScalpMesh makeBumpySphere(int rings, int segments, float bump = 0.08f) {
    std::vector<Vec3f> points;
    const float pi = 3.14159265f;
    points.push_back({0.0f, 0.0f, 1.0f});
    for (int r = 1; r <= rings; ++r) {
        const float theta = pi * static_cast<float>(r) / static_cast<float>(rings + 1);
        for (int s = 0; s < segments; ++s) {
            const float phi = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            // cos(5 phi) repeats after a full turn, so the surface meets itself where the segments
            // wrap.
            const float radius = 1.0f + bump * std::sin(7.0f * theta) * std::cos(5.0f * phi);
            points.push_back({radius * std::sin(theta) * std::cos(phi),
                              radius * std::sin(theta) * std::sin(phi), radius * std::cos(theta)});
        }
    }
    points.push_back({0.0f, 0.0f, -1.0f});
    // Rows count from 1 because point 0 is the pole. The remainder joins the last segment to the
    // first: with 32 segments, at(1, 32) is at(1, 0), point 1.
    const auto at = [&](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
    const int south = static_cast<int>(points.size()) - 1;
    std::vector<ScalpMesh::Triangle> triangles;
    for (int s = 0; s < segments; ++s)
        triangles.push_back({0, at(1, s), at(1, s + 1)});
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            triangles.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1)});
            triangles.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1)});
        }
    // The row is walked backwards compared with the north fan, which keeps these triangles facing
    // outward.
    for (int s = 0; s < segments; ++s)
        triangles.push_back({south, at(rings, s + 1), at(rings, s)});
    return ScalpMesh(std::move(points), std::move(triangles));
}

// A small deterministic generator for test and benchmark inputs.
struct TestRandom {
    uint64_t state;
    explicit TestRandom(uint64_t seed) : state(seed) {}
    // Uniform in [0, 1).
    float next() {
        // Unsigned overflow wraps, as the generator needs. The top 24 bits fit a float exactly, so
        // the largest result is (2^24 - 1) / 2^24, below 1.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(state >> 40) / static_cast<float>(1ull << 24);
    }
    float between(float lo, float hi) { return lo + (hi - lo) * next(); }
};

} // namespace velloran::testkit
