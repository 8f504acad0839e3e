/*
 * Checks how a MeshDistanceField chooses its cell size, lays out its tiles and fills them on
 * demand. Small meshes with known extents give layouts that can be worked out by hand, and bad
 * cell sizes or oversized meshes must end in an empty grid that decides nothing. The last test
 * lets eight threads query one cold field and compares their answers and the fill counters with
 * those of a field used by a single thread.
 */
#include "mesh/MeshDistanceField.h"

#include "mesh/CollisionProbe.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/collisionMeshes.h"
#include "mesh/tests/infinity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using collisiontest::makeSphere;

using testkit::inf;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

std::shared_ptr<const ScalpMesh> unitDiagonalMesh() {
    // The three points lie on one line, so the triangle has no area; what counts here is that the
    // bounding box has a diagonal of exactly 1.
    return std::make_shared<const ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}},
                                             std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
}

std::shared_ptr<const ScalpMesh> square(float size) {
    return std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
}

TEST(DistanceFieldCellSize, ClampsToTheDiagonalAndRoundsToAPowerOfTwo) {
    const auto mesh = unitDiagonalMesh();
    struct Case {
        float wanted;
        float expected;
    };
    // For a diagonal of 1 the size stays between 2^-10 and 2^-7. A wish of 0.003 lies between 2^-9
    // (0.00195) and 2^-8 (0.0039) and becomes 2^-8; 1.0 is cut to 2^-7, and tiny or negative
    // wishes are raised to 2^-10.
    const Case cases[] = {{0.003f, 0x1p-8f},
                          {1.0f, 0x1p-7f},
                          {1e-9f, 0x1p-10f},
                          {0x1p-9f, 0x1p-9f},
                          {-5.0f, 0x1p-10f}};
    for (const Case& c : cases)
        EXPECT_EQ(distanceFieldCellSize(*mesh, c.wanted), c.expected) << c.wanted;
    // NaN passes through instead of being clamped, and a field given a NaN cell size has an empty
    // grid.
    EXPECT_TRUE(std::isnan(distanceFieldCellSize(*mesh, nan)));
    // Without points the diagonal counts as 1.
    EXPECT_EQ(distanceFieldCellSize(ScalpMesh(), 0.003f), 0x1p-8f);
}

TEST(MeshDistanceField, IdsAreConsecutiveAndCounted) {
    const auto mesh = unitDiagonalMesh();
    const MeshDistanceField first(mesh, 0.01f, 0.1f, 4);
    const MeshDistanceField second(mesh, 0.01f, 0.1f, 4);
    // This holds only while nothing else builds a field between the two lines, since the ids come
    // from a counter shared by all fields.
    EXPECT_EQ(second.id, first.id + 1);
    EXPECT_EQ(distanceFieldBuildCount(), second.id);
}

TEST(MeshDistanceField, EmptyGridsHoldNothingAndLocateNothing) {
    struct Case {
        const char* name;
        std::shared_ptr<const ScalpMesh> mesh;
        float cellSize;
    };
    const Case cases[] = {
        {"no points", std::make_shared<const ScalpMesh>(), 0.1f},
        {"cell 0", unitDiagonalMesh(), 0.0f},
        {"cell -1", unitDiagonalMesh(), -1.0f},
        {"cell nan", unitDiagonalMesh(), nan},
        {"cell inf", unitDiagonalMesh(), inf},
    };
    for (const Case& c : cases) {
        const MeshDistanceField field(c.mesh, c.cellSize, 0.5f, 4);
        EXPECT_TRUE(field.gridEmpty()) << c.name;
        EXPECT_EQ(field.stats().bytes, 0u) << c.name;
        MeshDistanceField::CellRef ref;
        EXPECT_FALSE(field.locate({0.5f, 0, 0}, ref)) << c.name;
        Vec3f push;
        CollisionProbe probe;
        probe.exact = true;
        // An exact probe does not help here: an empty grid stays undecided, whereas a point
        // outside a filled grid would come back as clear.
        EXPECT_EQ(field.resolve({0.5f, 0, 0}, 0.1f, 0.1f, 0.25f, push, &probe), 2) << c.name;
        EXPECT_EQ(field.bandCells(0.1f, 0.25f), nullptr) << c.name;
    }
}

TEST(MeshDistanceField, LayoutCoversTheMeshWithItsMargin) {
    const float h = 0.01f;
    const MeshDistanceField flat(square(1.0f), h, 0.05f, 4);
    ASSERT_FALSE(flat.gridEmpty());
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(flat.tileCount[k], 1);
        // A tile is 16 cells wide and the grid starts at a whole tile index, so its limits in
        // cells are multiples of 16.
        EXPECT_EQ(flat.cellMin[k], 16.0f * static_cast<float>(flat.tileOrigin[k]));
        EXPECT_EQ(flat.cellMax[k],
                  16.0f * static_cast<float>(flat.tileOrigin[k] + flat.tileCount[k]));
    }
    // The margin is 16 cells plus the band on every side of [0, 1] x [0, 1] x [0, 0].
    const float margin = 16 * h + 0.05f;
    EXPECT_LE(flat.origin.x, -margin);
    // The square has no thickness, yet it needs the margin of 0.21 on both sides in z. That makes
    // 0.42, or at least three tiles of 0.16.
    EXPECT_LE(flat.origin.z, -margin);
    EXPECT_GE(flat.origin.x + flat.tileCount[0] * flat.tileSize, 1.0f + margin);
    EXPECT_GE(flat.origin.z + flat.tileCount[2] * flat.tileSize, margin);
    // Before any query the field holds 24 bytes per tile and nothing more; blocks and samples are
    // added when points ask for them.
    EXPECT_EQ(flat.stats().bytes, 24u * static_cast<uint64_t>(flat.tileTotal()));
}

TEST(MeshDistanceField, NarrowBandOfAtLeastOneCell) {
    const float h = 0.01f;
    // Counts below one, negative ones included, are raised to one cell.
    for (const int cells : {-3, 0, 1})
        EXPECT_EQ(MeshDistanceField(square(1.0f), h, 0.05f, cells).narrowBand, h) << cells;
    const MeshDistanceField four(square(1.0f), h, 0.05f, 4);
    EXPECT_EQ(four.narrowBand, 4 * h);
    // With a narrow band of 0.04 the step is about 9.8e-6. It grows with the band, so a wider
    // narrow band means coarser stored distances.
    EXPECT_EQ(four.quantum, four.narrowBand * 8.0f / 32767.0f);
}

TEST(MeshDistanceField, OversizedMeshesShrinkTheirMarginThenGiveUp) {
    // 90 tiles across the mesh: too many with the full margin (16 cells + half the extent), few
    // enough once the margin has shrunk towards 16 cells.
    const float h = 1.0f / 1440.0f;
    // The full margin gives about 1440 + 2 * 736 = 2912 cells, or 182 tiles an axis and some 6
    // million in all, against a limit of 2^20 = 1,048,576. With only 16 cells a side it is about
    // 92 tiles an axis, some 780,000 in all, which fits.
    const MeshDistanceField shrunk(makeSphere(0.5f, 16, 8), h, 10.0f, 4);
    ASSERT_FALSE(shrunk.gridEmpty());
    EXPECT_LE(shrunk.tileTotal(), int64_t{1} << 20);
    EXPECT_GT(shrunk.origin.x, -0.5f - (16 * h + 0.5f));
    EXPECT_LE(shrunk.origin.x, -0.5f - 16 * h);
    EXPECT_GE(shrunk.origin.x + shrunk.tileCount[0] * shrunk.tileSize, 0.5f + 16 * h);
    // 128 tiles across without any margin: never fits.
    const MeshDistanceField tooLarge(makeSphere(0.5f, 16, 8), 1.0f / 2048.0f, 10.0f, 4);
    EXPECT_TRUE(tooLarge.gridEmpty());
    EXPECT_EQ(tooLarge.tileTotal(), 0);
}

struct Answer {
    // Starts at -1, which is none of the result codes 0, 1 and 2, so an answer that was never
    // written cannot match a real one.
    int32_t result = -1;
    Vec3f push;
    float signedDistance = 0.0f;
    float clearance = 0.0f;

    // The signed distance is compared by its bits, so 0 and -0 differ and a NaN would equal
    // itself; the threads must reproduce the value itself and not merely one that compares equal.
    bool operator==(const Answer& o) const {
        return result == o.result && push == o.push &&
               std::memcmp(&signedDistance, &o.signedDistance, sizeof(float)) == 0 &&
               clearance == o.clearance;
    }
};

Answer resolveOne(const MeshDistanceField& field, const Vec3f& p, float h) {
    Answer a;
    // A new probe for each call keeps results from one point, or one thread, out of the next.
    CollisionProbe probe;
    probe.exact = true;
    a.result = field.resolve(p, 1.5f * h, 2.0f * h, 4.0f * h, a.push, &probe);
    a.signedDistance = probe.signedDistance;
    a.clearance = probe.clearance;
    return a;
}

// Eight threads resolve the same points on one cold field: every sample, block and tile is
// filled exactly once, and every answer is the one a single thread gets.
TEST(ConcurrentMeshDistanceField, ColdFieldFillsOnceFromManyThreads) {
    const auto mesh = makeSphere(1.0f, 48, 24);
    const float h = 1.0f / 32.0f;
    const float band = 0.25f;
    const auto points = collisiontest::pointsNearSurface(*mesh, 10000, 3 * h, 17);

    const MeshDistanceField reference(mesh, h, band, 4);
    std::vector<Answer> expected(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        expected[i] = resolveOne(reference, points[i], h);

    // Built from the same inputs as the reference but not queried yet, so the threads find it with
    // no samples computed.
    const MeshDistanceField field(mesh, h, band, 4);
    std::vector<std::vector<Answer>> answers(8, std::vector<Answer>(points.size()));
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (size_t t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Each thread waits until all eight have arrived. Without this the first could fill
            // much of the field before the last one starts, and few fills would be contested.
            ready.fetch_add(1);
            while (ready.load() < 8)
                std::this_thread::yield();
            // Threads walk the points from different starts so that they meet on cold cells.
            for (size_t k = 0; k < points.size(); ++k) {
                // Thread 1 starts at point 1237 and thread 7 at 8659; the modulo wraps them round,
                // so each still visits all 10,000 points. A thread writes only to its own row of
                // answers, which therefore needs no lock.
                const size_t i = (k + t * 1237) % points.size();
                answers[t][i] = resolveOne(field, points[i], h);
            }
        });
    for (auto& thread : threads)
        thread.join();

    const auto one = reference.stats();
    const auto many = field.stats();
    // A sample or block filled twice would raise the count above the single-threaded one, even if
    // the answers were right.
    EXPECT_EQ(many.samplesComputed, one.samplesComputed);
    EXPECT_EQ(many.nearBlocks, one.nearBlocks);
    EXPECT_EQ(many.farBlocks, one.farBlocks);
    EXPECT_EQ(many.tilesClassified, one.tilesClassified);
    EXPECT_GT(one.samplesComputed, 0u);
    for (size_t t = 0; t < 8; ++t) {
        size_t mismatches = 0;
        for (size_t i = 0; i < points.size(); ++i)
            mismatches += answers[t][i] == expected[i] ? 0 : 1;
        EXPECT_EQ(mismatches, 0u) << "thread " << t;
    }
}

} // namespace
} // namespace velloran
