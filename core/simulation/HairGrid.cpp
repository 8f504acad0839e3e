/*
 * Covers hair samples with a sparse grid made of blocks of 4 x 4 x 4 cells and sums their volume
 * on it. layHairGrid bounds the samples, fits a box around them, marks the blocks they touch and
 * numbers those that are kept. The lookups and splatSamples depend on the origin, sizes and block
 * index it leaves behind, so it has to succeed first. Samples, marks and sums all go through
 * locate, which keeps them agreed on which cell a point is in.
 */
#include "simulation/HairGrid.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

// Well inside the range of int64_t, so adding 1 for a stencil corner cannot overflow.
constexpr double coordinateLimit = 0x1p62;
constexpr std::size_t boundsChunk = 16384;
// Active cell index steps from a cell to its +x, +y, +z neighbours within one block.
constexpr int64_t cornerOffsets[8] = {0, 1, 4, 5, 16, 17, 20, 21};

// Starts inside out, so the first point sets both ends. A NaN coordinate loses the comparisons and
// leaves the box as it was. Merging a box that took no point would make both ends infinite.
struct Bounds {
    Vec3f min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
              std::numeric_limits<float>::infinity()};
    Vec3f max = -min;

    void add(const Vec3f& p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void add(const Bounds& b) {
        add(b.min);
        add(b.max);
    }
};

Bounds sampleBounds(const std::vector<HairSample>& samples) {
    // Rounded up, so every chunk holds at least one sample: 16385 samples make two chunks.
    const std::size_t chunks = (samples.size() + boundsChunk - 1) / boundsChunk;
    std::vector<Bounds> parts(chunks);
    parallelFor(
        0, chunks,
        [&](std::size_t c) {
            const std::size_t end = std::min(samples.size(), (c + 1) * boundsChunk);
            for (std::size_t i = c * boundsChunk; i < end; ++i)
                parts[c].add(samples[i].position);
        },
        1);
    Bounds all;
    for (const Bounds& part : parts)
        all.add(part);
    return all;
}

// The box of a cell size in double: whether it fits the block and coordinate limits.
struct GridBox {
    std::array<double, 3> origin{}, dims{}, blockDims{};

    GridBox(const Bounds& b, double h, int64_t pad) {
        const double lo[3] = {b.min.x, b.min.y, b.min.z};
        const double hi[3] = {b.max.x, b.max.y, b.max.z};
        const auto p = static_cast<double>(pad);
        for (int a = 0; a < 3; ++a) {
            const double first = std::floor(lo[a] / h);
            const double last = std::floor(hi[a] / h);
            origin[a] = first - p;
            // One of the extra 2 counts the last cell itself, the other the far corner of its
            // stencil. For samples from 1.2 to 3.9, a cell of 0.5 and a pad of 1, the cells run
            // from 2 to 7, the origin is 1, and 9 cells need 3 blocks.
            dims[a] = last - first + 2.0 * p + 2.0;
            blockDims[a] = std::floor((dims[a] + 3.0) / 4.0);
        }
    }

    // Worked out in double, where a huge box cannot overflow as an integer product could. The
    // negated comparisons also refuse NaN.
    bool fits() const {
        for (int a = 0; a < 3; ++a)
            if (!(std::abs(origin[a]) <= coordinateLimit) ||
                !(std::abs(origin[a] + dims[a]) <= coordinateLimit))
                return false;
        return blockDims[0] * blockDims[1] * blockDims[2] <= static_cast<double>(maxHairGridBlocks);
    }
};

// Marks the blocks of all eight stencil corners, not just the base cell's, so that a sample next
// to a block face finds its neighbour active.
void markTouchedBlocks(const HairGrid& grid, const std::vector<HairSample>& samples,
                       std::vector<uint8_t>& marks) {
    parallelFor(
        0, samples.size(),
        [&](std::size_t i) {
            std::array<int64_t, 3> c{};
            std::array<double, 3> f{};
            grid.locate(samples[i].position, c, f);
            for (int corner = 0; corner < 8; ++corner) {
                const int64_t x = c[0] + (corner & 1), y = c[1] + ((corner >> 1) & 1),
                              z = c[2] + ((corner >> 2) & 1);
                if (x < 0 || y < 0 || z < 0 || x >= grid.dims[0] || y >= grid.dims[1] ||
                    z >= grid.dims[2])
                    continue;
                std::atomic_ref<uint8_t> mark(
                    marks[static_cast<std::size_t>(grid.blockOf(x, y, z))]);
                // Threads may hit the same byte, but all of them write 1, so relaxed order is
                // enough. Loading first spares a write to blocks already marked.
                if (mark.load(std::memory_order_relaxed) == 0)
                    mark.store(1, std::memory_order_relaxed);
            }
        },
        4096);
}

// Touched blocks carry 1, the first ring around them 2, the next 3. A block marked during a pass
// holds ring + 1, so that same pass does not grow from it.
void dilateBlocks(const HairGrid& grid, int32_t rings, std::vector<uint8_t>& marks) {
    const int64_t bx = grid.blockDims[0], by = grid.blockDims[1], bz = grid.blockDims[2];
    // Marks are bytes: ring r + 1 is the last that fits.
    for (int32_t r = 0; r < std::min(rings, 253); ++r) {
        const auto ring = static_cast<uint8_t>(r + 1);
        for (int64_t i = 0; i < bx * by * bz; ++i) {
            if (marks[static_cast<std::size_t>(i)] != ring)
                continue;
            const int64_t x = i % bx, y = (i / bx) % by, z = i / (bx * by);
            for (int64_t nz = std::max<int64_t>(z - 1, 0); nz <= std::min(z + 1, bz - 1); ++nz)
                for (int64_t ny = std::max<int64_t>(y - 1, 0); ny <= std::min(y + 1, by - 1); ++ny)
                    for (int64_t nx = std::max<int64_t>(x - 1, 0); nx <= std::min(x + 1, bx - 1);
                         ++nx) {
                        uint8_t& mark = marks[static_cast<std::size_t>(nx + (nz * by + ny) * bx)];
                        if (mark == 0)
                            mark = static_cast<uint8_t>(ring + 1);
                    }
        }
    }
}

} // namespace

// Active blocks are stored back to back, 64 cells each, x running fastest. Cell (5, 2, 7) in a
// block numbered 3 has the local place 3 * 16 + 2 * 4 + 1 = 57 and the index 249. Returns -1
// outside the box or in a block that is not active.
int64_t HairGrid::cellIndex(int64_t x, int64_t y, int64_t z) const {
    if (x < 0 || y < 0 || z < 0 || x >= dims[0] || y >= dims[1] || z >= dims[2])
        return -1;
    const int32_t block = blockIndex[static_cast<std::size_t>(blockOf(x, y, z))];
    if (block < 0)
        return -1;
    return int64_t{block} * 64 + (z & 3) * 16 + (y & 3) * 4 + (x & 3);
}

// The inverse of cellIndex: 249 splits into block 3 and local place 57, which gives (1, 2, 3)
// within the block. The index must belong to an active cell.
std::array<int64_t, 3> HairGrid::cellCoords(int64_t cell) const {
    const std::array<int32_t, 3>& block = blocks[static_cast<std::size_t>(cell >> 6)];
    const int64_t local = cell & 63;
    return {int64_t{block[0]} * 4 + (local & 3), int64_t{block[1]} * 4 + ((local >> 2) & 3),
            int64_t{block[2]} * 4 + (local >> 4)};
}

// Origin and coordinate are added as integers and scaled in double; only the result is rounded to
// float.
Vec3f HairGrid::cellPosition(int64_t x, int64_t y, int64_t z) const {
    return {static_cast<float>(static_cast<double>(origin[0] + x) * cellSize),
            static_cast<float>(static_cast<double>(origin[1] + y) * cellSize),
            static_cast<float>(static_cast<double>(origin[2] + z) * cellSize)};
}

// With a cell of 0.5 and an origin of 1, the coordinate 1.2 lands in cell 1 at fraction 0.4. Floor
// keeps the fraction from going negative left of the origin: -0.25 is cell -1 at 0.75.
void HairGrid::locate(const Vec3f& point, std::array<int64_t, 3>& cell,
                      std::array<double, 3>& fraction) const {
    const float p[3] = {point.x, point.y, point.z};
    for (int a = 0; a < 3; ++a) {
        double u = static_cast<double>(p[a]) / cellSize - static_cast<double>(origin[a]);
        // NaN goes to the far negative end, where the bounds checks drop it. The clamp keeps the
        // conversion to int64_t within its range.
        if (std::isnan(u))
            u = -coordinateLimit;
        u = std::clamp(u, -coordinateLimit, coordinateLimit);
        const double whole = std::floor(u);
        cell[a] = static_cast<int64_t>(whole);
        fraction[a] = u - whole;
    }
}

// cellSize is both input and result: it must be above 0 on entry and may come back doubled several
// times. On false the index and block list are empty.
bool layHairGrid(const std::vector<HairSample>& samples, int64_t pad, int32_t dilation,
                 HairGrid& grid) {
    grid.blockIndex.clear();
    grid.blocks.clear();
    if (samples.empty())
        return false;
    const Bounds bounds = sampleBounds(samples);
    // One infinite or NaN bound spoils the whole sum, so a single test covers all six.
    if (!std::isfinite(bounds.min.x + bounds.min.y + bounds.min.z + bounds.max.x + bounds.max.y +
                       bounds.max.z))
        return false;
    GridBox box(bounds, grid.cellSize, pad);
    while (!box.fits()) {
        grid.cellSize *= 2.0;
        box = GridBox(bounds, grid.cellSize, pad);
    }
    for (int a = 0; a < 3; ++a) {
        grid.origin[a] = static_cast<int64_t>(box.origin[a]);
        grid.dims[a] = static_cast<int64_t>(box.dims[a]);
        grid.blockDims[a] = static_cast<int64_t>(box.blockDims[a]);
    }
    const auto blockCount =
        static_cast<std::size_t>(grid.blockDims[0] * grid.blockDims[1] * grid.blockDims[2]);
    std::vector<uint8_t> marks(blockCount, 0);
    markTouchedBlocks(grid, samples, marks);
    dilateBlocks(grid, dilation, marks);
    grid.blockIndex.assign(blockCount, -1);
    // Keeps blockIndex and blocks the inverse of each other: marks 0, 1, 0, 2 give the indices -1,
    // 0, -1, 1. The ring number no longer matters here.
    for (std::size_t i = 0; i < blockCount; ++i) {
        if (marks[i] == 0)
            continue;
        grid.blockIndex[i] = static_cast<int32_t>(grid.blocks.size());
        const auto b = static_cast<int64_t>(i);
        grid.blocks.push_back({static_cast<int32_t>(b % grid.blockDims[0]),
                               static_cast<int32_t>((b / grid.blockDims[0]) % grid.blockDims[1]),
                               static_cast<int32_t>(b / (grid.blockDims[0] * grid.blockDims[1]))});
    }
    return true;
}

// Sums are fixed point, with 2^32 standing for one full cell of volume. Integer addition gives the
// same total in any order, so the result does not depend on how threads interleave. A sample of
// one cell's volume in the middle of its stencil adds 2^29 to each of the eight corners.
HairSplat splatSamples(const HairGrid& grid, const std::vector<HairSample>& samples,
                       int32_t momentCount) {
    HairSplat splat;
    const int32_t m = std::clamp(momentCount, 0, 11);
    splat.momentCount = m;
    splat.values.assign(grid.cellCount(), 0);
    if (m > 0)
        splat.moments.assign(grid.cellCount() * static_cast<std::size_t>(m), 0);
    const double h = grid.cellSize;
    const double scale = 0x1p32 / (h * h * h);
    const auto add = [](int64_t& sum, int64_t amount) {
        std::atomic_ref<int64_t>(sum).fetch_add(amount, std::memory_order_relaxed);
    };
    parallelFor(
        0, samples.size(),
        [&](std::size_t i) {
            const HairSample& sample = samples[i];
            std::array<int64_t, 3> c{};
            std::array<double, 3> f{};
            grid.locate(sample.position, c, f);
            const double w = static_cast<double>(sample.volume) * scale;
            // A stencil inside one block reaches its corners by fixed offsets from the base.
            const int64_t base = grid.cellIndex(c[0], c[1], c[2]);
            // A local coordinate of 3 on some axis puts the far corner in the next block, where
            // the fixed offsets do not hold and each corner is looked up by itself.
            const bool oneBlock =
                base >= 0 && (c[0] & 3) != 3 && (c[1] & 3) != 3 && (c[2] & 3) != 3;
            for (int corner = 0; corner < 8; ++corner) {
                const double wx = (corner & 1) ? f[0] : 1.0 - f[0];
                const double wy = (corner & 2) ? f[1] : 1.0 - f[1];
                const double wz = (corner & 4) ? f[2] : 1.0 - f[2];
                const long long k = std::llround(wy * wx * wz * w);
                if (k <= 0)
                    continue;
                const int64_t cell =
                    oneBlock ? base + cornerOffsets[corner]
                             : grid.cellIndex(c[0] + (corner & 1), c[1] + ((corner >> 1) & 1),
                                              c[2] + ((corner >> 2) & 1));
                if (cell >= 0)
                    add(splat.values[static_cast<std::size_t>(cell)], k);
            }
            // Unlike the volume, the moments go to the base cell alone, so a sample whose base
            // cell is not active adds none.
            if (m == 0 || base < 0)
                return;
            const double width = static_cast<double>(sample.width) / h;
            // Ordered so that a shorter count still makes sense: 1 keeps the volume, 4 adds the
            // first moments, 10 the second, 11 the width in cells.
            const double moments[11] = {w,
                                        f[0] * w,
                                        f[1] * w,
                                        f[2] * w,
                                        f[0] * f[0] * w,
                                        f[1] * f[1] * w,
                                        f[2] * f[2] * w,
                                        f[0] * f[1] * w,
                                        f[0] * f[2] * w,
                                        f[1] * f[2] * w,
                                        width * w};
            // The moments of one cell lie next to each other: with 4 per cell, cell 5 owns entries
            // 20 to 23.
            int64_t* out = splat.moments.data() + base * m;
            for (int32_t k = 0; k < m; ++k)
                add(out[k], std::llround(moments[k]));
        },
        4096);
    return splat;
}

} // namespace velloran
