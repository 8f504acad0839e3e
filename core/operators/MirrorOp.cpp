/*
 * Reflects strands across the plane where one coordinate equals offset and appends the reflections
 * after the strands that stay. evaluate sorts strand indices by side with classify, copies out
 * those to mirror, gives them new ids, reflects and perhaps re-roots them, and parts their group
 * ids from the kept strands' before the append. The input stays as it is, since the changes are
 * made to copies.
 */
#include "operators/MirrorOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "mesh/ScalpMesh.h"
#include "operators/requireStrands.h"
#include "operators/separateGroupIds.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <cmath>
#include <limits>

namespace velloran {

namespace {

// Returns a reference so that reflect can write through it; an axis other than 0 or 1 means z.
float& coordinate(Vec3f& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Which strands stay and which of those get a mirror.
struct MirrorSides {
    // Both lists hold input indices in ascending order, and a mirrored strand is also a kept one.
    std::vector<uint64_t> kept;
    std::vector<uint64_t> mirrored;
};

// The side of each strand's root (on the scalp's rest pose when there is a scalp); a root
// within a relative 1e-5 of the plane lies on it.
MirrorSides classify(const StrandSet& strands, const ScalpMesh* scalp, int axis, float offset,
                     float sign, bool replace) {
    MirrorSides sides;
    const std::vector<StrandRoot>& roots = strands.roots.get();
    for (uint64_t i = 0; i < strands.strandCount(); ++i) {
        const uint64_t n = strands.strandPointCount(i);
        // A strand without points starts from the origin here. It may be kept, but the n > 0 test
        // below stops it from being mirrored.
        Vec3f root = n > 0 ? strands.strandPoints(i)[0] : Vec3f{};
        if (scalp)
            root = scalp->restPositionAt(roots[i], root);
        const float a = coordinate(root, axis);
        // The tolerance grows with the coordinates: at offset 0 a root at 0.000005 lies on the
        // plane, at offset 100 one within about 0.002 does. sign turns the chosen side positive:
        // for the negative side and offset 0, a root at -3 gives d = 3 and stays.
        const float d =
            std::fabs(a - offset) <= 0.00001f * (std::fabs(a) + 1.0f + std::fabs(offset))
                ? 0.0f
                : (a - offset) * sign;
        if (replace && d < 0.0f)
            continue;
        sides.kept.push_back(i);
        // A strand rooted on the plane is kept without a mirror, which would grow from the same
        // spot.
        if (n > 0 && d != 0.0f)
            sides.mirrored.push_back(i);
    }
    return sides;
}

// A set of 64-bit ids in one flat table (linear probing), so that a million ids cost two
// allocations instead of one per id.
class IdSet {
public:
    // Room for at most this many distinct ids. The capacity is a power of two and at least twice
    // that, for example 256 for 100 ids, so free slots remain and the probing in insert comes to
    // an end.
    explicit IdSet(std::size_t most) {
        std::size_t capacity = 16;
        while (capacity < 2 * most)
            capacity *= 2;
        slots_.resize(capacity);
        filled_.resize(capacity, 0);
    }

    // False when the id was there already.
    bool insert(uint64_t id) {
        // Works as a modulo only because the capacity is a power of two.
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hashMix(id) & mask;; i = (i + 1) & mask) {
            // Occupancy is flagged apart from the ids, so that 0 can be stored like another id.
            if (!filled_[i]) {
                filled_[i] = 1;
                slots_[i] = id;
                return true;
            }
            if (slots_[i] == id)
                return false;
        }
    }

private:
    std::vector<uint64_t> slots_;
    std::vector<uint8_t> filled_;
};

// New ids that no input strand and no earlier mirror holds.
void giveNewIds(StrandSet& mirrored, const StrandSet& input, int axis) {
    const std::vector<uint64_t>& inputIds = input.ids.get();
    std::vector<uint64_t>& ids = mirrored.ids.mutate(mirrored.arrayMutex);
    // Sized for each input id plus one new id per mirrored strand; failed inserts take no slot.
    IdSet used(inputIds.size() + ids.size());
    for (const uint64_t id : inputIds)
        used.insert(id);
    for (uint64_t& id : ids) {
        uint64_t next = mirroredId(id, axis);
        // insert both tests and reserves the id, so a later mirror cannot take it. Without a
        // collision the new id depends on the strand's old id and the axis alone.
        while (!used.insert(next))
            next = hashMix(next + 1);
        id = next;
    }
}

// Reflects every strand and roots it again where its first point lands on the scalp (an
// empty root when it does not or reattach is off).
void reflect(StrandSet& strands, int axis, float offset, const ScalpMesh* reattachTo) {
    strands.invalidateCaches();
    // The writable arrays are fetched once, before the parallel loop; each task then touches just
    // its own strand's points and root.
    std::vector<Vec3f>& points = strands.mutablePoints();
    std::vector<StrandRoot>& roots = strands.roots.mutate(strands.arrayMutex);
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    parallelFor(
        0, strands.strandCount(),
        [&](std::size_t i) {
            Vec3f* p = points.data() + offsets[i];
            const uint64_t n = offsets[i + 1] - offsets[i];
            for (uint64_t k = 0; k < n; ++k) {
                float& c = coordinate(p[k], axis);
                // With the plane at 1, a coordinate of 3 becomes -1.
                c = 2.0f * offset - c;
            }
            // The old root names the place the original grows from, so it is cleared first and
            // stays empty on the early returns below, which end this strand's task and not the
            // loop.
            roots[i] = StrandRoot{};
            if (!reattachTo || n == 0)
                return;
            const SurfacePoint hit =
                reattachTo->closestPoint(p[0], std::numeric_limits<float>::infinity());
            if (hit.location.face < 0)
                return;
            roots[i] = hit.location;
            // The whole strand moves by the same shift, which keeps its shape.
            const Vec3f shift = hit.position - p[0];
            for (uint64_t k = 0; k < n; ++k)
                p[k] += shift;
            // Adding the shift can miss the surface point by a rounding error, so the root point
            // is set to it exactly.
            p[0] = hit.position;
        },
        256);
}

} // namespace

uint64_t mirroredId(uint64_t id, int axis) {
    return hashMix(id ^
                   ((id << 6) + (id >> 2) + static_cast<uint64_t>(axis) + 0x9e3779b9cc652824ull));
}

std::string MirrorOp::typeName() const { return "Mirror"; }

std::vector<Port> MirrorOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port MirrorOp::output() const { return Port{"out", PortType::Curves}; }

PortValue MirrorOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Mirror");
    const ScalpMesh* scalp = context.scalp();
    const std::string axisText = params().getString("axis", "x");
    const int axis = axisText == "y" ? 1 : axisText == "z" ? 2 : 0;
    const float offset = static_cast<float>(params().getNumber("offset", 0.0));
    // Modes other than "add" act as replace, as an unknown axis above acts as x.
    const bool replace = params().getString("mode", "replace") != "add";
    const float sign = params().getString("side", "positive") == "negative" ? -1.0f : 1.0f;
    // The getter's fallback stays off: a bare parameter set does not reattach.
    const bool reattach =
        params().getBool("reattach", false) && scalp && !scalp->triangles().empty();

    const MirrorSides sides = classify(*input, scalp, axis, offset, sign, replace);
    auto result = std::make_shared<StrandSet>(
        sides.kept.size() == input->strandCount() ? StrandSet(*input) : input->subset(sides.kept));
    if (sides.mirrored.empty())
        return strandsValue(std::move(result));

    // Taken from the input, as the indices in sides count the input's strands and not those of
    // result.
    StrandSet mirrored = input->subset(sides.mirrored);
    giveNewIds(mirrored, *input, axis);
    reflect(mirrored, axis, offset, reattach ? scalp : nullptr);
    // Must come before the append, while the copied group ids can still be told from those of the
    // kept strands.
    separateGroupIds(*result, mirrored);
    result->append(mirrored);
    return strandsValue(std::move(result));
}

std::vector<ParamSpec> MirrorOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    return {
        withChoices(
            ParamSpec("axis", std::string("x"), "The plane's normal: x, y or z").worldDirection(),
            {"x", "y", "z"}),
        withUnit(ParamSpec("offset", 0.0, "Where the plane crosses that axis (scene units)")
                     .softRange(-10.0, 10.0),
                 "length"),
        withChoices(ParamSpec("mode", std::string("replace"),
                              "replace: the side's strands mirrored onto the other side, which "
                              "loses its own; add: every strand's mirror added"),
                    {"replace", "add"}),
        withChoices(ParamSpec("side", std::string("positive"),
                              "Replace: the side kept and mirrored (by the roots)")
                        .showWhen("mode", {"replace"}),
                    {"positive", "negative"}),
        ParamSpec("reattach", true,
                  "Root each mirrored strand again on the scalp where its mirrored root lands"),
    };
}

// evaluate takes the scalp from the context and not from a port, so it is named here.
std::vector<std::string> MirrorOp::graphInputsRead() const { return {"scalp"}; }

std::string MirrorOp::role() const { return "shape"; }

void registerMirrorOperator(OperatorRegistry& registry) {
    registry.add("Mirror",
                 OperatorInfo{"shape",
                              "Mirrors guides or strands across a plane: groom one half, get both.",
                              "symmetry symmetric flip half",
                              {}},
                 [] { return std::make_unique<MirrorOp>(); });
}

} // namespace velloran
