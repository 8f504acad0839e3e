#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace velloran {

class ScalpMesh;
struct CollisionProbe;
struct TriangleAdjacency;

// What callers ask of a mesh's distance field.
struct DistanceFieldOptions {
    float cellSize = 0.0f;       // not above 0: chosen from the mesh
    int32_t narrowBandCells = 4; // blocks this many cells from the surface store samples
};

// A sparse signed distance field around one mesh. Construction only lays out the grid; tiles are
// classified, blocks created and samples computed by whichever thread first needs them, without
// locks, so const queries write into the field (through atomics only). Cells of size h sit
// between samples at (i + 0.5) * h; 4x4x4 cells form a block holding its 5x5x5 corner samples,
// 4x4x4 blocks a tile. Obtained through sharedDistanceField and shared as pointer to const.
class MeshDistanceField {
public:
    struct Block {
        bool near = false; // samples are stored
        float signedBound = -std::numeric_limits<float>::infinity();
        float unsignedBound = 0.0f;
        int32_t triangle = -1; // nearest the block's centre, -1 when none was found
        Vec3f corner;          // world position of sample 0
        // Near blocks only: 125 sample words (starting as not computed) and the triangle of each
        // computed sample (-1 until then).
        std::atomic<uint64_t>* samples = nullptr;
        int32_t* sampleTriangles = nullptr;
    };

    struct Tile {
        // Filled once by the thread that claims `state` and published by its release store, so
        // they may change through a const tile.
        mutable std::atomic<uint8_t> state{0}; // 0 not started, 1 in progress, 2 classified
        mutable bool far = false;              // beyond the narrow band
        mutable float signedBound = -std::numeric_limits<float>::infinity();
        mutable float unsignedBound = 0.0f;
        mutable std::atomic<uint8_t> blocksState{0};           // 0 not made, 1 being made, 2 made
        mutable std::unique_ptr<std::atomic<Block*>[]> blocks; // 64, created one by one
    };

    struct Stats {
        uint64_t tilesClassified = 0;
        uint64_t farBlocks = 0;
        uint64_t nearBlocks = 0;
        uint64_t samplesComputed = 0;
        uint64_t closestPointQueries = 0;
        uint64_t bytes = 0;
    };

    // Where a point lies: its tile, its block when the thread's cache knew it (else null), the
    // block coordinates, the cell's first corner sample inside the block and the point's
    // fractions inside the cell, each in [0, 1].
    struct CellRef {
        const Tile* tile = nullptr;
        const Block* block = nullptr;
        int32_t bx = 0, by = 0, bz = 0;
        int32_t s0 = 0;
        float fx = 0.0f, fy = 0.0f, fz = 0.0f;
    };

    // Lays out the grid around the mesh (not null). An empty mesh, a cell size that is not a
    // positive finite number, or a grid that stays above 2^20 tiles after shrinking its margin
    // leaves the grid empty: every query then treats every point as outside.
    MeshDistanceField(std::shared_ptr<const ScalpMesh> mesh, float cellSize, float band,
                      int32_t narrowBandCells);
    ~MeshDistanceField();
    MeshDistanceField(const MeshDistanceField&) = delete;
    MeshDistanceField& operator=(const MeshDistanceField&) = delete;

    // The counters as they are now and the bytes the cache charges:
    // 1548 * nearBlocks + 24 * (tiles + 2 * farBlocks).
    Stats stats() const;
    bool gridEmpty() const { return tiles == nullptr; }
    int64_t tileTotal() const;

    // Internal: the classified tile holding block (bx, by, bz), classifying it if need be.
    const Tile& tileAt(int32_t bx, int32_t by, int32_t bz) const;
    // Internal: the block (bx, by, bz) of a classified tile, created if need be.
    const Block& blockAt(const Tile& tile, int32_t bx, int32_t by, int32_t bz) const;
    // Internal: sample s (0..124) of a near block, computed if need be, searching no farther than
    // maxDistance and seeded by the hint triangle (-1 for none; out of range is ignored).
    uint64_t sample(const Block& block, int s, float maxDistance, int32_t hint) const;

    // False when the grid is empty or p lies outside the sample box; else the cell of p.
    bool locate(const Vec3f& p, CellRef& ref) const;
    // True when the cell's eight samples decide the point; `clear` then tells whether it is
    // clear, else `distance` and `normal` give the interpolated signed distance and unit normal.
    bool sampleCell(const Block& block, int32_t s0, float fx, float fy, float fz, float depth,
                    float reach, float radius, float& distance, Vec3f& normal, bool& clear,
                    CollisionProbe* probe) const;
    // 0: p is clear; 1: `push` moves p out to the radius; 2: undecided (run an exact query).
    // A probe with `exact` set finishes undecided cases from the field's triangle hints.
    int32_t resolve(const Vec3f& p, float radius, float depth, float reach, Vec3f& push,
                    CollisionProbe* probe = nullptr) const;
    // The exact search from up to `count` hint triangles: 0 clear, 1 with `push`.
    int32_t resolveFromHints(const Vec3f& p, const int32_t* hints, int count, float radius,
                             float depth, float reach, Vec3f& push, CollisionProbe& probe) const;
    // The triangle adjacency of the mesh, built once (thread-safe) on the first call.
    const TriangleAdjacency& adjacency() const;
    // True, with the interpolated signed distance and unit normal at p, when the field has
    // conclusive samples there.
    bool closestSurface(const Vec3f& p, float& distance, Vec3f& normal) const;
    // Lower bounds of the signed (less 2 * slack) and unsigned (less slack) distance of p; false
    // when none is known (empty grid, or p just outside the grid).
    bool distanceBounds(const Vec3f& p, float slack, float& signedBound,
                        float& unsignedBound) const;
    // The flattened table of every block that can matter for this radius and reach, for the GPU;
    // null for an empty grid, a reach beyond the band or a table of 2^32 words or more. The last
    // table is kept and returned again for the same radius and reach.
    std::shared_ptr<const std::vector<uint32_t>> bandCells(float radius, float reach) const;

    std::shared_ptr<const ScalpMesh> mesh;
    uint64_t id = 0; // never reused within the process
    float cellSize = 0.0f;
    float band = 0.0f; // how far from a tile, block or sample the surface is looked for
    float blockSize = 0.0f;
    float tileSize = 0.0f;
    float narrowBand = 0.0f;
    float quantum = 0.0f; // unit of stored signed distances
    float inverseCellSize = 0.0f;
    Vec3f origin; // the grid's first sample
    std::array<int32_t, 3> tileOrigin{};
    std::array<float, 3> cellMin{};
    std::array<float, 3> cellMax{};
    std::array<int32_t, 3> tileCount{};
    std::unique_ptr<Tile[]> tiles; // null when the grid is empty

    mutable std::atomic<uint64_t> tilesClassified{0};
    mutable std::atomic<uint64_t> farBlocks{0};
    mutable std::atomic<uint64_t> nearBlocks{0};
    mutable std::atomic<uint64_t> samplesComputed{0};
    mutable std::atomic<uint64_t> closestPointQueries{0};

private:
    mutable std::once_flag adjacencyOnce_;
    mutable std::unique_ptr<TriangleAdjacency> adjacency_;
    mutable std::mutex mutex_; // guards the band-table slot only
    mutable std::shared_ptr<const std::vector<uint32_t>> bandTable_;
    mutable float bandTableRadius_ = 0.0f;
    mutable float bandTableReach_ = 0.0f;
};

// The automatic cell size: `wanted` clamped to [D / 1024, D / 128] for the points' bounding-box
// diagonal D (at least 1e-6; 1 without points), rounded to a power of two. NaN stays NaN.
float distanceFieldCellSize(const ScalpMesh& mesh, float wanted);

// How many fields this process has constructed: the last id handed out.
uint64_t distanceFieldBuildCount();

} // namespace velloran
