/*
 * Prepares a GPU hair grid's inputs on the CPU. hairGridGpuInputs picks the strands to splat,
 * lists their segments, lays the grid for its sizes and collects the scalp floor's collider
 * values, handing the layout over only once each check has passed. binTrianglesToGrid separately
 * turns a mesh into a flat table of 32-bit words: it marks cells near triangles in parallel,
 * queries the closest surface point of each marked cell, then numbers the results in one serial
 * pass.
 */
#include "simulation/HairGridGpuInputs.h"

#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "simulation/HairFloor.h"
#include "simulation/HairGridPlan.h"
#include "simulation/SelfCollideOp.h"
#include "simulation/StaticOp.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <atomic>
#include <bit>
#include <cmath>

namespace velloran {

namespace {

// What a node type lays its grid with, as its node does on the CPU.
struct GridConstants {
    uint64_t maxStrands;
    uint64_t seed;
    // Counted in cells, while dilation counts rings of 4-cell blocks.
    int64_t pad;
    int32_t dilation;
    double floorBand;
};

// 2^24 cells, which keeps every cell index within FloorRecord's 32 bits and the table's per-cell
// part within 64 MiB.
constexpr double maxFloorCells = 16777216.0;

struct FloorRecord {
    uint32_t cell;
    float distance;
    Vec3f normal;
};

} // namespace

bool hairGridGpuInputs(const std::string& typeName, const StrandSet& strands,
                       const std::shared_ptr<const ScalpMesh>& scalp, HairGridLayout& layout,
                       std::string& message) {
    const bool isStatic = typeName == "Static";
    if (!isStatic && typeName != "SelfCollide") {
        message = typeName + " lays no hair grid";
        return false;
    }
    // The initialisers are positional (strand cap, seed, pad, dilation, floor band), so reordering
    // GridConstants' fields would silently swap values.
    const GridConstants row = isStatic ? GridConstants{8192, staticPlanSeed, 6, 1, 1.5}
                                       : GridConstants{8192, selfCollidePlanSeed, 2, 0, 1.5};
    HairGridPlan plan;
    if (!chooseSplatStrands(strands, scalp.get(), row.maxStrands, row.seed, plan, 1.0)) {
        message = "nothing to splat";
        return false;
    }
    double charge = 0.0;
    if (isStatic) {
        charge = staticStrandCharge(plan);
        // The negated comparison also refuses NaN, which a plain charge <= 0 would let through.
        if (!(charge > 0.0) || !std::isfinite(charge)) {
            message = "no charge to splat";
            return false;
        }
    }
    // Flat pairs of first point and strand. A strand with offsets 10 to 14 has four points and
    // gives three pairs, starting at points 10, 11 and 12.
    std::vector<int32_t> segments;
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    for (const uint64_t s : plan.strands)
        for (uint64_t i = offsets[s]; i + 1 < offsets[s + 1]; ++i)
            segments.insert(segments.end(), {static_cast<int32_t>(i), static_cast<int32_t>(s)});
    HairGrid grid;
    // layHairGrid may double this value, so plan.cellSize stays as the reference for the coarsened
    // flag below.
    grid.cellSize = plan.cellSize;
    // Only positions matter here, so the plain sampler is enough; half a cell of spacing follows
    // the curves closely enough to touch the blocks they cross.
    if (!layHairGrid(
            sampleStrands(strands, strands.points.get().data(), plan.strands, plan.cellSize * 0.5),
            row.pad, row.dilation, grid)) {
        // Each chosen strand has at least one segment and so at least one sample, which leaves the
        // bounds as the cause: finite points can still overflow in the curve arithmetic.
        message = "its strands are not finite";
        return false;
    }
    // Built in a local so that the failures below leave the caller's layout as it was.
    HairGridLayout filled;
    // The diagonal is 0 for an absent, empty or degenerate scalp; the floor values then stay 0 and
    // the band cells null.
    if (scalp && plan.scalpDiagonal > 0.0f) {
        const FloorCollider floor = makeFloorCollider(scalp, plan.scalpDiagonal);
        if (floor.collider.mesh) {
            if (!floor.collider.field) {
                message = "its scalp is deformed away from its rest pose (the walk asks the rest "
                          "pose's field)";
                return false;
            }
            filled.floorBandCells = floor.collider.field->bandCells(floor.near, floor.reach);
            if (!filled.floorBandCells) {
                message = "its scalp is too big for the floor's field";
                return false;
            }
            filled.floorNear = floor.near;
            filled.floorFar = floor.far;
            filled.floorReach = floor.reach;
            filled.floorLateralLimit = floor.lateralLimit;
        }
    }
    filled.segments = std::move(segments);
    filled.strandCount = plan.strands.size();
    // This is the plan's size, whereas dims, blockDims and blockCount below belong to the grid's
    // possibly doubled cell. They agree only when coarsened is false.
    filled.cellSize = plan.cellSize;
    filled.floorBand = row.floorBand;
    filled.pad = row.pad;
    filled.dilation = row.dilation;
    filled.strandWeight = plan.strandWeight;
    filled.strandSection = plan.strandSection;
    filled.charge = charge;
    filled.widthsVary = plan.widthsVary;
    filled.dims = grid.dims;
    filled.blockDims = grid.blockDims;
    filled.blockCount = grid.blocks.size();
    filled.coarsened = grid.cellSize != plan.cellSize;
    layout = std::move(filled);
    return true;
}

// Words 0 to 2 hold the origin, 3 to 5 the dims, 6 the record count and 7 zero. One word per cell
// follows, x fastest, with its record number or 0xFFFFFFFF, and then four words per record, so
// with n cells record r starts at word 8 + n + 4r.
std::shared_ptr<const std::vector<uint32_t>> binTrianglesToGrid(const ScalpMesh& mesh,
                                                                double cellSize, double floorBand) {
    const std::vector<Vec3f>& points = mesh.points();
    const std::vector<ScalpMesh::Triangle>& triangles = mesh.triangles();
    const double h = cellSize;
    if (triangles.empty() || points.empty() || !(h > 0.0))
        return nullptr;
    Vec3f lo = points[0], hi = points[0];
    for (const Vec3f& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // An infinite or NaN bound makes the whole sum non-finite, so one test covers all six.
    if (!std::isfinite(lo.x + lo.y + lo.z + hi.x + hi.y + hi.z))
        return nullptr;
    const auto m = static_cast<float>(h * floorBand);
    const double low[3] = {lo.x, lo.y, lo.z}, high[3] = {hi.x, hi.y, hi.z};
    // In double first, so that a huge mesh or a tiny cell is refused before any conversion.
    double origin[3], dims[3];
    // Leaves a spare cell beyond the margin on both sides. With h = 1, a band of 1.5 and bounds 0
    // to 10, first is -2, the origin -3 and dims 12 + 2 + 3 = 17, so the cells run from -3 to 13.
    for (int a = 0; a < 3; ++a) {
        const double first = std::floor((low[a] - m) / h);
        origin[a] = first - 1.0;
        dims[a] = std::ceil((high[a] + m) / h) - first + 3.0;
    }
    const double cells = dims[0] * dims[1] * dims[2];
    if (!(cells >= 1.0 && cells <= maxFloorCells))
        return nullptr;
    const std::array<int64_t, 3> o = {static_cast<int64_t>(origin[0]),
                                      static_cast<int64_t>(origin[1]),
                                      static_cast<int64_t>(origin[2])};
    const std::array<int64_t, 3> d = {static_cast<int64_t>(dims[0]), static_cast<int64_t>(dims[1]),
                                      static_cast<int64_t>(dims[2])};
    const auto n = static_cast<std::size_t>(cells);
    std::vector<uint8_t> marks(n, 0);
    parallelFor(
        0, triangles.size(),
        [&](std::size_t t) {
            std::array<int64_t, 3> from{}, to{};
            for (int a = 0; a < 3; ++a) {
                double tlo = INFINITY, thi = -INFINITY;
                for (const int32_t v : triangles[t]) {
                    const Vec3f& p = points[static_cast<std::size_t>(v)];
                    const double c = a == 0 ? p.x : (a == 1 ? p.y : p.z);
                    tlo = std::min(tlo, c);
                    thi = std::max(thi, c);
                }
                // Uses the same margins as the box, relative to its origin: in the example above a
                // triangle spanning 0 to 10 gets cells 0 to 16. The clamps keep the marks' indices
                // in range.
                from[a] = std::max<int64_t>(
                    static_cast<int64_t>(std::floor((tlo - m) / h)) - o[a] - 1, 0);
                to[a] = std::min<int64_t>(static_cast<int64_t>(std::ceil((thi + m) / h)) - o[a] + 1,
                                          d[a] - 1);
            }
            for (int64_t z = from[2]; z <= to[2]; ++z)
                for (int64_t y = from[1]; y <= to[1]; ++y)
                    for (int64_t x = from[0]; x <= to[0]; ++x) {
                        // Neighbouring triangles on different threads can mark the same cell, so
                        // plain writes would be a data race. Relaxed order suffices because the
                        // only value stored is 1; loading first spares needless writes.
                        std::atomic_ref<uint8_t> mark(
                            marks[static_cast<std::size_t>(x + (z * d[1] + y) * d[0])]);
                        if (mark.load(std::memory_order_relaxed) == 0)
                            mark.store(1, std::memory_order_relaxed);
                    }
        },
        64);
    // One list per z layer lets each task append without locks, and reading the lists in z order
    // gives increasing cell order whatever the scheduling.
    std::vector<std::vector<FloorRecord>> slabs(static_cast<std::size_t>(d[2]));
    parallelFor(
        0, slabs.size(),
        [&](std::size_t z) {
            for (int64_t y = 0; y < d[1]; ++y)
                for (int64_t x = 0; x < d[0]; ++x) {
                    const auto cell =
                        static_cast<std::size_t>(x + (static_cast<int64_t>(z) * d[1] + y) * d[0]);
                    if (!marks[cell])
                        continue;
                    const Vec3f p{static_cast<float>(static_cast<double>(o[0] + x) * h),
                                  static_cast<float>(static_cast<double>(o[1] + y) * h),
                                  static_cast<float>(
                                      static_cast<double>(o[2] + static_cast<int64_t>(z)) * h)};
                    const SurfacePoint closest = mesh.closestPoint(p, m);
                    // Cells are marked by triangle boxes, so some find no face and keep
                    // 0xFFFFFFFF. The stored distance is positive on the side the normal points
                    // to.
                    if (closest.location.face != -1)
                        slabs[z].push_back({static_cast<uint32_t>(cell),
                                            dot(p - closest.position, closest.normal),
                                            closest.normal});
                }
        },
        1);
    auto table = std::make_shared<std::vector<uint32_t>>(8 + n, 0xFFFFFFFFu);
    // Negative origins are stored in two's complement, so -3 becomes 0xFFFFFFFD and must be read
    // back as signed.
    for (int a = 0; a < 3; ++a) {
        (*table)[static_cast<std::size_t>(a)] = static_cast<uint32_t>(o[a]);
        (*table)[static_cast<std::size_t>(3 + a)] = static_cast<uint32_t>(d[a]);
    }
    // Numbering has to be serial: a record's number must match the order in which its four words
    // are appended.
    uint32_t records = 0;
    for (const std::vector<FloorRecord>& slab : slabs)
        for (const FloorRecord& r : slab) {
            (*table)[8 + r.cell] = records++;
            for (const float f : {r.distance, r.normal.x, r.normal.y, r.normal.z})
                table->push_back(std::bit_cast<uint32_t>(f));
        }
    (*table)[6] = records;
    (*table)[7] = 0;
    return table;
}

} // namespace velloran
