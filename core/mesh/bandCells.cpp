/*
 * Packs the part of the distance field that one radius and reach need, together with the mesh
 * data, into a single flat array of 32-bit words. Tiles are filtered by their bounds, then the
 * blocks of the remaining tiles, and sample data is stored just for the blocks that pass. A header
 * gives the word offset of each section. The latest table is kept with its radius and reach under
 * the mutex, so a repeated request returns the same array.
 */
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/TriangleAdjacency.h"
#include "mesh/detail/fillBandSamples.h"
#include "strands/parallelFor.h"

#include <array>
#include <bit>
#include <cstring>

namespace velloran {

namespace {

using Block = MeshDistanceField::Block;
using Tile = MeshDistanceField::Tile;

// Section offsets are stored in 32-bit words, so the whole table must stay below 2^32 words.
constexpr uint64_t kMaxWords = uint64_t{1} << 32;

uint32_t floatWord(float x) { return std::bit_cast<uint32_t>(x); }
// Signed values keep their two's complement bits: -1, used below for "not listed", becomes
// 0xFFFFFFFF.
uint32_t intWord(int64_t x) { return static_cast<uint32_t>(static_cast<int32_t>(x)); }

// Whether a tile or block is ruled out for this radius and reach by its lower bounds alone.
bool ruledOut(float signedBound, float unsignedBound, float radius, float reach) {
    // With radius 0.5 and reach 0.8, a signed bound of 0.5 rules the region out, while an unsigned
    // bound of 0.8 does not. NaN bounds fail both tests and keep the region.
    return reach < unsignedBound || radius <= signedBound;
}

} // namespace

std::shared_ptr<const std::vector<uint32_t>> MeshDistanceField::bandCells(float radius,
                                                                          float reach) const {
    if (gridEmpty() || reach > band)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Exact float equality is enough, since the table is valid for just the values it was
        // built with. The lock is dropped while building, so two threads may build the same table
        // at once; each gets a complete one.
        if (bandTable_ && bandTableRadius_ == radius && bandTableReach_ == reach)
            return bandTable_;
    }

    const size_t tileTotalCount = static_cast<size_t>(tileTotal());
    const int32_t nx = tileCount[0];
    const int32_t ny = tileCount[1];
    // x runs fastest, then y, then z: with nx = 3 and ny = 2, tile 10 is at (1, 1, 1), as 1 + 3 *
    // (1 + 2 * 1) = 10.
    const auto tileCoordinates = [&](size_t t) {
        const auto i = static_cast<int32_t>(t);
        return std::array<int32_t, 3>{i % nx, (i / nx) % ny, i / (nx * ny)};
    };
    parallelFor(
        0, tileTotalCount,
        [&](size_t t) {
            const auto c = tileCoordinates(t);
            // The result is ignored: the call is made for its effect on the tile, before the loops
            // below read `tiles` directly. It takes block coordinates, four to a tile along each
            // axis.
            tileAt(4 * c[0], 4 * c[1], 4 * c[2]);
        },
        64);

    detail::BandBlocks listed;
    listed.tileBase.assign(tileTotalCount, -1);
    std::vector<size_t> listedTiles;
    for (size_t t = 0; t < tileTotalCount; ++t) {
        const Tile& tile = tiles[t];
        if (tile.far && ruledOut(tile.signedBound, tile.unsignedBound, radius, reach))
            continue;
        // Number of the tile's first block: the third listed tile starts at 128. The loop is
        // serial because this number depends on how many tiles were listed before it.
        listed.tileBase[t] = static_cast<int32_t>(64 * listedTiles.size());
        listedTiles.push_back(t);
    }

    const size_t blockCount = 64 * listedTiles.size();
    const auto blockCoordinates = [&](size_t j) {
        const auto c = tileCoordinates(listedTiles[j / 64]);
        // The 64 blocks of a tile also run x first: slot 27 is at (3, 2, 1) inside its tile, as 3
        // + 4 * 2 + 16 * 1 = 27.
        const auto slot = static_cast<int32_t>(j % 64);
        return std::array<int32_t, 3>{4 * c[0] + slot % 4, 4 * c[1] + (slot / 4) % 4,
                                      4 * c[2] + slot / 16};
    };
    std::vector<const Block*> blocks(blockCount);
    parallelFor(
        0, blockCount,
        [&](size_t j) {
            const auto b = blockCoordinates(j);
            // Each index writes its own slot, so the threads need no lock.
            blocks[j] = &blockAt(tiles[listedTiles[j / 64]], b[0], b[1], b[2]);
        },
        256);

    listed.nearIndex.assign(blockCount, -1);
    for (size_t j = 0; j < blockCount; ++j) {
        const Block& b = *blocks[j];
        if (!b.near || ruledOut(b.signedBound, b.unsignedBound, radius, reach))
            continue;
        // Near blocks are numbered in list order; `near` and `nearCoordinates` grow together, so
        // one number indexes both.
        listed.nearIndex[j] = static_cast<int32_t>(listed.near.size());
        listed.near.push_back(&b);
        listed.nearCoordinates.push_back(blockCoordinates(j));
    }
    // Must follow the listing above, which it works from, and precede the copy of the samples
    // below.
    detail::fillBandSamples(*this, listed);

    const TriangleAdjacency& adj = adjacency();
    const auto& points = mesh->points();
    const auto& normals = mesh->normals();
    const uint64_t p = points.size();
    const uint64_t q = normals.size();
    const uint64_t f = mesh->triangles().size();
    const uint64_t n = listed.near.size();
    const uint64_t tileRecords = 20;
    // With 10 tiles, 2 of them listed, and 5 near blocks, the block records start at 20 + 40 = 60,
    // the samples at 60 + 4 * 128 = 572, their triangles at 572 + 1250 = 1822 and the points at
    // 2447. A near block takes 250 words of samples and 125 of triangles.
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

    // Zeroing a fresh table from one thread mostly waits for its pages to be faulted in (50 of
    // 55 ms for a plane's 70 MB): every thread touches a share of the pages first.
    auto table = std::make_shared<std::vector<uint32_t>>();
    // Reserving the full size first keeps the later resize from reallocating, which would waste
    // the page touching.
    table->reserve(static_cast<size_t>(total));
    constexpr size_t kWordsPerPage = 1024;
    parallelFor(
        0, (static_cast<size_t>(total) + kWordsPerPage - 1) / kWordsPerPage,
        [&](size_t page) { table->data()[page * kWordsPerPage] = 0; }, 256);
    table->resize(static_cast<size_t>(total));
    uint32_t* w = table->data();
    // Words 10 to 18 are the section offsets, in the order the sections are laid out. The length
    // must stay equal to tileRecords, where the first tile record begins.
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
        // -1 when the tile was ruled out. Otherwise the record of its block in slot s is at
        // blockRecords + 4 * (base + s).
        record[3] = intWord(listed.tileBase[t]);
    }
    parallelFor(
        0, blockCount,
        [&](size_t j) {
            const Block& b = *blocks[j];
            uint32_t* record = w + blockRecords + 4 * j;
            record[0] = intWord(b.triangle);
            record[1] = floatWord(b.signedBound);
            record[2] = floatWord(b.unsignedBound);
            record[3] = intWord(listed.nearIndex[j]);
            if (listed.nearIndex[j] < 0)
                return;
            const auto r = static_cast<uint64_t>(listed.nearIndex[j]);
            uint32_t* words = w + samplesAt + 250 * r;
            uint32_t* triangles = w + sampleTrianglesAt + 125 * r;
            for (int k = 0; k < 125; ++k) {
                // Loaded before sampleTriangles[k] is read: an acquire load also makes visible
                // what a thread wrote before its matching release store.
                const uint64_t word = b.samples[k].load(std::memory_order_acquire);
                // Low half first: 0x0000000200000001 is stored as 1, then 2.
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
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes. One sphere fills the 8 words reserved per triangle.
    if (f > 0)
        std::memcpy(w + spheresAt, adj.triangleSpheres.data(), f * sizeof(TriangleSphere));
    // Offsets are copied unchanged, so they count from the start of the vertex-triangle section,
    // not from the start of the table.
    for (size_t i = 0; i < adj.vertexOffsets.size(); ++i)
        w[offsetsAt + i] = intWord(adj.vertexOffsets[i]);
    for (size_t i = 0; i < adj.vertexTriangles.size(); ++i)
        w[vertexTrianglesAt + i] = intWord(adj.vertexTriangles[i]);

    std::shared_ptr<const std::vector<uint32_t>> result = std::move(table);
    // When builds overlap, the last one to get here stays cached; tables already returned live on
    // through their own shared pointers.
    std::lock_guard<std::mutex> lock(mutex_);
    bandTable_ = result;
    bandTableRadius_ = radius;
    bandTableReach_ = reach;
    return result;
}

} // namespace velloran
