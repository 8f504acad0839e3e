/*
 * Bends strands by the electric field of their own charge. evaluate splats the charge of chosen
 * strands onto a grid of 64-cell blocks, labels the cells near it, solves for the potential there,
 * takes its gradient and then bends the strands in parallel. ChargedHair holds the grid data, and
 * its steps must keep their order: labels, active offsets, solver cells, relaxation, field.
 * Bending reads this shared data and changes just its own strand, so strands can run in any order.
 * If there is no charge or nothing moves, the input itself is returned.
 */
#include "simulation/StaticOp.h"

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
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {

namespace {

// Splat values are integers in units of 2^-32: a cell holding 2147483648 has a charge density of
// 0.5.
constexpr double fixedPoint = 0x1p-32;
constexpr uint8_t farLabel = 5;

// Gives an id a fixed direction, spread evenly over the sphere because z, not the polar angle, is
// drawn evenly from -1 to 1. For z = 0.5 the circle's radius r is 0.866.
Vec3f strandDirection(uint64_t id) {
    const uint64_t h1 = hashMix(id ^ uint64_t{0x5B1A7F0E5D});
    const float z = 2.0f * unitFloat(h1) - 1.0f;
    const float phi = 6.2831855f * unitFloat(hashMix(h1));
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {std::cos(phi) * r, std::sin(phi) * r, z};
}

Vec3f alongRemoved(const Vec3f& v, const Vec3f& unit) { return v - unit * dot(v, unit); }

// A unit quaternion (w, x, y, z) turning the bent strand.
struct Rotation {
    double w = 1.0, x = 0.0, y = 0.0, z = 0.0;

    // The result turns by q first and by this rotation second; swapping the factors gives a
    // different turn.
    Rotation after(const Rotation& q) const {
        return {w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
                w * q.y - x * q.z + y * q.w + z * q.x, w * q.z + x * q.y - y * q.x + z * q.w};
    }
    Rotation normalised() const {
        const double n = std::sqrt(w * w + x * x + y * y + z * z);
        return {w / n, x / n, y / n, z / n};
    }
    Vec3f apply(const Vec3f& v) const {
        // v + 2 q x (q x v + w v), q the vector part.
        const double cx = y * v.z - z * v.y + w * v.x, cy = z * v.x - x * v.z + w * v.y,
                     cz = x * v.y - y * v.x + w * v.z;
        return {static_cast<float>(v.x + 2.0 * (y * cz - z * cy)),
                static_cast<float>(v.y + 2.0 * (z * cx - x * cz)),
                static_cast<float>(v.z + 2.0 * (x * cy - y * cx))};
    }
};

// The charge's grid, potential and field, read by every strand's bend.
struct ChargedHair {
    const HairGrid& grid;
    const HairSplat& splat;
    const std::vector<FloorCell>& floor;
    std::vector<uint8_t> labels{};
    double totalCharge = 0.0;
    Vec3f centre{};
    double softening = 0.0;
    std::vector<uint64_t> activeOffsets{};
    std::vector<float> potential{};
    std::vector<Vec3f> field{};
    std::vector<Vec3f> chargeCentre{};
    std::vector<float> density{};

    bool insideScalp(int64_t cell) const { return velloran::insideScalp(floor, cell); }
    // The cells whose potential is solved: within four steps of charge and outside the scalp. The
    // count in evaluate and the fill in buildPotentialCells both rest on this test, so labels must
    // not change between them.
    bool active(int64_t cell) const {
        return labels[static_cast<std::size_t>(cell)] < farLabel && !insideScalp(cell);
    }
    Vec3f position(const std::array<int64_t, 3>& c) const {
        return grid.cellPosition(c[0], c[1], c[2]);
    }
    // Potential of the whole charge gathered at its centre, Q / (4 pi r). The softening joins the
    // squared distance and keeps the centre finite: at 4 h^2 the value there is Q / (8 pi h).
    float farPotential(const Vec3f& x) const {
        const double dx = static_cast<double>(x.x) - centre.x,
                     dy = static_cast<double>(x.y) - centre.y,
                     dz = static_cast<double>(x.z) - centre.z;
        return static_cast<float>(
            totalCharge /
            (4.0 * std::numbers::pi * std::sqrt(dx * dx + dy * dy + dz * dz + softening)));
    }
    std::array<int64_t, 3> step(std::array<int64_t, 3> c, int axis, int64_t by) const {
        c[static_cast<std::size_t>(axis)] += by;
        return c;
    }

    void shellLabelPass(std::size_t block, int axis, const std::vector<uint8_t>& from,
                        std::vector<uint8_t>& to) const;
    void buildPotentialCells(std::size_t block, std::vector<RelaxCell>& cells,
                             std::vector<uint8_t>& colours);
    void electricField(std::size_t block);
};

// One axis of a box distance to the nearest charged cell, cut off past 4. With charge at (0, 0,
// 0), the x pass labels (3, 0, 0) with 3, and the y pass then gives (3, 2, 0) max(2, 3) = 3.
// Reading one array and writing another lets blocks run in any order.
void ChargedHair::shellLabelPass(std::size_t block, int axis, const std::vector<uint8_t>& from,
                                 std::vector<uint8_t>& to) const {
    for (int64_t local = 0; local < 64; ++local) {
        const auto cell = static_cast<int64_t>(block) * 64 + local;
        const std::array<int64_t, 3> c = grid.cellCoords(cell);
        uint8_t label = from[static_cast<std::size_t>(cell)];
        for (uint8_t i = 1; i <= 4 && i < label; ++i)
            for (const int64_t side : {-1, 1}) {
                const std::array<int64_t, 3> n = step(c, axis, side * i);
                const int64_t other = grid.cellIndex(n[0], n[1], n[2]);
                if (other >= 0)
                    label = std::min(label, std::max(i, from[static_cast<std::size_t>(other)]));
            }
        to[static_cast<std::size_t>(cell)] = label;
    }
}

void ChargedHair::buildPotentialCells(std::size_t block, std::vector<RelaxCell>& cells,
                                      std::vector<uint8_t>& colours) {
    // Each block fills its own range of cells and colours from this offset on, so blocks can run
    // in parallel.
    uint64_t at = activeOffsets[block];
    const double h = grid.cellSize;
    for (int64_t local = 0; local < 64; ++local) {
        const auto cell = static_cast<int64_t>(block) * 64 + local;
        const std::array<int64_t, 3> c = grid.cellCoords(cell);
        // For active cells this is the starting guess. Far cells keep it as their value, and
        // electricField reads it where they border the shell.
        potential[static_cast<std::size_t>(cell)] =
            insideScalp(cell) ? 0.0f : farPotential(position(c));
        if (!active(cell))
            continue;
        RelaxCell& relax = cells[at];
        relax.valueIndex = static_cast<uint64_t>(cell);
        relax.source =
            static_cast<double>(splat.values[static_cast<std::size_t>(cell)]) * fixedPoint * h * h;
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                const std::array<int64_t, 3> n = step(c, axis, side == 0 ? -1 : 1);
                const int64_t other = grid.cellIndex(n[0], n[1], n[2]);
                int64_t entry = other;
                // Scalp neighbours are marked -2 and add nothing. A neighbour past the shell has a
                // known potential, which moves into the source: 0.2 with a far potential of 0.5
                // becomes 0.7.
                if (other >= 0 && insideScalp(other)) {
                    entry = -2;
                } else if (other < 0 || labels[static_cast<std::size_t>(other)] >= farLabel) {
                    entry = -1;
                    relax.source += farPotential(position(n));
                }
                relax.neighbours[static_cast<std::size_t>(axis * 2 + side)] = entry;
            }
        // Checkerboard colouring: face neighbours differ by one in one coordinate, so they get
        // opposite colours. A sum of 4 gives 0, the next cell's 5 gives 1. Adding the origin ties
        // the pattern to the lattice and not to the grid's corner.
        colours[at] = static_cast<uint8_t>(
            (grid.origin[0] + grid.origin[1] + grid.origin[2] + c[0] + c[1] + c[2]) & 1);
        ++at;
    }
}

// Takes the field as the negative gradient, lower neighbour minus upper: with h = 0.5 and
// potentials 3 below and 1 above, the component is 2 * 1 = 2, toward the lower potential. For
// charged cells it also finds the mean place of the charge around the node, which pulls uses for
// the local push.
void ChargedHair::electricField(std::size_t block) {
    const double h = grid.cellSize;
    for (int64_t local = 0; local < 64; ++local) {
        const auto cell = static_cast<int64_t>(block) * 64 + local;
        if (insideScalp(cell))
            continue;
        const std::array<int64_t, 3> c = grid.cellCoords(cell);
        const float own = potential[static_cast<std::size_t>(cell)];
        float side[6];
        for (int axis = 0; axis < 3; ++axis)
            for (int s = 0; s < 2; ++s) {
                const std::array<int64_t, 3> n = step(c, axis, s == 0 ? -1 : 1);
                const int64_t other = grid.cellIndex(n[0], n[1], n[2]);
                // Using the cell's own potential for a scalp neighbour makes the difference across
                // the surface zero.
                side[axis * 2 + s] = other < 0 ? farPotential(position(n))
                                     : insideScalp(other)
                                         ? own
                                         : potential[static_cast<std::size_t>(other)];
            }
        field[static_cast<std::size_t>(cell)] =
            Vec3f{side[0] - side[1], side[2] - side[3], side[4] - side[5]} *
            static_cast<float>(0.5 / h);
        const int64_t v = splat.values[static_cast<std::size_t>(cell)];
        if (v <= 0)
            continue;
        double weight = 0.0, first[3] = {};
        // The charge around a node lies in the eight cells that have it as a corner. Subtracting d
        // * w makes their moments relative to the node: a cell one step below in x with weight 2
        // and moment 1.5 gives 1.5 - 2 = -0.5, so its charge sits a quarter cell below.
        for (int corner = 0; corner < 8; ++corner) {
            const int64_t d[3] = {corner & 1, (corner >> 1) & 1, (corner >> 2) & 1};
            const int64_t from = grid.cellIndex(c[0] - d[0], c[1] - d[1], c[2] - d[2]);
            if (from < 0)
                continue;
            const int64_t* m = splat.moments.data() + from * 4;
            const auto w = static_cast<double>(m[0]);
            if (!(w > 0.0))
                continue;
            weight += w;
            for (int a = 0; a < 3; ++a)
                first[a] += static_cast<double>(m[a + 1]) - static_cast<double>(d[a]) * w;
        }
        if (!(weight > 0.0))
            continue;
        const Vec3f corner = position(c);
        chargeCentre[static_cast<std::size_t>(cell)] =
            corner + Vec3f{static_cast<float>(first[0] / weight * h),
                           static_cast<float>(first[1] / weight * h),
                           static_cast<float>(first[2] / weight * h)};
        density[static_cast<std::size_t>(cell)] =
            static_cast<float>(static_cast<double>(v) * fixedPoint);
    }
}

// The charge per unit length along a strand: its factor times the profile.
struct StrandCharge {
    const std::vector<uint64_t>& ids;
    const ProfileTable& profile;
    float randomness;
    double charge;

    float along(uint64_t s, uint64_t k, uint64_t n, float t) const;
};

// What the bends of the pass share.
struct StrandBend {
    StrandSet& working;
    const StrandSet& input;
    const ScalarField& strength;
    const ProfileTable& profile;
    const ChargedHair& hair;
    const StrandFloor& floor;
    float randomness;
    float jitterLength;
    std::vector<uint8_t>& moved;

    bool pulls(uint64_t s, uint64_t n, float q, float reach, std::vector<Vec3f>& pull) const;
    void bend(uint64_t s) const;
};

// Fills pull for points 1 to n - 1, leaving the root at zero. pull must come in zeroed with n
// entries, because points without charge, force or a finite result are skipped. False means that
// no point is pulled, which lets bend stop early.
bool StrandBend::pulls(uint64_t s, uint64_t n, float q, float reach,
                       std::vector<Vec3f>& pull) const {
    const Vec3f* p = working.strandPoints(s);
    const Vec3f dir = strandDirection(working.ids.get()[s]);
    const HairGrid& grid = hair.grid;
    bool any = false;
    for (uint64_t k = 1; k < n; ++k) {
        const float a = std::max(0.0f, profile.at(k, n)) * q;
        if (!(a > 0.0f))
            continue;
        const Vec3f t = normalized(p[k] - p[k - 1]);
        // A point lying on the charge centre would get no local push; this offset, fixed by the
        // strand's id and taken across the strand, parts such strands in different directions.
        const Vec3f fray = alongRemoved(dir, t) * jitterLength;
        std::array<int64_t, 3> c{};
        std::array<double, 3> f{};
        grid.locate(p[k], c, f);
        Vec3f field, puff, normal;
        for (int corner = 0; corner < 8; ++corner) {
            const int64_t cell = grid.cellIndex(c[0] + (corner & 1), c[1] + ((corner >> 1) & 1),
                                                c[2] + ((corner >> 2) & 1));
            if (cell < 0)
                continue;
            // Trilinear weights: f = (0.25, 0, 0) gives 0.75 to corner 0 and 0.25 to corner 1.
            // Corners without a cell add nothing, and the rest are not scaled up.
            const double wx = (corner & 1) ? f[0] : 1.0 - f[0];
            const double wy = (corner & 2) ? f[1] : 1.0 - f[1];
            const double wz = (corner & 4) ? f[2] : 1.0 - f[2];
            const auto w = static_cast<float>(wx * wy * wz);
            const auto i = static_cast<std::size_t>(cell);
            field += w * hair.field[i];
            if (hair.density[i] > 0.0f)
                puff += (w * hair.density[i]) * (p[k] - hair.chargeCentre[i] + fray);
            if (!hair.floor.empty() && hair.floor[i].valid)
                normal += w * hair.floor[i].normal;
        }
        // The local push keeps its part across the strand, then loses its part along the field, so
        // it adds a sideways spread and does not strengthen the field itself.
        puff = alongRemoved(puff, t);
        if (length(field) > 0.0f)
            puff = alongRemoved(puff, normalized(field));
        Vec3f force = field + puff;
        if (length(normal) > 0.0f) {
            const Vec3f up = normalized(normal);
            if (dot(force, up) < 0.0f)
                force = alongRemoved(force, up);
        }
        force = force * a;
        const float size = length(force);
        // Caps the pull smoothly at reach: small forces pass nearly unchanged, a force equal to
        // reach gives 0.76 of it. A non-finite size is skipped and the pull stays zero.
        if (size > 0.0f && std::isfinite(size)) {
            pull[k] = force * (std::tanh(size / reach) * reach / size);
            any = true;
        }
    }
    return any;
}

// Treats the strand as a rod held at its root: loads are summed from tip to root, then turns are
// gathered from root to tip, so a turn low on the strand carries the points above it. Segments are
// turned and not stretched at this stage.
void StrandBend::bend(uint64_t s) const {
    const uint64_t n = working.strandPointCount(s);
    if (n < 2)
        return;
    const uint64_t id = working.ids.get()[s];
    const float q =
        chargeFactor(id, randomness) * std::max(0.0f, strength.atStrand(input, s)) * 48.0f;
    const Vec3f* p = working.strandPoints(s);
    if (!(q > 0.0f) || !allPointsFinite(p, n))
        return;
    double total = 0.0;
    for (uint64_t k = 1; k < n; ++k)
        total += length(p[k] - p[k - 1]);
    const auto lengthL = static_cast<float>(total);
    if (!(0.4f * lengthL > 0.0f))
        return;
    thread_local std::vector<Vec3f> pull, bent;
    thread_local std::vector<std::array<double, 6>> sums;
    pull.assign(n, Vec3f{});
    if (!pulls(s, n, q, 0.4f * lengthL, pull))
        return;
    // Force and torque about the root of everything from point k to the tip.
    sums.assign(n + 1, std::array<double, 6>{});
    for (uint64_t k = n - 1; k >= 1; --k) {
        const float next = k + 1 < n ? length(p[k + 1] - p[k]) : 0.0f;
        // A point carries half of each adjoining segment as a share of the length. Two segments of
        // 1 give the middle point 2 / 4 = 0.5 and the tip 1 / 4 = 0.25.
        const float m = (length(p[k] - p[k - 1]) + next) / (2.0f * lengthL);
        const Vec3f f = pull[k] * m;
        const Vec3f arm = p[k] - p[0];
        const Vec3f torque = cross(arm, f);
        const std::array<double, 6>& above = sums[k + 1];
        sums[k] = {f.x + above[0],      f.y + above[1],      f.z + above[2],
                   torque.x + above[3], torque.y + above[4], torque.z + above[5]};
    }
    bent.assign(n, Vec3f{});
    bent[0] = p[0];
    Rotation turn;
    uint64_t firstBent = n;
    const double cubed = static_cast<double>(lengthL) * lengthL * lengthL;
    for (uint64_t k = 1; k < n; ++k) {
        const Vec3f segment = p[k] - p[k - 1];
        const float g = length(segment);
        // Without a length there is no direction to turn, and the division by g below would fail.
        if (g == 0.0f) {
            bent[k] = bent[k - 1];
            continue;
        }
        const std::array<double, 6>& below = sums[k];
        const Vec3f arm = p[k - 1] - p[0];
        // Moves the torque from the root to the segment's start by taking off arm x force. A force
        // (0, 1, 0) at x = 3 has a z torque of 3 about the root and 3 - 1 = 2 about a joint at x =
        // 1.
        const double tx = below[3] - (arm.y * below[2] - arm.z * below[1]);
        const double ty = below[4] - (arm.z * below[0] - arm.x * below[2]);
        const double tz = below[5] - (arm.x * below[1] - arm.y * below[0]);
        const double tau = std::sqrt(tx * tx + ty * ty + tz * tz);
        const double strengthA = 8.0 * g * tau / cubed;
        // Greatest turn of one segment. The limits add up to pi along the strand, so ten equal
        // segments may turn about 18 degrees each and the strand at most half a circle.
        const double limit = 3.14159265 * g / lengthL;
        if (strengthA > 0.0 && std::isfinite(strengthA)) {
            // beta is half the turn, as a quaternion needs. Dividing by tau makes the axis a unit
            // vector, and tau is above zero here because strengthA is.
            const double beta = 0.5 * limit * std::tanh(strengthA / limit);
            const double sb = std::sin(beta) / tau;
            turn = Rotation{std::cos(beta), sb * tx, sb * ty, sb * tz}.after(turn).normalised();
            firstBent = std::min(firstBent, k);
        }
        bent[k] = bent[k - 1] + g * turn.apply(segment / g);
    }
    if (firstBent == n)
        return;
    // From here on pull holds displacements. Points before firstBent have not turned and are left
    // out, so rounding does not shift them.
    for (uint64_t k = firstBent; k < n; ++k)
        pull[k] = bent[k] - p[k];
    moved[s] = 1;
    applyStrandMoves(working.mutableStrandPoints(s), input.strandPoints(s), n, firstBent,
                     pull.data(), working.roots.get()[s], floor);
}

} // namespace

// k is the segment's far end and must be at least 1; t runs from point k - 1 to k. Negative
// profile values become zero before the mix: 0.2 and -1 at t = 0.5 give 0.1.
float StrandCharge::along(uint64_t s, uint64_t k, uint64_t n, float t) const {
    const float share =
        (1.0f - t) * std::max(0.0f, profile.at(k - 1, n)) + t * std::max(0.0f, profile.at(k, n));
    return static_cast<float>(chargeFactor(ids[s], randomness) * share * charge);
}

// Shares a total set by the area among the chosen strands: area 100, 50 strands and weight 2 give
// 2 / 100 = 0.02. Without a scalp area the squared groom diagonal over 8 stands in, 2 for a
// diagonal of 4. With no strands the result is not finite, and evaluate then returns its input.
double staticStrandCharge(const HairGridPlan& plan) {
    const double area =
        plan.scalpArea > 0.0 ? plan.scalpArea : plan.groomDiagonal * 0.125 * plan.groomDiagonal;
    return area * 0.02 / (static_cast<double>(plan.strands.size()) * plan.strandWeight);
}

// For even u, 3u^2 - 1 averages zero, so the mean factor stays 1 while randomness is 0 to 1. At
// 0.5 the factor runs from 0.5 to 2. Deposit and bend both use it with the strand's id, so a
// strand that gives off more charge is also pushed harder.
float chargeFactor(uint64_t id, float randomness) {
    const float u = unitFloat(hashMix(id ^ uint64_t{0xC4A26E5A17}));
    return std::max(0.0f, 1.0f + randomness * (3.0f * u * u - 1.0f));
}

std::string StaticOp::typeName() const { return "Static"; }

std::vector<Port> StaticOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

PortValue StaticOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Static");
    const auto scalp = sharedInput<ScalpMesh>(context.input("scalp"));
    ScalarField strength(params(), "strength", scalp.get(), nullptr);
    strength.validate(*input);
    if (input->strandCount() == 0 || (!strength.mapped && !(strength.maxValue() > 0.0f)))
        return strandsValue(input);
    const auto randomness =
        static_cast<float>(std::clamp(params().getNumber("randomness", 0.5), 0.0, 1.0));
    const ProfileTable profile(params().getRamp("profile", Ramp(1.0f)), *input);
    HairGridPlan plan;
    if (!chooseSplatStrands(*input, scalp.get(), 8192, staticPlanSeed, plan, context.scale))
        return strandsValue(input);
    const double charge = staticStrandCharge(plan);
    if (!(charge > 0.0) || !std::isfinite(charge))
        return strandsValue(input);
    const FloorCollider floorCollider = makeFloorCollider(scalp, plan.scalpDiagonal);

    const StrandCharge strandCharge{input->ids.get(), profile, randomness, charge};
    const std::vector<HairSample> samples = sampleChargedStrands(
        *input, plan, plan.cellSize * 0.5,
        [](const void* context, uint64_t s, uint64_t k, uint64_t n, float t) {
            return static_cast<const StrandCharge*>(context)->along(s, k, n, t);
        },
        &strandCharge);
    HairGrid grid;
    grid.cellSize = plan.cellSize;
    if (!layHairGrid(samples, 6, 1, grid))
        return strandsValue(input);
    const double h = grid.cellSize;
    const HairSplat splat = splatSamples(grid, samples, 4);
    const std::vector<FloorCell> floorCells =
        sampleFloor(grid, scalp.get(), plan.scalpDiagonal, 1.5);
    // Keeps references to the grid, splat and floor cells, which must stay in place until the last
    // strand is bent.
    ChargedHair hair{grid, splat, floorCells};

    const std::size_t blocks = grid.blocks.size();
    hair.labels.resize(grid.cellCount());
    for (std::size_t i = 0; i < hair.labels.size(); ++i)
        hair.labels[i] = splat.values[i] < 1 ? farLabel : 0;
    std::vector<uint8_t> next(hair.labels.size());
    for (int axis = 0; axis < 3; ++axis) {
        parallelFor(
            0, blocks, [&](std::size_t b) { hair.shellLabelPass(b, axis, hair.labels, next); }, 16);
        hair.labels.swap(next);
    }
    double v = 0.0, vx = 0.0, vy = 0.0, vz = 0.0;
    for (uint64_t cell = 0; cell < grid.cellCount(); ++cell) {
        const auto value = static_cast<double>(splat.values[cell]);
        if (!(value > 0.0))
            continue;
        const std::array<int64_t, 3> c = grid.cellCoords(static_cast<int64_t>(cell));
        v += value;
        vx += value * static_cast<double>(c[0]);
        vy += value * static_cast<double>(c[1]);
        vz += value * static_cast<double>(c[2]);
    }
    if (!(v > 0.0))
        return strandsValue(input);
    hair.totalCharge = v * fixedPoint * h * h * h;
    // The mean cell index plus the grid's origin is a lattice coordinate: mean 2.5, origin 10 and
    // h = 0.2 give 12.5 * 0.2 = 2.5.
    hair.centre = {static_cast<float>((vx / v + static_cast<double>(grid.origin[0])) * h),
                   static_cast<float>((vy / v + static_cast<double>(grid.origin[1])) * h),
                   static_cast<float>((vz / v + static_cast<double>(grid.origin[2])) * h)};
    hair.softening = 4.0 * h * h;

    hair.activeOffsets.assign(blocks + 1, 0);
    parallelFor(
        0, blocks,
        [&](std::size_t b) {
            uint64_t count = 0;
            for (int64_t local = 0; local < 64; ++local)
                count += hair.active(static_cast<int64_t>(b) * 64 + local) ? 1 : 0;
            hair.activeOffsets[b + 1] = count;
        },
        16);
    // Turns counts into start offsets: blocks with 3, 0 and 5 active cells give 0, 3, 3, 8, and
    // the last entry sizes cells.
    for (std::size_t b = 0; b < blocks; ++b)
        hair.activeOffsets[b + 1] += hair.activeOffsets[b];
    hair.potential.assign(grid.cellCount(), 0.0f);
    hair.field.assign(grid.cellCount(), Vec3f{});
    hair.chargeCentre.assign(grid.cellCount(), Vec3f{});
    hair.density.assign(grid.cellCount(), 0.0f);
    std::vector<RelaxCell> cells(hair.activeOffsets.back());
    std::vector<uint8_t> colours(cells.size());
    parallelFor(
        0, blocks, [&](std::size_t b) { hair.buildPotentialCells(b, cells, colours); }, 16);
    // Must run after the solver cells are built and before electricField, which differentiates the
    // relaxed values.
    relaxCells(cells, colours, 64, 1.8, hair.potential);
    parallelFor(
        0, blocks, [&](std::size_t b) { hair.electricField(b); }, 4);

    auto working = std::make_shared<StrandSet>(*input);
    working->copyPointsFrom(*input);
    const auto threshold = static_cast<float>(plan.scalpDiagonal / 2048.0 + h * 0.25);
    const StrandFloor floor{floorCollider, grid, floorCells, threshold};
    // One byte per strand, so threads can mark different strands at once; the packed bits of
    // vector<bool> would clash.
    std::vector<uint8_t> moved(input->strandCount(), 0);
    const StrandBend bender{*working, *input, strength,   profile,
                            hair,     floor,  randomness, static_cast<float>(h * 0.25),
                            moved};
    parallelFor(
        0, input->strandCount(), [&](std::size_t s) { bender.bend(s); }, 64);
    if (std::none_of(moved.begin(), moved.end(), [](uint8_t m) { return m != 0; }))
        return strandsValue(input);
    return strandsValue(std::move(working));
}

std::vector<ParamSpec> StaticOp::paramSpecs() const {
    using detail::withUnit;
    Ramp profile;
    profile.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    return {
        withUnit(ParamSpec("strength", 0.5,
                           "How charged the hair is (mappable): strands spread apart, the outer "
                           "layer puffs out and the tips lift away; 0 leaves the strands as they "
                           "came")
                     .min(0.0)
                     .softRange(0.0, 1.0),
                 "fraction"),
        withUnit(ParamSpec("randomness", 0.5,
                           "How much the charge varies between strands, 0-1: some strands fly "
                           "farther")
                     .range(0.0, 1.0),
                 "fraction"),
        ParamSpec("profile", profile, "Charge along the length, root to tip (dry ends carry most)"),
    };
}

// evaluate reads the scalp from the context and not from a port, so it has to be named here.
std::vector<std::string> StaticOp::graphInputsRead() const { return {"scalp"}; }

std::string StaticOp::role() const { return "look"; }

void registerStaticOperator(OperatorRegistry& registry) {
    registry.add("Static",
                 OperatorInfo{"look",
                              "Hair charged with static repels itself, like dry winter hair: "
                              "strands spread, the outer layer puffs out, tips lift and locks "
                              "fray.",
                              "charged puff repel",
                              {}},
                 [] { return std::make_unique<StaticOp>(); });
}

} // namespace velloran
