#include "mesh/Box3f.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/TriangleAdjacency.h"
#include "mesh/detail/RegionSearch.h"
#include "mesh/detail/distanceFieldEncoding.h"
#include "mesh/detail/fieldSampleWord.h"
#include "mesh/detail/lazyClaim.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace velloran {

namespace {

using Block = MeshDistanceField::Block;
using Tile = MeshDistanceField::Tile;

constexpr uint64_t kMaxWords = uint64_t{1} << 32;

uint32_t floatWord(float x) { return std::bit_cast<uint32_t>(x); }
uint32_t intWord(int64_t x) { return static_cast<uint32_t>(static_cast<int32_t>(x)); }

// Whether a tile or block is ruled out for this radius and reach by its lower bounds alone.
bool ruledOut(float signedBound, float unsignedBound, float radius, float reach) {
    return reach < unsignedBound || radius <= signedBound;
}

// Every sample of a near block: sample 0 with no hint and no limit, then the others seeded by
// its triangle and limited by its distance grown by the offset, their searches shared by the
// block.
void fillNearBlock(const MeshDistanceField& field, const Block& b) {
    constexpr float infinity = std::numeric_limits<float>::infinity();
    const float h = field.cellSize;
    const float d0 = detail::sampleUnsignedDistance(field.sample(b, 0, infinity, -1));
    const int32_t hint = b.sampleTriangles[0];
    const float slack =
        (std::fabs(b.corner.x) + std::fabs(b.corner.y) + std::fabs(b.corner.z) + 1.0f) * 1e-5f;
    const auto limitAt = [&](const Vec3f& offset) {
        return std::isinf(d0) ? infinity : (length(offset) * h + d0) * 1.001f + slack;
    };
    // No sample's limit exceeds the farthest corner's, nor the search radius of every sample.
    const float side = 4.0f * h;
    const detail::RegionSearch search =
        detail::regionSearch(*field.mesh, Box3f{b.corner, b.corner + Vec3f{side, side, side}},
                             std::min(limitAt({4.0f, 4.0f, 4.0f}), h * 1.7320508f + field.band));
    uint64_t computed = 0;
    for (int k = 1; k < 125; ++k) {
        const Vec3f offset{static_cast<float>(k % 5), static_cast<float>((k / 5) % 5),
                           static_cast<float>(k / 25)};
        detail::claimLazy(
            b.samples[k], detail::kSampleNotComputed, detail::kSampleBeingComputed,
            [](uint64_t word) { return word < detail::kSampleBeingComputed; },
            [&] {
                const uint64_t word =
                    detail::fieldSampleWord(field, b, k, limitAt(offset), hint, &search);
                ++computed;
                return word;
            });
    }
    field.closestPointQueries.fetch_add(computed, std::memory_order_relaxed);
    field.samplesComputed.fetch_add(computed, std::memory_order_relaxed);
}

} // namespace

std::shared_ptr<const std::vector<uint32_t>> MeshDistanceField::bandCells(float radius,
                                                                          float reach) const {
    if (gridEmpty() || reach > band)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (bandTable_ && bandTableRadius_ == radius && bandTableReach_ == reach)
            return bandTable_;
    }

    const size_t tileTotalCount = static_cast<size_t>(tileTotal());
    const int32_t nx = tileCount[0];
    const int32_t ny = tileCount[1];
    const auto tileCoordinates = [&](size_t t) {
        const auto i = static_cast<int32_t>(t);
        return std::array<int32_t, 3>{i % nx, (i / nx) % ny, i / (nx * ny)};
    };
    parallelFor(
        0, tileTotalCount,
        [&](size_t t) {
            const auto c = tileCoordinates(t);
            tileAt(4 * c[0], 4 * c[1], 4 * c[2]);
        },
        64);

    std::vector<int32_t> tileBase(tileTotalCount, -1);
    std::vector<size_t> listedTiles;
    for (size_t t = 0; t < tileTotalCount; ++t) {
        const Tile& tile = tiles[t];
        if (tile.far && ruledOut(tile.signedBound, tile.unsignedBound, radius, reach))
            continue;
        tileBase[t] = static_cast<int32_t>(64 * listedTiles.size());
        listedTiles.push_back(t);
    }

    const size_t blockCount = 64 * listedTiles.size();
    std::vector<const Block*> blocks(blockCount);
    parallelFor(
        0, blockCount,
        [&](size_t j) {
            const size_t t = listedTiles[j / 64];
            const auto c = tileCoordinates(t);
            const auto slot = static_cast<int32_t>(j % 64);
            blocks[j] = &blockAt(tiles[t], 4 * c[0] + slot % 4, 4 * c[1] + (slot / 4) % 4,
                                 4 * c[2] + slot / 16);
        },
        256);

    std::vector<int32_t> nearIndex(blockCount, -1);
    std::vector<const Block*> nearList;
    for (size_t j = 0; j < blockCount; ++j) {
        const Block& b = *blocks[j];
        if (!b.near || ruledOut(b.signedBound, b.unsignedBound, radius, reach))
            continue;
        nearIndex[j] = static_cast<int32_t>(nearList.size());
        nearList.push_back(&b);
    }

    parallelFor(
        0, nearList.size(), [&](size_t r) { fillNearBlock(*this, *nearList[r]); }, 4);

    const TriangleAdjacency& adj = adjacency();
    const auto& points = mesh->points();
    const auto& normals = mesh->normals();
    const uint64_t p = points.size();
    const uint64_t q = normals.size();
    const uint64_t f = mesh->triangles().size();
    const uint64_t n = nearList.size();
    const uint64_t tileRecords = 20;
    const uint64_t blockRecords = tileRecords + 4 * tileTotalCount;
    const uint64_t samplesAt = blockRecords + 4 * blockCount;
    const uint64_t sampleTrianglesAt = samplesAt + 250 * n;
    const uint64_t pointsAt = samplesAt + 375 * n;
    const uint64_t normalsAt = pointsAt + 3 * p;
    const uint64_t spheresAt = normalsAt + 3 * q;
    const uint64_t offsetsAt = spheresAt + 8 * f;
    const uint64_t vertexTrianglesAt = offsetsAt + p + 1;
    const uint64_t total = vertexTrianglesAt + adj.vertexTriangles.size();
    if (total >= kMaxWords)
        return nullptr;

    auto table = std::make_shared<std::vector<uint32_t>>(static_cast<size_t>(total), 0u);
    uint32_t* w = table->data();
    const uint32_t header[20] = {intWord(tileCount[0]),
                                 intWord(tileCount[1]),
                                 intWord(tileCount[2]),
                                 intWord(tileOrigin[0]),
                                 intWord(tileOrigin[1]),
                                 intWord(tileOrigin[2]),
                                 floatWord(cellSize),
                                 floatWord(narrowBand),
                                 floatWord(quantum),
                                 floatWord(band),
                                 static_cast<uint32_t>(tileRecords),
                                 static_cast<uint32_t>(blockRecords),
                                 static_cast<uint32_t>(samplesAt),
                                 static_cast<uint32_t>(sampleTrianglesAt),
                                 static_cast<uint32_t>(pointsAt),
                                 static_cast<uint32_t>(normalsAt),
                                 static_cast<uint32_t>(spheresAt),
                                 static_cast<uint32_t>(offsetsAt),
                                 static_cast<uint32_t>(vertexTrianglesAt),
                                 floatWord(inverseCellSize)};
    std::memcpy(w, header, sizeof(header));
    for (size_t t = 0; t < tileTotalCount; ++t) {
        const Tile& tile = tiles[t];
        uint32_t* record = w + tileRecords + 4 * t;
        record[0] = tile.far ? 1u : 0u;
        record[1] = floatWord(tile.signedBound);
        record[2] = floatWord(tile.unsignedBound);
        record[3] = intWord(tileBase[t]);
    }
    parallelFor(
        0, blockCount,
        [&](size_t j) {
            const Block& b = *blocks[j];
            uint32_t* record = w + blockRecords + 4 * j;
            record[0] = intWord(b.triangle);
            record[1] = floatWord(b.signedBound);
            record[2] = floatWord(b.unsignedBound);
            record[3] = intWord(nearIndex[j]);
            if (nearIndex[j] < 0)
                return;
            const auto r = static_cast<uint64_t>(nearIndex[j]);
            uint32_t* words = w + samplesAt + 250 * r;
            uint32_t* triangles = w + sampleTrianglesAt + 125 * r;
            for (int k = 0; k < 125; ++k) {
                const uint64_t word = b.samples[k].load(std::memory_order_acquire);
                words[2 * k] = static_cast<uint32_t>(word);
                words[2 * k + 1] = static_cast<uint32_t>(word >> 32);
                triangles[k] = intWord(b.sampleTriangles[k]);
            }
        },
        256);
    for (size_t i = 0; i < p; ++i) {
        uint32_t* out = w + pointsAt + 3 * i;
        out[0] = floatWord(points[i].x);
        out[1] = floatWord(points[i].y);
        out[2] = floatWord(points[i].z);
    }
    for (size_t i = 0; i < q; ++i) {
        uint32_t* out = w + normalsAt + 3 * i;
        out[0] = floatWord(normals[i].x);
        out[1] = floatWord(normals[i].y);
        out[2] = floatWord(normals[i].z);
    }
    if (f > 0)
        std::memcpy(w + spheresAt, adj.triangleSpheres.data(), f * sizeof(TriangleSphere));
    for (size_t i = 0; i < adj.vertexOffsets.size(); ++i)
        w[offsetsAt + i] = intWord(adj.vertexOffsets[i]);
    for (size_t i = 0; i < adj.vertexTriangles.size(); ++i)
        w[vertexTrianglesAt + i] = intWord(adj.vertexTriangles[i]);

    std::shared_ptr<const std::vector<uint32_t>> result = std::move(table);
    std::lock_guard<std::mutex> lock(mutex_);
    bandTable_ = result;
    bandTableRadius_ = radius;
    bandTableReach_ = reach;
    return result;
}

} // namespace velloran
