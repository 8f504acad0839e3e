/*
 * Pushes hair apart where it fills more of its space than the packing allows. A weighted subset of
 * strands is splatted into a sparse grid. From that grid come a pressure gradient, which drives
 * hair out of overfull cells, and flat layers, which are stretched along their normals. All
 * strands, not just the splatted ones, then read both fields at their points and move. This
 * repeats for up to three passes, each on a grid laid afresh from the moved strands, and stops
 * early once nothing moves.
 */
#include "simulation/SelfCollideOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "operators/ProfileTable.h"
#include "operators/requireStrands.h"
#include "simulation/HairFloor.h"
#include "simulation/HairGridPlan.h"
#include "simulation/applyStrandMoves.h"
#include "simulation/relaxCells.h"
#include "simulation/smallestEigenpair.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// The fixed-point value of a completely filled cell, 2 to the power 32. Dividing a splat value by
// it gives the filled share that is compared with the packing.
constexpr double fullCell = 4294967296.0;
// Numbers stored per cell, in the order findLayer reads them: weight, three first moments, the
// squares xx, yy, zz, the products xy, xz, yz, and the weighted width. splatSamples gets the same
// count, so the stride and this layout must change together.
constexpr int momentCount = 11;

// A flat layer found in a cell: its normal, the plane it stretches about and how much.
struct LayerRecord {
    Vec3f normal;
    Vec3f anchor;
    // The extra movement per unit of distance from the plane. 0 means that the cell has no layer,
    // and push skips it.
    float stretch = 0.0f;
};

// One pass's grid and what it found, read by every strand's push.
struct PackedHair {
    // The grid, splat and floor are borrowed from the current pass and must outlive this object.
    // The vectors below are sized by evaluate before any parallel step writes to them.
    const HairGrid& grid;
    const HairSplat& splat;
    const std::vector<FloorCell>& floor;
    double packing;
    int64_t threshold;
    std::vector<LayerRecord> layers{};
    // One entry more than there are blocks. After the running sum, entry b is the first slot block
    // b fills in the list of overpacked cells.
    std::vector<uint64_t> packedOffsets{};
    std::vector<float> pressure{};
    std::vector<Vec3f> gradient{};

    // The qualification is needed because this member hides the free function of the same name.
    bool insideScalp(int64_t cell) const { return velloran::insideScalp(floor, cell); }
    // Used both to count cells and to fill them in. The two uses must agree exactly, or a block
    // would write past its slots.
    bool overPacked(int64_t cell) const {
        return splat.values[static_cast<std::size_t>(cell)] > threshold && !insideScalp(cell);
    }
    // Negative when the grid holds no cell there, which the callers test for.
    int64_t neighbour(const std::array<int64_t, 3>& c, int axis, int64_t step) const {
        std::array<int64_t, 3> n = c;
        n[static_cast<std::size_t>(axis)] += step;
        return grid.cellIndex(n[0], n[1], n[2]);
    }

    void findLayer(int64_t cell);
    void countPacked(std::size_t block);
    void buildPressureCells(std::size_t block, std::vector<RelaxCell>& cells,
                            std::vector<uint8_t>& colours) const;
    void pressureGradient(std::size_t block);
};

// The moments of the eight cells below and behind `cell`, shifted to its corner.
struct LayerMoments {
    double weight = 0.0, width = 0.0;
    double first[3] = {};
    double xx = 0, yy = 0, zz = 0, xy = 0, xz = 0, yz = 0;
};

// Looks for a flat sheet of hair around the cell's low corner and records how far to thicken it.
// It gathers the moments of the eight cells that meet at that corner, takes the direction of least
// spread as the sheet's normal, and compares the sheet's thickness with the thickness its hair
// needs at the given packing. Each early return leaves the record at stretch 0.
void PackedHair::findLayer(int64_t cell) {
    const int64_t v = splat.values[static_cast<std::size_t>(cell)];
    if (v <= 0)
        return;
    const std::array<int64_t, 3> c = grid.cellCoords(cell);
    LayerMoments sum;
    for (int corner = 0; corner < 8; ++corner) {
        const double d[3] = {static_cast<double>(corner & 1),
                             static_cast<double>((corner >> 1) & 1),
                             static_cast<double>((corner >> 2) & 1)};
        const int64_t from = grid.cellIndex(c[0] - (corner & 1), c[1] - ((corner >> 1) & 1),
                                            c[2] - ((corner >> 2) & 1));
        if (from < 0)
            continue;
        const int64_t* m = splat.moments.data() + from * momentCount;
        const auto w = static_cast<double>(m[0]);
        if (!(w > 0.0))
            continue;
        // Moments are stored relative to their own cell. Subtracting the offset d times the weight
        // moves them to the shared corner, so that sums over the eight cells describe one
        // distribution with coordinates from -1 to 1.
        const double s[3] = {static_cast<double>(m[1]) - d[0] * w,
                             static_cast<double>(m[2]) - d[1] * w,
                             static_cast<double>(m[3]) - d[2] * w};
        sum.weight += w;
        for (int a = 0; a < 3; ++a)
            sum.first[a] += s[a];
        // Second moments about the shifted corner: E[(f - d)(g - e)] W.
        sum.xx +=
            static_cast<double>(m[4]) - 2.0 * static_cast<double>(m[1]) * d[0] + w * d[0] * d[0];
        sum.yy +=
            static_cast<double>(m[5]) - 2.0 * static_cast<double>(m[2]) * d[1] + w * d[1] * d[1];
        sum.zz +=
            static_cast<double>(m[6]) - 2.0 * static_cast<double>(m[3]) * d[2] + w * d[2] * d[2];
        sum.xy += static_cast<double>(m[7]) - static_cast<double>(m[1]) * d[1] -
                  static_cast<double>(m[2]) * d[0] + w * d[0] * d[1];
        sum.xz += static_cast<double>(m[8]) - static_cast<double>(m[1]) * d[2] -
                  static_cast<double>(m[3]) * d[0] + w * d[0] * d[2];
        sum.yz += static_cast<double>(m[9]) - static_cast<double>(m[2]) * d[2] -
                  static_cast<double>(m[3]) * d[1] + w * d[1] * d[2];
        sum.width += static_cast<double>(m[10]);
    }
    if (!(sum.weight > 0.0))
        return;
    const double g = sum.weight;
    const double meanWidth = sum.width / g;
    const double o = static_cast<double>(v) / fullCell;
    // A cheap bound that spares the eigenvalue work. The final test divides by at least 0.5, so
    // the needed thickness is at most o / (0.5 packing), and the measured thickness is at least
    // 0.15, the root of 12 x 0.001875. What fails here would fail there too.
    if (!(o / (packing * 0.5) > meanWidth + 0.15))
        return;
    const double m[3] = {sum.first[0] / g, sum.first[1] / g, sum.first[2] / g};
    // Subtracting the products of the means turns the raw second moments into a covariance.
    const Eigenpair e = smallestEigenpair(sum.xx / g - m[0] * m[0], sum.yy / g - m[1] * m[1],
                                          sum.zz / g - m[2] * m[2], sum.xy / g - m[0] * m[1],
                                          sum.xz / g - m[0] * m[2], sum.yz / g - m[1] * m[2]);
    Vec3f n{static_cast<float>(e.vector[0]), static_cast<float>(e.vector[1]),
            static_cast<float>(e.vector[2])};
    // A sheet must be clearly thinner in one direction than in the next; a round tuft or a line of
    // hair has no single normal to stretch along. The length test rejects a missing eigenvector.
    if (!(length(n) > 0.5f) || !(e.smallest < 0.6 * e.middle))
        return;
    // A uniform slab of thickness T has variance T squared / 12, which is solved for T here. A
    // variance of 0.01 gives about 0.38 cells, and the added constant keeps a perfectly flat sheet
    // from having no thickness.
    const double thickness = std::sqrt(12.0 * (std::max(e.smallest, 0.0) + 0.001875));
    const double along = std::abs(e.vector[0] * m[0] + e.vector[1] * m[1] + e.vector[2] * m[2]);
    // A sheet at some distance from the corner adds less to the corner's value, so the value is
    // scaled back up by 1 - along, limited to a factor of two. With o = 0.4, along = 0.2 and
    // packing 0.3 the hair needs 0.4 / 0.8 / 0.3 = 1.67 cells.
    const double needed = o / std::max(0.5, 1.0 - along) / packing;
    if (!(needed > thickness + meanWidth) || !(thickness > 0.0))
        return;
    // Growth is capped at one cell per pass. With a needed thickness of 1.67, a thickness of 0.5
    // and a mean width of 0.1, the target is 1.5 rather than 1.57, so the sheet stretches
    // threefold and 2 is recorded.
    const double stretch = std::min(thickness + 1.0, needed - meanWidth) / thickness;
    const double h = grid.cellSize;
    Vec3f anchor{static_cast<float>((static_cast<double>(c[0] + grid.origin[0]) + m[0]) * h),
                 static_cast<float>((static_cast<double>(c[1] + grid.origin[1]) + m[1]) * h),
                 static_cast<float>((static_cast<double>(c[2] + grid.origin[2]) + m[2]) * h)};
    if (!floor.empty()) {
        const FloorCell& f = floor[static_cast<std::size_t>(cell)];
        if (f.valid && f.distance > -h) {
            // Near the scalp the normal is turned to the floor normal's side and the plane lowered
            // to the sheet's underside. The hair then spreads to that side instead of half of it
            // being pressed the other way.
            if (dot(n, f.normal) < 0.0f)
                n = -n;
            anchor -= n * static_cast<float>(thickness * 0.5 * h);
        }
    }
    layers[static_cast<std::size_t>(cell)] = {n, anchor, static_cast<float>(stretch - 1.0)};
}

// Layers are looked for in all cells that hold hair, not just the overpacked ones, since a thin
// sheet can be too dense while its cell as a whole is below the threshold.
void PackedHair::countPacked(std::size_t block) {
    uint64_t count = 0;
    for (int64_t local = 0; local < 64; ++local) {
        const auto cell = static_cast<int64_t>(block) * 64 + local;
        if (splat.values[static_cast<std::size_t>(cell)] <= 0)
            continue;
        count += overPacked(cell) ? 1 : 0;
        findLayer(cell);
    }
    // Stored one place further on, so that the running sum in evaluate turns counts into start
    // offsets in place.
    packedOffsets[block + 1] = count;
}

// Each block writes from its own offset, so blocks can run in parallel while the cells still come
// out in grid order.
void PackedHair::buildPressureCells(std::size_t block, std::vector<RelaxCell>& cells,
                                    std::vector<uint8_t>& colours) const {
    uint64_t at = packedOffsets[block];
    const double h = grid.cellSize;
    for (int64_t local = 0; local < 64; ++local) {
        const auto cell = static_cast<int64_t>(block) * 64 + local;
        if (!overPacked(cell))
            continue;
        const std::array<int64_t, 3> c = grid.cellCoords(cell);
        RelaxCell& relax = cells[at];
        relax.valueIndex = static_cast<uint64_t>(cell);
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                const int64_t n = neighbour(c, axis, side == 0 ? -1 : 1);
                // -1 marks open space beyond the grid and -2 the scalp. The two are kept apart
                // because pressure may drop toward open space but not into the scalp;
                // pressureGradient makes the same distinction.
                relax.neighbours[static_cast<std::size_t>(axis * 2 + side)] =
                    n < 0 ? -1 : (insideScalp(n) ? -2 : n);
            }
        const double o =
            static_cast<double>(splat.values[static_cast<std::size_t>(cell)]) / fullCell;
        // The excess as a share of the hair in the cell, times the squared cell size: o = 0.6 with
        // packing 0.3 and h = 2 gives 0.3 x 4 / 0.6 = 2. The division is sound because an
        // overpacked cell has o above the packing.
        relax.source = (o - packing) * h * h / o;
        // A checkerboard: cells that share a face get opposite colours. Adding the grid's origin
        // ties the colour to the position in space, so it does not depend on where a pass starts
        // its grid.
        colours[at] = static_cast<uint8_t>(
            (grid.origin[0] + grid.origin[1] + grid.origin[2] + c[0] + c[1] + c[2]) & 1);
        ++at;
    }
}

// Central differences of the relaxed pressure. It reads neighbours from other blocks, so it has to
// wait until relaxation has finished for all of them.
void PackedHair::pressureGradient(std::size_t block) {
    const auto scale = static_cast<float>(0.5 / grid.cellSize);
    for (int64_t local = 0; local < 64; ++local) {
        const auto cell = static_cast<int64_t>(block) * 64 + local;
        if (insideScalp(cell))
            continue;
        const std::array<int64_t, 3> c = grid.cellCoords(cell);
        const float own = pressure[static_cast<std::size_t>(cell)];
        float side[6];
        for (int axis = 0; axis < 3; ++axis)
            for (int s = 0; s < 2; ++s) {
                const int64_t n = neighbour(c, axis, s == 0 ? -1 : 1);
                // Open space counts as zero pressure, which lets hair expand outward. A scalp
                // neighbour repeats the cell's own value and so adds no pull: with own 3, scalp on
                // the left and 1 on the right, the difference is 1 - 3 and the push goes right.
                side[axis * 2 + s] = n < 0            ? 0.0f
                                     : insideScalp(n) ? own
                                                      : pressure[static_cast<std::size_t>(n)];
            }
        gradient[static_cast<std::size_t>(cell)] =
            Vec3f{side[1] - side[0], side[3] - side[2], side[5] - side[4]} * scale;
    }
}

// A small offset, as a share of the cell size, that depends on the strand's id alone, so a strand
// gets the same one in each pass. Strands lying exactly on a layer's plane would otherwise have
// distance zero and could not be spread.
float layerJitter(uint64_t id) {
    return (unitFloat(hashMix(id ^ uint64_t{0x51AB0FF5E7})) - 0.5f) * 0.15f;
}

// What the pushes of one pass share.
struct StrandPush {
    StrandSet& working;
    const StrandSet& input;
    const ScalarField& strength;
    const ProfileTable& profile;
    const PackedHair& hair;
    const StrandFloor& floor;
    // One byte per strand, so parallel pushes write separate elements.
    std::vector<uint8_t>& moved;

    // Adds up the pushes at each point of the strand and applies them in one go. The moves are
    // collected first, so all points are looked up at their positions from before the push.
    void push(uint64_t s) const {
        const uint64_t n = working.strandPointCount(s);
        if (n < 2)
            return;
        const float w = std::clamp(strength.atStrand(input, s), 0.0f, 1.0f);
        // A strand with a single non-finite point is left alone as a whole, since such a point has
        // no cell to be located in.
        if (!(w > 0.0f) || !allPointsFinite(working.strandPoints(s), n))
            return;
        const HairGrid& grid = hair.grid;
        const auto h = static_cast<float>(grid.cellSize);
        const float jitter = layerJitter(working.ids.get()[s]) * h;
        // Kept per thread to save an allocation per strand. The assign clears what the previous
        // strand left and fits the size.
        thread_local std::vector<Vec3f> moves;
        moves.assign(n, Vec3f{});
        uint64_t first = n;
        const Vec3f* p = working.strandPoints(s);
        // Starts at 1, so the root gets no move.
        for (uint64_t k = 1; k < n; ++k) {
            const float a = w * std::clamp(profile.at(k, n), 0.0f, 1.0f);
            if (!(a > 0.0f))
                continue;
            std::array<int64_t, 3> c{};
            std::array<double, 3> f{};
            grid.locate(p[k], c, f);
            Vec3f d;
            bool added = false;
            for (int corner = 0; corner < 8; ++corner) {
                const int64_t cell = grid.cellIndex(c[0] + (corner & 1), c[1] + ((corner >> 1) & 1),
                                                    c[2] + ((corner >> 2) & 1));
                if (cell < 0)
                    continue;
                const double wx = (corner & 1) ? f[0] : 1.0 - f[0];
                const double wy = (corner & 2) ? f[1] : 1.0 - f[1];
                const double wz = (corner & 4) ? f[2] : 1.0 - f[2];
                // Trilinear weight of this corner. Blending the eight records keeps the push from
                // jumping when a point crosses a cell border.
                const auto weight = static_cast<float>(wx * wy * wz);
                const Vec3f& g = hair.gradient[static_cast<std::size_t>(cell)];
                if (!(g == Vec3f{})) {
                    // Against the gradient, which is from high pressure to low.
                    d -= weight * g;
                    added = true;
                }
                const LayerRecord& layer = hair.layers[static_cast<std::size_t>(cell)];
                if (layer.stretch > 0.0f) {
                    d += (weight * layer.stretch *
                          (dot(p[k] - layer.anchor, layer.normal) + jitter)) *
                         layer.normal;
                    added = true;
                }
            }
            if (!added)
                continue;
            d = d * a;
            const float size = length(d);
            if (!(size > 0.0f))
                continue;
            // No point moves further than one cell in a pass, because the fields describe the hair
            // around its current position and say little beyond that.
            if (size > h)
                d = d * (h / size);
            moves[k] = d;
            first = std::min(first, k);
        }
        // first keeps its starting value n when no point gained a move. The strand is then not
        // marked, which is what lets evaluate stop early.
        if (first == n)
            return;
        moved[s] = 1;
        applyStrandMoves(working.mutableStrandPoints(s), input.strandPoints(s), n, first,
                         moves.data(), working.roots.get()[s], floor);
    }
};

} // namespace

std::string SelfCollideOp::typeName() const { return "SelfCollide"; }

std::vector<Port> SelfCollideOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

PortValue SelfCollideOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "SelfCollide");
    const auto scalp = sharedInput<ScalpMesh>(context.input("scalp"));
    ScalarField strength(params(), "strength", scalp.get(), nullptr);
    strength.validate(*input);
    // A mapped strength can differ between strands, so the shortcut is taken for a plain setting
    // alone.
    if (input->strandCount() == 0 || (!strength.mapped && !(strength.maxValue() > 0.0f)))
        return strandsValue(input);
    // Kept above zero because findLayer divides by it.
    const double packing = std::max(params().getNumber("packing", 0.3), 0.001);
    HairGridPlan plan;
    if (!chooseSplatStrands(*input, scalp.get(), 8192, selfCollidePlanSeed, plan, context.scale))
        return strandsValue(input);
    // Built once before the passes, as the scalp does not change between them.
    const FloorCollider floorCollider = makeFloorCollider(scalp, plan.scalpDiagonal);

    // The passes change this copy. The input stays as it came, because push reads the strength and
    // the reference points from it.
    auto working = std::make_shared<StrandSet>(*input);
    working->copyPointsFrom(*input);
    const ProfileTable profile(params().getRamp("profile", Ramp(1.0f)), *working);
    std::vector<uint8_t> movedEver(input->strandCount(), 0);
    for (int pass = 0; pass < 3; ++pass) {
        // Samples lie at most half a cell apart, so a strand does not skip over cells it runs
        // through.
        const std::vector<HairSample> samples =
            sampleWeightedStrands(*working, plan, plan.cellSize * 0.5);
        HairGrid grid;
        grid.cellSize = plan.cellSize;
        // If no grid can be laid in any pass, the input is returned, even when an earlier pass has
        // already moved the copy.
        if (!layHairGrid(samples, 2, 0, grid))
            return strandsValue(input);
        const HairSplat splat = splatSamples(grid, samples, momentCount);
        const std::vector<FloorCell> floorCells =
            sampleFloor(grid, scalp.get(), plan.scalpDiagonal, 1.5);
        PackedHair hair{grid, splat, floorCells, packing,
                        static_cast<int64_t>(std::ceil(packing * fullCell))};
        hair.layers.assign(grid.cellCount(), LayerRecord{});
        hair.packedOffsets.assign(grid.blocks.size() + 1, 0);
        hair.pressure.assign(grid.cellCount(), 0.0f);
        hair.gradient.assign(grid.cellCount(), Vec3f{});
        parallelFor(
            0, grid.blocks.size(), [&](std::size_t b) { hair.countPacked(b); }, 16);
        // Counts of 2, 0 and 3 become offsets 0, 2, 2, 5, so the third block fills slots 2 to 4
        // and the last entry is the total.
        for (std::size_t b = 0; b < grid.blocks.size(); ++b)
            hair.packedOffsets[b + 1] += hair.packedOffsets[b];
        const uint64_t packed = hair.packedOffsets.back();
        // Without overpacked cells the gradient keeps the zeros assigned above, and the layers can
        // still push.
        if (packed > 0) {
            std::vector<RelaxCell> cells(packed);
            std::vector<uint8_t> colours(packed);
            parallelFor(
                0, grid.blocks.size(),
                [&](std::size_t b) { hair.buildPressureCells(b, cells, colours); }, 16);
            relaxCells(cells, colours, 48, 1.7, hair.pressure);
            parallelFor(
                0, grid.blocks.size(), [&](std::size_t b) { hair.pressureGradient(b); }, 4);
        }
        const auto threshold =
            static_cast<float>(grid.cellSize * 0.25 + (scalp ? plan.scalpDiagonal / 2048.0 : 0.0));
        const StrandFloor floor{floorCollider, grid, floorCells, threshold};
        std::vector<uint8_t> movedNow(input->strandCount(), 0);
        const StrandPush pusher{*working, *input, strength, profile, hair, floor, movedNow};
        parallelFor(
            0, input->strandCount(), [&](std::size_t s) { pusher.push(s); }, 64);
        // Nothing moved, so another pass would sample the same hair and find the same.
        if (std::none_of(movedNow.begin(), movedNow.end(), [](uint8_t m) { return m != 0; }))
            break;
        for (std::size_t s = 0; s < movedNow.size(); ++s)
            movedEver[s] |= movedNow[s];
    }
    // Returns the input itself rather than an equal copy.
    if (std::none_of(movedEver.begin(), movedEver.end(), [](uint8_t m) { return m != 0; }))
        return strandsValue(input);
    return strandsValue(std::move(working));
}

std::vector<ParamSpec> SelfCollideOp::paramSpecs() const {
    using detail::withUnit;
    Ramp profile;
    // No push at the root, rising to the full push at 15 percent of the length, so strands leave
    // the scalp where they did before.
    profile.keys = {{0.0f, 0.0f}, {0.15f, 1.0f}, {1.0f, 1.0f}};
    return {
        withUnit(ParamSpec("strength", 1.0,
                           "How far overpacked hair is pushed apart, 0-1 (mappable): 1 spreads it "
                           "to the packing, 0 leaves the strands as they came")
                     .range(0.0, 1.0),
                 "fraction"),
        withUnit(ParamSpec("packing", 0.3,
                           "The share of space hair may fill, 0-1: where it is packed tighter it "
                           "is pushed apart. Lower gives more volume (real hair packs to about 0.2 "
                           "to 0.5)")
                     .range(0.01, 1.0),
                 "fraction"),
        ParamSpec("profile", profile, "Push along the length, root to tip"),
    };
}

// The scalp is optional: evaluate also runs without one, and the floor threshold then has no scalp
// term.
std::vector<std::string> SelfCollideOp::graphInputsRead() const { return {"scalp"}; }

std::string SelfCollideOp::role() const { return "shape"; }

void registerSelfCollideOperator(OperatorRegistry& registry) {
    registry.add("SelfCollide",
                 OperatorInfo{"collide",
                              "Hair no longer passes through itself: where it is packed tighter "
                              "than it can be, it is pushed apart, so layers rest on one another.",
                              "self collision layers packed intersect",
                              {}},
                 [] { return std::make_unique<SelfCollideOp>(); });
}

} // namespace velloran
