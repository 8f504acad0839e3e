#pragma once

#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace velloran {

inline std::ostream& operator<<(std::ostream& os, const Vec3f& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

} // namespace velloran

namespace velloran::exprtest {

// Positions of the expression variables the tests set and read.
enum Variable {
    U = 0,
    V = 1,
    X = 2,
    NX = 5,
    Rand = 8,
    Index = 9,
    Length = 10,
    Reach = 12,
    Straightness = 13,
    Lift = 14,
    TipX = 15,
    T = 18,
    FaceId = 27,
    PrefX = 28,
};

// The small groom the expression and script tests evaluate on.

// The unit square in the x-z plane, two triangles facing +y, with UVs (x, z) at each corner
// and rest points twice the points.
inline std::shared_ptr<const ScalpMesh> twoTriangleScalp() {
    std::vector<Vec3f> points = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    std::vector<ScalpMesh::Triangle> triangles = {{0, 2, 1}, {0, 3, 2}};
    auto scalp = std::make_shared<ScalpMesh>(points, triangles);
    std::vector<ScalpMesh::Uv> uvs;
    for (const ScalpMesh::Triangle& triangle : triangles)
        for (const int corner : triangle)
            uvs.push_back({points[corner].x, points[corner].z});
    scalp->setCornerUvs(std::move(uvs));
    std::vector<Vec3f> rest;
    for (const Vec3f& p : points)
        rest.push_back(p * 2.0f);
    scalp->setRestPoints(std::move(rest));
    return scalp;
}

// Strands of 4, 3 and 5 points with ids 7, 8 and 9: the first rises straight along the scalp's
// normal from (0.5, 0, 0.25) on triangle 0, the second hangs straight down from (0.3, 0, 0.5)
// on triangle 1, the third is off the scalp (triangle -1), bent, with segments of 1, 1, 2, 1.
// Widths 0.1, 0.2, ... in point order.
inline std::shared_ptr<StrandSet> threeStrands() {
    auto strands = std::make_shared<StrandSet>();
    const std::vector<std::vector<Vec3f>> points = {
        {{0.5f, 0, 0.25f}, {0.5f, 1, 0.25f}, {0.5f, 2, 0.25f}, {0.5f, 3, 0.25f}},
        {{0.3f, 0, 0.5f}, {0.3f, -1, 0.5f}, {0.3f, -2, 0.5f}},
        {{2, 0, 2}, {2, 1, 2}, {3, 1, 2}, {3, 3, 2}, {3, 4, 2}}};
    const StrandRoot roots[] = {{0, 0.25f, 0.25f}, {1, 0.2f, 0.3f}, {-1, 0.0f, 0.0f}};
    float width = 0.0f;
    for (std::size_t s = 0; s < points.size(); ++s) {
        std::vector<float> widths;
        for (std::size_t k = 0; k < points[s].size(); ++k)
            widths.push_back(width += 0.1f);
        strands->addStrand(7 + s, points[s], widths, roots[s]);
    }
    return strands;
}

// `count` wavy strands of 2 to 12 points with distinct ids, on the two-triangle scalp.
inline std::shared_ptr<StrandSet> manyStrands(std::size_t count) {
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t s = 0; s < count; ++s) {
        const float u = static_cast<float>(s % 97) / 97.0f;
        const float v = (1.0f - u) * static_cast<float>(s % 13) / 13.0f;
        std::vector<Vec3f> points;
        for (std::size_t k = 0; k < 2 + s % 11; ++k) {
            const auto kf = static_cast<float>(k);
            points.push_back({u + 0.05f * std::sin(kf + u), 0.2f * kf, v + 0.03f * kf});
        }
        strands->addStrand(100 + 3 * s, points, {},
                           {static_cast<int32_t>(s % 2), u * 0.5f, v * 0.5f});
    }
    return strands;
}

inline ::testing::AssertionResult near(const Vec3f& actual, const Vec3f& expected,
                                       float tolerance = 1e-5f) {
    const Vec3f d = actual - expected;
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual << " is not within " << tolerance << " of " << expected;
}

} // namespace velloran::exprtest
