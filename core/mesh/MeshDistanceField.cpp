/*
 * Lays out a sparse signed distance grid around a mesh and runs the costly surface searches only
 * where queries land. After construction a query goes from tileAt, which bounds the distance over
 * a whole tile, to blockAt, which does so for a block and decides whether it stores samples, and
 * then to sample, which obtains a single value through fieldSampleWord. Tile states, block slots
 * and sample words are atomics shared by the threads, and finished data becomes visible through
 * them. distanceFieldCellSize derives a suitable cell size from the mesh's bounding box.
 */
#include "mesh/MeshDistanceField.h"

#include "mesh/Box3f.h"
#include "mesh/ScalpMesh.h"
#include "mesh/TriangleAdjacency.h"
#include "mesh/detail/RegionSearch.h"
#include "mesh/detail/axisCoordinate.h"
#include "mesh/detail/distanceFieldEncoding.h"
#include "mesh/detail/fieldSampleWord.h"
#include "mesh/detail/lazyClaim.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

std::atomic<uint64_t> fieldsMade{0};

// These match the 0, 1 and 2 of Tile::state and Tile::blocksState.
constexpr uint8_t kUnclaimed = 0;
constexpr uint8_t kClaimed = 1;
constexpr uint8_t kDone = 2;
// Times a cube's side, this gives the distance from its centre to a corner, the farthest any of
// its points can be.
constexpr float kHalfDiagonalPerSide = 0.8660254f; // sqrt(3) / 2
constexpr int64_t kMaxTiles = int64_t{1} << 20;
constexpr double kMaxTileIndex = 524288.0; // 2^19 tiles from the world origin per axis

// A near block with its sample arrays in the same allocation.
struct NearBlock : MeshDistanceField::Block {
    std::atomic<uint64_t> words[125];
    int32_t triangles[125];

    NearBlock() {
        for (int s = 0; s < 125; ++s) {
            words[s].store(detail::kSampleNotComputed, std::memory_order_relaxed);
            triangles[s] = -1;
        }
        samples = words;
        sampleTriangles = triangles;
    }
};

// Block has no virtual destructor, so the near flag alone selects the type to delete. It must be
// set before a block can reach this function.
void destroyBlock(const MeshDistanceField::Block* block) {
    if (block == nullptr)
        return;
    if (block->near)
        delete static_cast<const NearBlock*>(block);
    else
        delete block;
}

struct BlockDeleter {
    void operator()(MeshDistanceField::Block* block) const { destroyBlock(block); }
};

Box3f boundsOf(const std::vector<Vec3f>& points) {
    Box3f box;
    for (const Vec3f& p : points)
        box.extend(p);
    return box;
}

// Lower bounds of the distance to the surface from a box of the given centre and half diagonal.
struct RegionBounds {
    bool found = false;
    float signedBound = -std::numeric_limits<float>::infinity();
    float unsignedBound = 0.0f;
    float centreDistance = 0.0f;
    int32_t triangle = -1;
};

// The search reaches a half diagonal beyond the band, so a surface within the band of any point of
// the box is also within reach of its centre. When nothing is found the side is unknown, and
// signedBound stays at minus infinity.
RegionBounds regionBounds(const ScalpMesh& mesh, const Vec3f& centre, float halfDiagonal,
                          float band) {
    float reported = 0.0f;
    const SurfacePoint hit = mesh.closestPoint(centre, halfDiagonal + band, &reported);
    RegionBounds bounds;
    if (hit.location.face < 0) {
        // The reported distance is a lower bound of the true one, at least the search limit.
        bounds.unsignedBound = reported - halfDiagonal;
        return bounds;
    }
    bounds.found = true;
    bounds.triangle = hit.location.face;
    bounds.centreDistance = length(centre - hit.position);
    // A point of the box is at most halfDiagonal nearer to the surface than the centre: with the
    // centre 10 away and a half diagonal of 3, at least 7 remain. A negative result means that the
    // surface may cross the box.
    bounds.unsignedBound = bounds.centreDistance - halfDiagonal;
    bounds.signedBound = dot(centre - hit.position, hit.normal) - 2.0f * halfDiagonal;
    return bounds;
}

} // namespace

MeshDistanceField::MeshDistanceField(std::shared_ptr<const ScalpMesh> meshIn, float h, float bandIn,
                                     int32_t narrowBandCells)
    : mesh(std::move(meshIn)), cellSize(h), band(bandIn) {
    id = fieldsMade.fetch_add(1, std::memory_order_relaxed) + 1;
    blockSize = 4.0f * h;
    tileSize = 16.0f * h;
    narrowBand = static_cast<float>(std::max(narrowBandCells, int32_t{1})) * h;
    // 32767 units, the largest signed 16-bit value, span eight narrow bands.
    quantum = narrowBand * 8.0f / 32767.0f;

    const auto& points = mesh->points();
    if (points.empty() || !(h > 0.0f) || !std::isfinite(h))
        return;
    inverseCellSize = 1.0f / h;
    const Box3f box = boundsOf(points);
    const float extent =
        std::max({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
    // One tile of space around the mesh, plus the band or half the mesh's largest extent,
    // whichever is smaller.
    float margin = 16.0f * h + std::min(extent / 2.0f, band);
    for (;;) {
        std::array<double, 3> lo{};
        std::array<int64_t, 3> counts{};
        bool usable = true;
        for (int k = 0; k < 3; ++k) {
            // Tile indices count from the world origin, and the 0.5 is there because samples sit
            // at (i + 0.5) * h. With h = 1, a box from 0 to 10 and a margin of 21, the low side
            // gives floor(-21.5 / 16) = -2 and the high side ceil(30.5 / 16) = 2, so four tiles.
            lo[k] = std::floor(
                ((static_cast<double>(detail::axisCoordinate(box.min, k)) - margin) / h - 0.5) /
                16.0);
            const double hi = std::ceil(
                ((static_cast<double>(detail::axisCoordinate(box.max, k)) + margin) / h - 0.5) /
                16.0);
            // Written as a negation so that NaN fails as well. The limit also keeps the indices
            // within int32_t and the product of the three counts within int64_t.
            if (!(std::fabs(lo[k]) <= kMaxTileIndex && std::fabs(hi) <= kMaxTileIndex)) {
                usable = false;
                break;
            }
            counts[k] = std::max<int64_t>(1, static_cast<int64_t>(hi - lo[k]));
        }
        if (usable && counts[0] * counts[1] * counts[2] <= kMaxTiles) {
            for (int k = 0; k < 3; ++k) {
                tileOrigin[k] = static_cast<int32_t>(lo[k]);
                tileCount[k] = static_cast<int32_t>(counts[k]);
                cellMin[k] = 16.0f * static_cast<float>(tileOrigin[k]);
                cellMax[k] = 16.0f * static_cast<float>(tileOrigin[k] + tileCount[k]);
            }
            origin = {(cellMin[0] + 0.5f) * h, (cellMin[1] + 0.5f) * h, (cellMin[2] + 0.5f) * h};
            tiles = std::make_unique<Tile[]>(static_cast<size_t>(tileTotal()));
            return;
        }
        // The margin is already down to one tile and the grid still does not fit, so it stays
        // empty.
        if (tileSize >= margin) {
            tileCount = {0, 0, 0};
            return;
        }
        // Shrinks by a quarter but never below a tile, which makes the loop end: with h = 1, 40
        // becomes 30, 22.5, 16.875 and then 16.
        margin = std::max(0.75f * margin, tileSize);
    }
}

MeshDistanceField::~MeshDistanceField() {
    if (!tiles)
        return;
    const int64_t total = tileTotal();
    for (int64_t t = 0; t < total; ++t) {
        const Tile& tile = tiles[static_cast<size_t>(t)];
        // Tiles in which no block was ever requested have no slot array; in the others, slots
        // never filled hold null, which destroyBlock ignores.
        if (!tile.blocks)
            continue;
        for (int slot = 0; slot < 64; ++slot)
            destroyBlock(tile.blocks[slot].load(std::memory_order_acquire));
    }
}

int64_t MeshDistanceField::tileTotal() const {
    return static_cast<int64_t>(tileCount[0]) * tileCount[1] * tileCount[2];
}

MeshDistanceField::Stats MeshDistanceField::stats() const {
    Stats s;
    // The counters are loaded one after another without ordering, so while other threads fill the
    // field they need not describe a single moment.
    s.tilesClassified = tilesClassified.load(std::memory_order_relaxed);
    s.farBlocks = farBlocks.load(std::memory_order_relaxed);
    s.nearBlocks = nearBlocks.load(std::memory_order_relaxed);
    s.samplesComputed = samplesComputed.load(std::memory_order_relaxed);
    s.closestPointQueries = closestPointQueries.load(std::memory_order_relaxed);
    s.bytes = 1548 * s.nearBlocks + 24 * (static_cast<uint64_t>(tileTotal()) + 2 * s.farBlocks);
    return s;
}

// Block coordinates count from the grid's first block and must lie inside the grid, as no range is
// checked. Tiles are stored with x running fastest; block (5, 0, 9) belongs to tile (1, 0, 2).
const MeshDistanceField::Tile& MeshDistanceField::tileAt(int32_t bx, int32_t by, int32_t bz) const {
    const int32_t tx = bx / 4;
    const int32_t ty = by / 4;
    const int32_t tz = bz / 4;
    const Tile& tile = tiles[static_cast<size_t>(tx + tileCount[0] * (ty + tileCount[1] * tz))];
    detail::claimLazy(
        tile.state, kUnclaimed, kClaimed, [](uint8_t s) { return s == kDone; },
        [&] {
            const Vec3f centre{origin.x + (static_cast<float>(tx) + 0.5f) * tileSize,
                               origin.y + (static_cast<float>(ty) + 0.5f) * tileSize,
                               origin.z + (static_cast<float>(tz) + 0.5f) * tileSize};
            const float halfDiagonal = tileSize * kHalfDiagonalPerSide;
            const RegionBounds bounds = regionBounds(*mesh, centre, halfDiagonal, band);
            closestPointQueries.fetch_add(1, std::memory_order_relaxed);
            // Beyond this distance no point of the tile can be within the narrow band. With h = 1
            // and a band of four cells the half diagonal is about 13.86, so a tile is far from
            // about 17.86 on.
            tile.far = !bounds.found || bounds.centreDistance > halfDiagonal + narrowBand;
            tile.unsignedBound = bounds.unsignedBound;
            tile.signedBound = bounds.signedBound;
            tilesClassified.fetch_add(1, std::memory_order_relaxed);
            // The plain fields above must be written before this value is returned, because
            // storing it as the state is what publishes them to other threads.
            return kDone;
        });
    return tile;
}

const MeshDistanceField::Block& MeshDistanceField::blockAt(const Tile& tile, int32_t bx, int32_t by,
                                                           int32_t bz) const {
    detail::claimLazy(
        tile.blocksState, kUnclaimed, kClaimed, [](uint8_t s) { return s == kDone; },
        [&] {
            // make_unique value-initialises the array, so the 64 slots start as null, meaning not
            // created yet.
            tile.blocks = std::make_unique<std::atomic<Block*>[]>(64);
            return kDone;
        });
    // The low two bits of a coordinate give the place inside the tile: block (5, 2, 7) goes to
    // slot 1 + 4 * 2 + 16 * 3 = 57.
    std::atomic<Block*>& slot = tile.blocks[(bx & 3) + 4 * (by & 3) + 16 * (bz & 3)];
    if (const Block* existing = slot.load(std::memory_order_acquire))
        return *existing;

    // From here on nothing is claimed, so several threads may build the same block at once; the
    // exchange below keeps one of them.
    const Vec3f corner{origin.x + static_cast<float>(bx) * blockSize,
                       origin.y + static_cast<float>(by) * blockSize,
                       origin.z + static_cast<float>(bz) * blockSize};
    const float half = blockSize / 2.0f;
    const float halfDiagonal = blockSize * kHalfDiagonalPerSide;
    const RegionBounds bounds =
        regionBounds(*mesh, corner + Vec3f{half, half, half}, halfDiagonal, band);
    closestPointQueries.fetch_add(1, std::memory_order_relaxed);
    const bool near = bounds.found && bounds.centreDistance <= halfDiagonal + narrowBand;
    std::unique_ptr<Block, BlockDeleter> block(near ? new NearBlock : new Block);
    // Set straight after construction, since the deleter relies on it to free the right type.
    block->near = near;
    block->signedBound = bounds.signedBound;
    block->unsignedBound = bounds.unsignedBound;
    block->triangle = bounds.triangle;
    block->corner = corner;
    std::atomic<uint64_t>& count = near ? nearBlocks : farBlocks;
    count.fetch_add(1, std::memory_order_relaxed);

    Block* expected = nullptr;
    // Success publishes the filled block. On failure expected holds the winner's block, and the
    // acquire order makes its fields readable; the local block is freed on return and its count
    // taken back. The query count stays, because that search did run.
    if (!slot.compare_exchange_strong(expected, block.get(), std::memory_order_acq_rel,
                                      std::memory_order_acquire)) {
        count.fetch_sub(1, std::memory_order_relaxed);
        return *expected;
    }
    return *block.release();
}

// Valid for near blocks only, as far ones have no sample array. A word below kSampleBeingComputed
// is finished and is returned as it is, so the maxDistance and hint of the call that computed it
// also settle the answer for later callers.
uint64_t MeshDistanceField::sample(const Block& block, int s, float maxDistance,
                                   int32_t hint) const {
    return detail::claimLazy(
        block.samples[s], detail::kSampleNotComputed, detail::kSampleBeingComputed,
        [](uint64_t word) { return word < detail::kSampleBeingComputed; },
        [&] {
            const uint64_t word =
                detail::fieldSampleWord(*this, block, s, maxDistance, hint, nullptr);
            closestPointQueries.fetch_add(1, std::memory_order_relaxed);
            samplesComputed.fetch_add(1, std::memory_order_relaxed);
            return word;
        });
}

uint64_t detail::fieldSampleWord(const MeshDistanceField& field,
                                 const MeshDistanceField::Block& block, int s, float maxDistance,
                                 int32_t hint, const RegionSearch* search) {
    const ScalpMesh& mesh = *field.mesh;
    const float h = field.cellSize;
    // Samples run along x first, then y, then z: s = 37 is at step (2, 2, 1) from the block's
    // corner.
    const Vec3f p =
        block.corner + Vec3f{static_cast<float>(s % 5) * h, static_cast<float>((s / 5) % 5) * h,
                             static_cast<float>(s / 25) * h};
    // An allowance for float rounding, which grows with the size of the coordinates.
    const float eps = (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) + 1.0f) * 1e-6f;
    // The cell's diagonal plus the band: a surface within the band of any point in a cell is then
    // within reach of the cell's corner samples.
    float limit = h * 1.7320508f + field.band;
    if (maxDistance < limit)
        limit = maxDistance;
    // The hints' closest points, kept for the search, which meets them again: |p - C| is the
    // square root of the candidate's squared distance, bit for bit.
    const size_t triangleCount = mesh.triangles().size();
    KnownCandidate known[2];
    int knownCount = 0;
    // A search that starts at a leaf meets every triangle at once, four to a step: there the
    // hints' closest points would only be computed twice (a quarter of a plane's band table).
    const bool leafOnly = search != nullptr && search->tree != nullptr &&
                          search->tree->tree->nodes[search->start].count > 0;
    // The distance to any one triangle is an upper bound of the distance to the surface, so a good
    // hint shortens the search.
    for (const int32_t t : {block.triangle, hint}) {
        if (leafOnly)
            break;
        if (t < 0 || static_cast<size_t>(t) >= triangleCount)
            continue;
        // Both hints may name the same triangle; its closest point is then computed once and
        // reused.
        int i = 0;
        while (i < knownCount && known[i].triangle != t)
            ++i;
        if (i == knownCount)
            known[knownCount++] = {
                t, closestCandidate(mesh.points(), mesh.triangles()[static_cast<size_t>(t)], p)};
        const float d = std::sqrt(known[i].candidate.distance);
        // The small surplus keeps rounding from shutting the hint triangle itself out of the
        // search.
        limit = std::min(limit, d * 1.0001f + eps);
    }
    // Only the search from a given region takes the known candidates; the plain query gains from
    // the shorter limit alone.
    const SurfacePoint hit = search ? closestPointFrom(*search, p, limit, known, knownCount)
                                    : mesh.closestPoint(p, limit);
    if (hit.location.face < 0)
        return detail::kSampleNoSurface;
    const Vec3f offset = p - hit.position;
    // Written before the word is returned, so that whoever publishes the word publishes the
    // triangle with it. Samples without a surface keep -1.
    block.sampleTriangles[s] = hit.location.face;
    // The signed distance is measured along the hit's normal, while the length is the full
    // distance to the hit; the two can differ in size where the nearest point is on an edge or
    // corner.
    return detail::packSampleWord(
        detail::quantizeSignedDistance(dot(offset, hit.normal), field.quantum),
        detail::halfRoundedUp(length(offset)), detail::encodeOctahedral(hit.normal));
}

const TriangleAdjacency& MeshDistanceField::adjacency() const {
    // Concurrent first callers wait here until the adjacency is built. The returned reference is
    // valid as long as the field lives.
    std::call_once(adjacencyOnce_, [this] {
        adjacency_ = std::make_unique<TriangleAdjacency>(buildTriangleAdjacency(*mesh));
    });
    return *adjacency_;
}

float distanceFieldCellSize(const ScalpMesh& mesh, float wanted) {
    float diagonal = 1.0f;
    if (!mesh.points().empty()) {
        const Box3f box = boundsOf(mesh.points());
        const float d = length(box.max - box.min);
        // The floor keeps the logarithm below finite for a mesh whose points all coincide.
        diagonal = d > 1e-6f ? d : 1e-6f;
    }
    float value = wanted;
    // NaN fails both comparisons and passes through, while zero or a negative value is raised to
    // the lower limit.
    if (value > diagonal * 0x1p-7f)
        value = diagonal * 0x1p-7f;
    if (value < diagonal * 0x1p-10f)
        value = diagonal * 0x1p-10f;
    // Rounding comes after clamping and can leave the range slightly: for a diagonal of 100 a
    // wanted 2 is clamped to 0.78125, whose logarithm of about -0.36 rounds to 0 and gives 1. A
    // wanted 0.3 gives 0.25.
    return std::exp2(std::round(std::log2(value)));
}

// Fields with an empty grid count too, since the constructor takes the id before it checks the
// mesh and cell size.
uint64_t distanceFieldBuildCount() { return fieldsMade.load(std::memory_order_relaxed); }

} // namespace velloran
