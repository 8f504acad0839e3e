/*
 * Stacks feathers over one another and off the body by turning their strands. evaluate groups
 * strands into feathers by featherId, measures and ranks them, finds which lie under which, and
 * sorts them into levels that solveLevels works through on a copy of the input. The order matters:
 * ranks need the measurements, and the levels need the final under lists. If some feather moved,
 * the vane normals and feather layers are brought in line with the new shape; if none did, or
 * there is nothing to stack, the input set itself is returned.
 */
#include "operators/PlumeOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "mesh/MeshCollider.h"
#include "mesh/ScalpMesh.h"
#include "operators/plume/FeatherHeightGrid.h"
#include "operators/plume/PlumeFeather.h"
#include "operators/plume/featherLevels.h"
#include "operators/plume/findUnder.h"
#include "operators/plume/measureFeathers.h"
#include "operators/plume/rewriteFeatherLayers.h"
#include "operators/plume/solveFeather.h"
#include "operators/plume/turnVaneNormals.h"
#include "operators/requireStrands.h"
#include "strands/FeatherChannels.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

enum class RankBy { rootDistance, length, channel, random };

RankBy rankByName(const std::string& name) {
    if (name == "rootDistance")
        return RankBy::rootDistance;
    if (name == "length")
        return RankBy::length;
    if (name == "channel")
        return RankBy::channel;
    if (name == "random")
        return RankBy::random;
    throw GraphError("Plume: rankBy must be rootDistance, length, channel or random");
}

// One feather per whole non-negative featherId, over the strands with points, ascending by id.
// Ids a float cannot hold as int32 (NaN, infinite, 2^31 and beyond) belong to no feather.
std::vector<PlumeFeather> groupFeathers(const StrandSet& strands, const std::vector<float>& ids) {
    std::vector<std::pair<int32_t, uint32_t>> pairs;
    for (uint64_t j = 0; j < strands.strandCount(); ++j) {
        const float u = ids[j];
        // The negated tests also drop NaN, and the upper bound keeps the cast to int32_t defined.
        // The cast truncates, so 2.0 and 2.7 fall into the same feather 2.
        if (!(u >= 0.0f) || !(u < 0x1p31f) || strands.strandPointCount(j) == 0)
            continue;
        pairs.push_back({static_cast<int32_t>(u), static_cast<uint32_t>(j)});
    }
    // Sorting by id, then strand index, makes each feather one run of pairs: ids 5, 2, 5, -1 give
    // (2, 1), (5, 0), (5, 2), hence feather 2 with strand 1 and feather 5 with strands 0 and 2.
    std::sort(pairs.begin(), pairs.end());
    std::vector<PlumeFeather> feathers;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        if (k == 0 || pairs[k].first != pairs[k - 1].first) {
            feathers.emplace_back();
            feathers.back().id = pairs[k].first;
        }
        feathers.back().strands.push_back(pairs[k].second);
    }
    return feathers;
}

// Gives the value feathers are ordered by, before any inversion. Reads root, length and shaft,
// which groupFeathers does not fill, so measureFeathers has to run first. channel may be null
// unless rankBy is channel.
float featherRank(const PlumeFeather& f, RankBy rankBy, const Vec3f& direction,
                  const std::vector<float>* channel, uint64_t seed) {
    switch (rankBy) {
    case RankBy::rootDistance:
        return dot(direction, f.root);
    case RankBy::length:
        // Negated so that shorter feathers rank higher: lengths 1 and 3 give -1 and -3.
        return -f.length;
    case RankBy::channel:
        return (*channel)[f.shaft];
    case RankBy::random: {
        // The rank depends on id and seed alone, so adding or removing other feathers does not
        // reshuffle it. The top 24 bits of the hash fit a float exactly and scale to the range
        // from 0 up to, but not including, 1.
        const uint64_t h = hashCombine(hashMix(static_cast<uint64_t>(static_cast<int64_t>(f.id))),
                                       seed ^ uint64_t{0x9101e5});
        return static_cast<float>(h >> 40) * 0x1p-24f;
    }
    }
    return 0.0f;
}

void addCollider(std::vector<MeshCollider>& colliders, std::shared_ptr<const ScalpMesh> mesh,
                 float bodyOffset, float colliderReach, float band) {
    // A missing or empty mesh adds nothing, so the collider list can stay empty.
    if (!mesh || mesh->triangles().empty())
        return;
    colliders.emplace_back(std::move(mesh), bodyOffset, colliderReach, band,
                           DistanceFieldOptions{0.0f, 4});
}

} // namespace

PlumeOp::~PlumeOp() = default;

std::string PlumeOp::typeName() const { return "Plume"; }

std::vector<Port> PlumeOp::inputs() const {
    return {Port{"strands", PortType::Strands}, Port{"collider", PortType::Mesh, true}};
}

Port PlumeOp::output() const { return Port{"out", PortType::Strands}; }

std::vector<std::string> PlumeOp::graphInputsRead() const { return {"scalp"}; }

std::string PlumeOp::role() const { return "feathers"; }

PortValue PlumeOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Plume");
    const std::vector<float>* featherId = input->strandChannel("featherId");
    const int64_t iterations = params().getInt("iterations", 0);
    if (!featherId) {
        context.warn("Plume: no feathers (a featherId channel: Propagate's output) to stack");
        return strandsValue(input);
    }
    // These cases pass through without a warning. The size test also lets groupFeathers index the
    // ids by strand.
    if (featherId->size() != input->strandCount() || iterations <= 0)
        return strandsValue(input);

    // An empty scalp is folded into null, which leaves the code below one case to handle.
    std::shared_ptr<const ScalpMesh> scalp = sharedInput<ScalpMesh>(context.input("scalp"));
    if (scalp && scalp->triangles().empty())
        scalp = nullptr;
    ScalarField strength(params(), "strength", scalp.get(), nullptr);
    strength.validate(*input);

    PlumeSettings settings;
    settings.iterations = iterations;
    settings.offset = std::max(static_cast<float>(params().getNumber("offset", 0.0)), 0.0f);
    settings.bodyOffset = std::max(static_cast<float>(params().getNumber("bodyOffset", 0.0)), 0.0f);
    const RankBy rankBy = rankByName(params().getString("rankBy", ""));
    settings.stiffness =
        std::clamp(static_cast<float>(params().getNumber("stiffness", 0.0)), 0.0f, 1.0f);
    // Degrees to radians: 60 becomes about 1.047.
    settings.maxAngle =
        std::max(static_cast<float>(params().getNumber("maxAngle", 0.0)) * 0.017453292f, 0.0f);
    settings.depth = std::max(static_cast<float>(params().getNumber("depth", 0.0)), 0.0f);
    settings.invert = params().getBool("invert", false);
    const auto seed = static_cast<uint64_t>(params().getInt("seed", 0));

    // featherRank indexes this channel by shaft strand, so its size is checked here; a missing or
    // ill-sized channel is an error, not a pass-through.
    const std::vector<float>* rankChannel = nullptr;
    if (rankBy == RankBy::channel) {
        const std::string name = params().getString("rankChannel", "");
        rankChannel = input->strandChannel(name);
        if (!rankChannel || rankChannel->size() != input->strandCount())
            throw GraphError("Plume: no strand channel '" + name + "' to rank the feathers by");
    }

    std::vector<PlumeFeather> feathers = groupFeathers(*input, *featherId);
    if (feathers.empty())
        return strandsValue(input);
    measureFeathers(feathers, *input, scalp.get(), strength, settings.maxAngle);

    Vec3f direction = params().getVec3("direction", {0.0f, 0.0f, 0.0f});
    // A zero direction asks for an order decided between neighbours instead of along one axis.
    // Setting it to exactly zero makes the dot products 0, so the ranks tie, and the flag in
    // settings tells the later steps.
    settings.autoDirection = rankBy == RankBy::rootDistance && length(direction) <= 1e-9f;
    if (settings.autoDirection)
        direction = {0.0f, 0.0f, 0.0f};
    const std::vector<float>* preview = input->strandChannel("_preview");
    float longest = 0.0f;
    for (PlumeFeather& f : feathers) {
        float rank = featherRank(f, rankBy, direction, rankChannel, seed);
        if (settings.invert)
            rank = -rank;
        // NaN compares false with everything and could not be ordered, so non-finite ranks become
        // 0.
        f.rank = std::isfinite(rank) ? rank : 0.0f;
        // Without a usable _preview channel all feathers are active; otherwise the shaft's value
        // decides at 0.5. Inactive feathers do not count towards longest, which sizes the grid
        // cells and the collider reach.
        f.active =
            !preview || preview->size() != input->strandCount() || (*preview)[f.shaft] >= 0.5f;
        if (f.active)
            longest = std::max(longest, f.length);
    }
    // With offset 0.01 and bodyOffset 0.005, contactGap is 0.015001 and boxMargin 0.025001. The
    // 1e-6 keeps cellSize above zero even when both gaps are 0 and no feather is active.
    settings.contactGap = settings.bodyOffset + settings.offset + 1e-6f;
    settings.boxMargin = settings.contactGap + settings.offset;
    // Two feathers of the longest active length can come within contactGap of each other only when
    // their roots are at most this far apart.
    settings.cellSize = std::max(2.0f * longest + settings.contactGap, 1e-6f);

    const RootGrid rootGrid = buildRootGrid(feathers, settings.cellSize);
    FeatherNeighbours near = findUnder(feathers, rootGrid, settings);
    // Choices made pair by pair can form a ring, A over B, B over C and C over A, which no order
    // of levels can satisfy. Rings therefore have to be dealt with before featherLevels reads the
    // under lists.
    if (settings.autoDirection)
        resolveRings(feathers, near.neighbours, near.under, settings);
    const std::vector<std::vector<uint32_t>> levels = featherLevels(near.under);

    // band is kept slightly above the reach: with bodyOffset 0.005 and longest 1, colliderReach is
    // 0.5 and band 0.500501.
    const float colliderReach = std::max(2.0f * settings.bodyOffset, 0.5f * longest);
    const float band = std::max(colliderReach, settings.bodyOffset) * 1.001f + 1e-6f;
    std::vector<MeshCollider> colliders;
    addCollider(colliders, scalp, settings.bodyOffset, colliderReach, band);
    if (inputs.size() > 1)
        addCollider(colliders, sharedInput<ScalpMesh>(inputs[1]), settings.bodyOffset,
                    colliderReach, band);

    // The solve writes through the raw points pointer into out's own array, while input keeps the
    // unturned shape that solveLevels and turnVaneNormals are also given.
    auto out = std::make_shared<StrandSet>(*input);
    out->invalidateCaches();
    Vec3f* points = out->points.mutate(out->arrayMutex).data();
    std::vector<FeatherHeightGrid> heightGrids(feathers.size());
    solveLevels(
        PlumeSolve{feathers, *input, near.under, heightGrids, colliders, settings, points, *out},
        levels);
    // Nothing moved, so the copy is dropped and downstream nodes get the very set that came in.
    if (std::none_of(feathers.begin(), feathers.end(),
                     [](const PlumeFeather& f) { return f.moved; }))
        return strandsValue(input);

    // Testing x alone relies on featherVaneNormals giving it only when all three channels exist,
    // since all three are dereferenced here.
    if (featherVaneNormals(*input).x) {
        turnVaneNormals(feathers, *input, *out->mutableStrandChannel("vaneNormalX"),
                        *out->mutableStrandChannel("vaneNormalY"),
                        *out->mutableStrandChannel("vaneNormalZ"));
    }
    if (!input->feathers.empty())
        out->feathers = rewriteFeatherLayers(input->feathers, feathers);
    return strandsValue(std::move(out));
}

std::vector<ParamSpec> PlumeOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    // These defaults are the working values. The fallbacks in evaluate differ: 0 iterations there,
    // for example, would hand the input straight through.
    return {
        withUnit(ParamSpec("offset", 0.01,
                           "Gap kept between a feather and each lower-ranked feather under it")
                     .min(0)
                     .softRange(0.0, 0.1),
                 "length"),
        withUnit(ParamSpec("bodyOffset", 0.005,
                           "Gap kept between the feathers and the body (the scalp, and the "
                           "collider input)")
                     .min(0)
                     .softRange(0.0, 0.1),
                 "length"),
        withChoices(ParamSpec("rankBy", std::string("rootDistance"),
                              "Which feathers lie on top: rootDistance (roots farther along "
                              "`direction`), length (shorter feathers over longer ones: coverts "
                              "over flight feathers), channel (a higher rankChannel value) or "
                              "random"),
                    {"rootDistance", "length", "channel", "random"}),
        ParamSpec("direction", Vec3f{0.0f, 0.0f, 0.0f},
                  "rootDistance: feathers rooted farther along this lie on top. (0, 0, 0): each "
                  "two neighbouring feathers against their mean direction, so each feather's tip "
                  "lies over the base of the one behind it (roof tiles), wherever the feathers "
                  "point")
            .showWhen("rankBy", {"rootDistance"})
            .worldDirection(),
        ParamSpec("rankChannel", std::string(),
                  "channel: the strand channel ranking the feathers (its shaft's value)")
            .showWhen("rankBy", {"channel"})
            .readsChannel(false),
        ParamSpec("invert", false,
                  "Turn the order over: the feathers that would lie on top lie underneath")
            .notAnimatable(),
        ParamSpec("iterations", 4LL,
                  "Passes per feather: each turns it by what its points still need")
            .range(0, 32)
            .softRange(1, 8)
            .notAnimatable(),
        withUnit(ParamSpec("stiffness", 1.0,
                           "1: each feather turns as a rigid whole about its root; 0: it bends, "
                           "each part only as much as the contacts up to it need")
                     .range(0, 1),
                 "fraction"),
        withUnit(ParamSpec("maxAngle", 60.0, "The most a feather turns up off the body, degrees")
                     .range(0, 180)
                     .softRange(0, 90),
                 "angle"),
        withUnit(ParamSpec("depth", 0.0,
                           "How far under a lower feather a point is still lifted over it (scene "
                           "units; 0: a quarter of that feather's length)")
                     .min(0)
                     .softRange(0, 1)
                     .advanced(),
                 "length"),
        withUnit(ParamSpec("strength", 1.0,
                           "How much of its turn each feather takes, 0-1 (mappable, per feather: "
                           "its shaft's value)")
                     .range(0, 1),
                 "fraction"),
        ParamSpec("seed", 0LL, "rankBy random: the seed")
            .showWhen("rankBy", {"random"})
            .notAnimatable()
            .advanced(),
    };
}

void registerPlumeOperator(OperatorRegistry& registry) {
    // This name and the one in PlumeOp::typeName are separate literals, so a rename has to change
    // both.
    registry.add("Plume",
                 OperatorInfo{"feathers",
                              "Lays feathers over one another (by a rank) and off the body: no "
                              "vane through another.",
                              "feather layers overlap",
                              {}},
                 [] { return std::make_unique<PlumeOp>(); });
}

} // namespace velloran
