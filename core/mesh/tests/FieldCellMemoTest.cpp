#include "mesh/FieldCellMemo.h"

#include "mesh/CollisionProbe.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {
namespace {

// How the march-like walks ask: as the clearance does (lateral limit, exact, loose normals),
// exact with tight normals, and without a fallback.
CollisionProbe probeOfKind(int kind, float h) {
    CollisionProbe probe;
    probe.exact = kind != 2;
    probe.looseNormals = kind == 0;
    probe.lateralLimit = kind == 0 ? 2.0f * h : 0.0f;
    return probe;
}

struct Resolved {
    int32_t result = 0;
    uint32_t push[3] = {};
    uint32_t signedDistance = 0;
    uint32_t clearance = 0;

    bool operator==(const Resolved&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Resolved& a) {
    return out << a.result << " push " << std::hex << a.push[0] << ' ' << a.push[1] << ' '
               << a.push[2] << " signed " << a.signedDistance << " clearance " << a.clearance
               << std::dec;
}

Resolved resolveOnce(const MeshDistanceField& field, const Vec3f& p, float radius, float depth,
                     float reach, int kind, FieldCellMemo* memo) {
    CollisionProbe probe = probeOfKind(kind, field.cellSize);
    probe.cells = memo;
    Vec3f push{0.0f, 0.0f, 0.0f};
    Resolved a;
    a.result = field.resolve(p, radius, depth, reach, push, &probe);
    if (a.result == 1) {
        a.push[0] = std::bit_cast<uint32_t>(push.x);
        a.push[1] = std::bit_cast<uint32_t>(push.y);
        a.push[2] = std::bit_cast<uint32_t>(push.z);
    }
    a.signedDistance = std::bit_cast<uint32_t>(probe.signedDistance);
    a.clearance = std::bit_cast<uint32_t>(probe.clearance);
    return a;
}

// The creased patch's height: corner normals near the crease differ by more than tight normals
// accept (2.6 degrees) and less than loose ones do (25.8), so that the kinds decide differently.
float creased(float x) { return 0.3f * std::fabs(x); }

// An open patch over [-0.5, 0.5]^2 in 16 x 16 quads at the height z(x) (from 0 to 0.15 for the
// two patches below, so that they share one grid).
template <class Height>
std::shared_ptr<const ScalpMesh> patch(const Height& z) {
    constexpr int n = 16;
    std::vector<Vec3f> points;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = -0.5f + float(i) / float(n);
            points.push_back({x, -0.5f + float(j) / float(n), z(x)});
        }
    std::vector<ScalpMesh::Triangle> triangles;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            triangles.push_back({a, a + 1, a + n + 2});
            triangles.push_back({a, a + n + 2, a + n + 1});
        }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

// Walks over the creased patch at a shallow angle: down onto and through it, below the depth,
// past its open edge at x = 0.5 (where points lie beside the surface), then away through the
// band into far tiles and out of the grid. Steps of a third of a cell keep most points in the
// cell or block of the last.
std::vector<std::vector<Vec3f>> memoWalks(float h) {
    const Vec3f starts[] = {{-0.3f, 0.1f, creased(-0.3f) + 3 * h},
                            {0.35f, -0.2f, creased(0.35f) + h},
                            {0.4f, 0.47f, creased(0.4f) + 2 * h},
                            {0.0f, 0.0f, 0.0f}};
    const Vec3f steps[] = {{0.33f * h, 0.05f * h, 0.3f * 0.33f * h - 0.04f * h},
                           {0.3f * h, 0.0f, 0.3f * 0.3f * h - 0.01f * h},
                           {0.2f * h, 0.2f * h, 0.3f * 0.2f * h - 0.03f * h},
                           {0.0f, 0.1f * h, -0.3f * h}};
    std::vector<std::vector<Vec3f>> out;
    for (int w = 0; w < 4; ++w) {
        std::vector<Vec3f> walk;
        Vec3f p = starts[w];
        for (int k = 0; k < 400; ++k, p += steps[w])
            walk.push_back(p);
        for (int k = 1; k <= 60; ++k)
            walk.push_back(p + Vec3f{0.0f, 0.0f, 0.05f * float(k * k)});
        out.push_back(std::move(walk));
    }
    // Jumps between a point just below the middle and one beside the edge: each lands in a cell
    // the memo decoded for a point of the other kind.
    std::vector<Vec3f> jumps;
    for (int k = 0; k < 60; ++k) {
        const Vec3f drift{0.0f, 0.2f * h * float(k), -0.5f * h};
        jumps.push_back(
            (k % 2 == 0 ? Vec3f{0.0f, 0.1f, 0.0f} : Vec3f{0.5f + 3 * h, 0.1f, creased(0.5f)}) +
            drift);
    }
    out.push_back(std::move(jumps));
    // Points in the cells over the crease, each asked by every kind in turn.
    std::vector<Vec3f> crease;
    for (int k = 0; k < 60; ++k) {
        const float x = (-2.0f + 0.07f * float(k)) * h;
        crease.push_back({x, 0.1f + 0.3f * h, creased(x) + 0.4f * h});
    }
    out.push_back(std::move(crease));
    return out;
}

TEST(FieldCellMemo, ResolveThroughAMemoGivesThePlainAnswerBitForBit) {
    const float h = 1.0f / 64.0f;
    const MeshDistanceField field(patch(creased), h, 0.125f, 4);
    // A flat patch of the same box: the same grid, other distances, asked in between through
    // the same memo.
    const MeshDistanceField other(patch([](float x) { return 0.15f * (x + 0.5f); }), h, 0.125f, 4);
    ASSERT_EQ(other.origin, field.origin);
    ASSERT_EQ(other.tileCount, field.tileCount);
    const float radius = 1.5f * h;
    const float depth = 8.0f * h;
    const float reach = 0.1f;
    int counts[3] = {};
    FieldCellMemo memo;
    for (const std::vector<Vec3f>& walk : memoWalks(h)) {
        for (std::size_t k = 0; k < walk.size(); ++k) {
            // The kinds take turns, so a remembered cell meets all of them.
            const int kind = static_cast<int>(k % 3);
            SCOPED_TRACE(testing::Message() << "point " << k << " kind " << kind);
            Vec3f p = walk[k];
            for (int retry = 0; retry < 3; ++retry) {
                const Resolved plain = resolveOnce(field, p, radius, depth, reach, kind, nullptr);
                const Resolved remembered =
                    resolveOnce(field, p, radius, depth, reach, kind, &memo);
                ASSERT_EQ(remembered, plain);
                ++counts[plain.result];
                if (plain.result != 1)
                    break;
                // A retry from part of the way out.
                p += Vec3f{std::bit_cast<float>(plain.push[0]), std::bit_cast<float>(plain.push[1]),
                           std::bit_cast<float>(plain.push[2])} *
                     0.5f;
            }
            if (k % 7 == 0) {
                ASSERT_EQ(resolveOnce(other, walk[k], radius, depth, reach, kind, &memo),
                          resolveOnce(other, walk[k], radius, depth, reach, kind, nullptr));
            }
        }
    }
    // The walks met every answer.
    EXPECT_GT(counts[0], 100);
    EXPECT_GT(counts[1], 100);
    EXPECT_GT(counts[2], 10);
}

TEST(FieldCellMemo, AnEmptyGridAnswersAsWithoutAMemo) {
    const auto empty =
        std::make_shared<const ScalpMesh>(std::vector<Vec3f>{}, std::vector<ScalpMesh::Triangle>{});
    const MeshDistanceField field(empty, 0.1f, 0.5f, 4);
    ASSERT_TRUE(field.gridEmpty());
    FieldCellMemo memo;
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        const Resolved plain = resolveOnce(field, {0, 0, 0}, 0.1f, 0.1f, 0.2f, kind, nullptr);
        EXPECT_EQ(resolveOnce(field, {0, 0, 0}, 0.1f, 0.1f, 0.2f, kind, &memo), plain);
    }
    EXPECT_EQ(memo.fieldId, 0u) << "nothing to remember";
}

} // namespace
} // namespace velloran
