#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/TriangleAdjacency.h"
#include "mesh/detail/closestOnTriangle.h"
#include "mesh/detail/distanceFieldEncoding.h"
#include "mesh/tests/bumpySphere.h"
#include "mesh/tests/collisionMeshes.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

// Calls visit(block, record) for each block of every tile a band table lists, record being the
// position of the block's four words in the table.
template <class Visit>
void forEachListedBlock(const MeshDistanceField& field, const std::vector<uint32_t>& w,
                        const Visit& visit) {
    const size_t tileRecords = w[10];
    const size_t blockRecords = w[11];
    for (size_t t = 0; t < static_cast<size_t>(field.tileTotal()); ++t) {
        const auto base = static_cast<int32_t>(w[tileRecords + 4 * t + 3]);
        if (base < 0)
            continue;
        const auto i = static_cast<int32_t>(t);
        const int32_t tx = i % field.tileCount[0];
        const int32_t ty = (i / field.tileCount[0]) % field.tileCount[1];
        const int32_t tz = i / (field.tileCount[0] * field.tileCount[1]);
        for (int32_t slot = 0; slot < 64; ++slot) {
            const int32_t bx = 4 * tx + slot % 4;
            const int32_t by = 4 * ty + (slot / 4) % 4;
            const int32_t bz = 4 * tz + slot / 16;
            visit(field.blockAt(field.tileAt(bx, by, bz), bx, by, bz),
                  blockRecords + 4 * static_cast<size_t>(base + slot));
        }
    }
}

TEST(BandCells, NullForAnEmptyGridOrAReachBeyondTheBand) {
    const auto mesh = collisiontest::makeSphere(0.5f, 12, 6);
    EXPECT_EQ(MeshDistanceField(mesh, 0.0f, 0.25f, 4).bandCells(0.02f, 0.1f), nullptr);
    EXPECT_EQ(MeshDistanceField(mesh, 1.0f / 32.0f, 0.25f, 4).bandCells(0.02f, 0.3f), nullptr);
}

TEST(BandCells, KeepsTheLastTablePerRadiusAndReach) {
    const MeshDistanceField field(collisiontest::makeSphere(0.5f, 12, 6), 1.0f / 32.0f, 0.25f, 4);
    const auto first = field.bandCells(0.02f, 0.1f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(field.bandCells(0.02f, 0.1f), first);
    const auto other = field.bandCells(0.04f, 0.1f);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(field.bandCells(0.04f, 0.1f), other);
}

TEST(BandCells, TableMatchesTheField) {
    const auto mesh = collisiontest::makeSphere(0.5f, 24, 12);
    const MeshDistanceField field(mesh, 1.0f / 32.0f, 0.25f, 4);
    const auto table = field.bandCells(0.03f, 0.1f);
    ASSERT_NE(table, nullptr);
    const std::vector<uint32_t>& w = *table;
    EXPECT_EQ(w[10], 20u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(static_cast<int32_t>(w[static_cast<size_t>(k)]), field.tileCount[k]);

    const size_t tileRecords = w[10];
    const size_t samplesAt = w[12];
    // A tile that is not far is always listed.
    for (size_t t = 0; t < static_cast<size_t>(field.tileTotal()); ++t)
        if (w[tileRecords + 4 * t] != 1) {
            EXPECT_GE(static_cast<int32_t>(w[tileRecords + 4 * t + 3]), 0) << t;
        }
    size_t listedNear = 0;
    size_t listedFar = 0;
    forEachListedBlock(field, w, [&](const MeshDistanceField::Block& block, size_t record) {
        EXPECT_EQ(static_cast<int32_t>(w[record]), block.triangle);
        const auto nearIndex = static_cast<int32_t>(w[record + 3]);
        if (!block.near) {
            EXPECT_EQ(nearIndex, -1);
            ++listedFar;
            return;
        }
        if (nearIndex < 0)
            return;
        ++listedNear;
        for (int k = 0; k < 125; ++k) {
            const uint64_t word = block.samples[k].load();
            const size_t at = samplesAt + 250 * static_cast<size_t>(nearIndex) + 2 * k;
            EXPECT_EQ(w[at] | (uint64_t{w[at + 1]} << 32), word);
        }
    });
    EXPECT_GT(listedNear, 0u);
    EXPECT_GT(listedFar, 0u);
    EXPECT_EQ(w[14] - w[12], 375u * listedNear);
    EXPECT_EQ(w.size(), w[18] + field.adjacency().vertexTriangles.size());
    EXPECT_EQ(w[15] - w[14], 3 * mesh->points().size());
}

// Sample s of a near block searched on its own, every hint's closest point found apart from the
// search: the word and its triangle as the field defines them.
uint64_t sampleOnItsOwn(const MeshDistanceField& field, const MeshDistanceField::Block& block,
                        int s, float maxDistance, int32_t hint, int32_t& triangle) {
    const ScalpMesh& mesh = *field.mesh;
    const float h = field.cellSize;
    const Vec3f p =
        block.corner + Vec3f{static_cast<float>(s % 5) * h, static_cast<float>((s / 5) % 5) * h,
                             static_cast<float>(s / 25) * h};
    const float eps = (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) + 1.0f) * 1e-6f;
    float limit = std::min(maxDistance, h * 1.7320508f + field.band);
    for (const int32_t t : {block.triangle, hint})
        if (t >= 0 && static_cast<size_t>(t) < mesh.triangles().size())
            limit = std::min(
                limit,
                length(p - detail::closestOnTriangle(mesh, p, static_cast<size_t>(t)).position) *
                        1.0001f +
                    eps);
    const SurfacePoint hit = mesh.closestPoint(p, limit);
    triangle = hit.location.face;
    if (hit.location.face < 0)
        return detail::kSampleNoSurface;
    const Vec3f offset = p - hit.position;
    return detail::packSampleWord(
        detail::quantizeSignedDistance(dot(offset, hit.normal), field.quantum),
        detail::halfRoundedUp(length(offset)), detail::encodeOctahedral(hit.normal));
}

// Whether a tile or block is left out of a table by its bounds: beyond the reach, or its signed
// bound not below the radius.
bool outOfBand(float signedBound, float unsignedBound, float radius, float reach) {
    return reach < unsignedBound || radius <= signedBound;
}

struct BandCase {
    const char* name;
    std::shared_ptr<const ScalpMesh> mesh;
    float cellSize;
    float radius;
    float reach;
    // The radius and reach become the bounds of a block the first table lists.
    bool atABlocksBounds = false;
    float band = 0.25f;
    int32_t narrowBandCells = 6;
};

std::shared_ptr<const ScalpMesh> planeOfTwoTriangles(float half = 1.0f) {
    return std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}},
        std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
}

// The plane with a triangle on one repeated corner, one along the diagonal and one collapsed
// to a point.
std::shared_ptr<const ScalpMesh> planeWithDegenerateTriangles() {
    return std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 0, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}, {1, 1, 2}, {0, 4, 2}, {4, 4, 4}});
}

// Every listed near block of a table holds the samples searched one by one, from sample 0
// without hint or limit and the others with its triangle and distance, and the table lists what
// the bounds let in, at 1, 2 and 8 threads. The blocks share the samples of their common faces
// where the cell is a power of two (a cell of 0.03 searches each block apart): over a deep tree,
// over a box whose edges and corners tie several faces, over two triangles sharing a diagonal,
// over degenerate triangles, for an empty band, a band covering the whole grid, and a radius and
// reach exactly at a block's bounds.
TEST(ConcurrentBandCells, SamplesEqualSamplesSearchedOneByOne) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const BandCase cases[] = {
        {"deep tree", std::make_shared<const ScalpMesh>(testkit::makeBumpySphere(24, 32)),
         1.0f / 32.0f, 0.05f, 0.2f},
        {"box", collisiontest::makeBox(0.5f, 3), 1.0f / 32.0f, 0.05f, 0.2f},
        {"shared diagonal", planeOfTwoTriangles(), 1.0f / 32.0f, 0.05f, 0.2f},
        {"degenerate triangles", planeWithDegenerateTriangles(), 1.0f / 32.0f, 0.05f, 0.2f},
        {"cell not a power of two", collisiontest::makeBox(0.5f, 3), 0.03f, 0.05f, 0.2f},
        {"empty band", collisiontest::makeBox(0.5f, 3), 1.0f / 32.0f, -inf, 0.2f},
        // A band of 2 around a plane of 0.02 reaches every block of its grid.
        {"whole grid", planeOfTwoTriangles(0.01f), 1.0f / 32.0f, inf, 2.0f, false, 2.0f, 64},
        {"at a block's bounds", collisiontest::makeBox(0.5f, 3), 1.0f / 32.0f, 0.05f, 0.2f, true},
    };
    for (const BandCase& c : cases) {
        float radius = c.radius;
        float reach = c.reach;
        if (c.atABlocksBounds) {
            const MeshDistanceField probe(c.mesh, c.cellSize, c.band, c.narrowBandCells);
            const auto first = probe.bandCells(radius, reach);
            ASSERT_NE(first, nullptr) << c.name;
            bool chosen = false;
            forEachListedBlock(probe, *first,
                               [&](const MeshDistanceField::Block& block, size_t record) {
                                   if (!chosen && static_cast<int32_t>((*first)[record + 3]) >= 0 &&
                                       block.signedBound > -inf) {
                                       radius = block.signedBound;
                                       reach = block.unsignedBound;
                                       chosen = true;
                                   }
                               });
            ASSERT_TRUE(chosen) << c.name;
        }
        std::vector<uint32_t> serialTable;
        for (const size_t threads : {1, 2, 8}) {
            const std::string label =
                std::string(c.name) + ", " + std::to_string(threads) + " threads";
            setThreadCount(threads);
            const MeshDistanceField field(c.mesh, c.cellSize, c.band, c.narrowBandCells);
            const auto table = field.bandCells(radius, reach);
            setThreadCount(0);
            ASSERT_NE(table, nullptr) << label;
            const std::vector<uint32_t>& w = *table;
            if (threads == 1)
                serialTable = w;
            else
                EXPECT_TRUE(w == serialTable) << label;
            const size_t tileRecords = w[10];
            const size_t samplesAt = w[12];
            const size_t trianglesAt = w[13];
            size_t listedTiles = 0;
            for (size_t t = 0; t < static_cast<size_t>(field.tileTotal()); ++t) {
                const MeshDistanceField::Tile& tile = field.tiles[t];
                const bool listed = static_cast<int32_t>(w[tileRecords + 4 * t + 3]) >= 0;
                listedTiles += listed ? 1 : 0;
                EXPECT_EQ(listed, !tile.far || !outOfBand(tile.signedBound, tile.unsignedBound,
                                                          radius, reach))
                    << label << ", tile " << t;
            }
            uint64_t listedNear = 0;
            forEachListedBlock(field, w, [&](const MeshDistanceField::Block& block, size_t record) {
                const auto r = static_cast<int32_t>(w[record + 3]);
                EXPECT_EQ(r >= 0, block.near && !outOfBand(block.signedBound, block.unsignedBound,
                                                           radius, reach))
                    << label << ", block record " << record;
                if (r < 0)
                    return;
                ++listedNear;
                const auto wordAt = [&](int k) {
                    const size_t at = samplesAt + 250 * static_cast<size_t>(r) + 2 * k;
                    return w[at] | (uint64_t{w[at + 1]} << 32);
                };
                const auto triangleAt = [&](int k) {
                    return static_cast<int32_t>(
                        w[trianglesAt + 125 * static_cast<size_t>(r) + static_cast<size_t>(k)]);
                };
                int32_t hint = -1;
                const uint64_t first = sampleOnItsOwn(field, block, 0, inf, -1, hint);
                ASSERT_EQ(wordAt(0), first) << label << ", block " << r;
                ASSERT_EQ(triangleAt(0), hint) << label << ", block " << r;
                const float d0 = detail::sampleUnsignedDistance(first);
                const float slack = (std::fabs(block.corner.x) + std::fabs(block.corner.y) +
                                     std::fabs(block.corner.z) + 1.0f) *
                                    1e-5f;
                for (int k = 1; k < 125; ++k) {
                    const Vec3f o{static_cast<float>(k % 5), static_cast<float>((k / 5) % 5),
                                  static_cast<float>(k / 25)};
                    const float limit =
                        std::isinf(d0) ? inf : (length(o) * field.cellSize + d0) * 1.001f + slack;
                    int32_t triangle = -1;
                    ASSERT_EQ(wordAt(k), sampleOnItsOwn(field, block, k, limit, hint, triangle))
                        << label << ", block " << r << ", sample " << k;
                    ASSERT_EQ(triangleAt(k), triangle)
                        << label << ", block " << r << ", sample " << k;
                }
            });
            EXPECT_EQ(field.stats().samplesComputed, 125 * listedNear) << label;
            if (c.radius == -inf) {
                EXPECT_EQ(listedNear, 0u) << label;
            } else if (c.radius == inf) {
                EXPECT_EQ(listedTiles, static_cast<size_t>(field.tileTotal())) << label;
                EXPECT_EQ(listedNear, 64 * listedTiles) << label;
            } else {
                EXPECT_GT(listedNear, 0u) << label;
            }
        }
    }
}

} // namespace
} // namespace velloran
