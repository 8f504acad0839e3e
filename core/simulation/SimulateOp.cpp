/*
 * Merges a frame simulated elsewhere into the guides arriving at a node, and declares that node's
 * ports and parameters. evaluate finds the frame in the context under a key built from the node's
 * name, and graphInputsRead reports the same key, so the two have to change together. A frame with
 * guides hands over points and wetness, matched by guide id. Without one the input goes through,
 * first given a zero wetness if water or rain is on. The input set is shared and const, so changes
 * are made on a fresh copy of it.
 */
#include "simulation/SimulateOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "guides/GuideSet.h"
#include "simulation/SimCache.h"
#include "simulation/SimSettings.h"

#include <unordered_map>

namespace velloran {

namespace {

const char* const kWetness = "wetness";

// Sets wetness to zero at each point, so that hair which can get wet carries the attribute before
// a frame is published. Values the input already had are replaced: a guide with five points ends
// with five zeros, one without points with an empty list.
std::shared_ptr<const GuideSet> withDryWetness(const GuideSet& guides) {
    auto dry = std::make_shared<GuideSet>(guides);
    for (Guide& guide : dry->guides)
        guide.pointAttributes[kWetness].assign(guide.points.size(), 0.0f);
    return dry;
}

// The result has the input's guides, in the input's order, and takes nothing but points and
// wetness from the frame. A guide without a match keeps its input shape: for input ids 7, 8 and 9
// and a frame holding 9 and 7, guide 8 stays as it came. An id found only in the frame is dropped.
std::shared_ptr<const GuideSet> withSimulatedPoints(const GuideSet& guides,
                                                    const GuideSet& simulated) {
    std::unordered_map<uint64_t, std::size_t> byId;
    byId.reserve(simulated.guides.size());
    // emplace leaves an existing entry alone, so when two guides of the frame share an id the
    // first one wins: with id 7 at places 0 and 3, place 0 is used.
    for (std::size_t i = 0; i < simulated.guides.size(); ++i)
        byId.emplace(simulated.guides[i].id, i);
    auto merged = std::make_shared<GuideSet>(guides);
    for (Guide& guide : merged->guides) {
        // Matching goes by id and not by position, so the input may be reordered or thinned
        // against the frame. Input guides that share an id receive the same points.
        const auto found = byId.find(guide.id);
        if (found == byId.end())
            continue;
        const Guide& source = simulated.guides[found->second];
        // Point attributes hold one value per point, so points of another count would leave the
        // guide's remaining attributes at the wrong length. A guide with 12 points keeps its input
        // shape when the frame has 10 for it.
        if (source.points.size() != guide.points.size())
            continue;
        guide.points = source.points;
        // Looked up with find because source is const and the frame may lack wetness. In that case
        // the guide keeps what the input had, which can be nothing.
        const auto wetness = source.pointAttributes.find(kWetness);
        if (wetness != source.pointAttributes.end())
            guide.pointAttributes[kWetness] = wetness->second;
    }
    return merged;
}

} // namespace

SimulateOp::~SimulateOp() = default;

std::string SimulateOp::typeName() const { return "Simulate"; }

// evaluate takes the guides by index, so they have to stay first. The two meshes play no part in
// the merge and evaluate does not read them.
std::vector<Port> SimulateOp::inputs() const {
    return {{"guides", PortType::Guides, false},
            {"collider", PortType::Mesh, true},
            {"water", PortType::Mesh, true}};
}

Port SimulateOp::output() const { return {"guides", PortType::Guides}; }

// Chooses between three results: a null set when no guides arrive, the input (dry or untouched)
// when no usable frame is published, and the merge otherwise.
PortValue SimulateOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    auto guides = inputs.empty() ? nullptr : sharedInput<GuideSet>(inputs[0]);
    if (!guides)
        return PortValue(std::shared_ptr<const GuideSet>());
    const auto simulated = sharedInput<GuideSet>(context.input(simCacheKey(name)));
    // A published frame without guides counts as none.
    if (!simulated || simulated->guides.empty()) {
        const bool water = params().getBool("water", false);
        const double rain = params().getNumber("rain", 0.0);
        // The negated comparison makes a rain of NaN count as no rain. The pointer is moved on
        // without copying the set, so a dry node without a frame hands out the very object it
        // received.
        if (!water && !(rain > 0.0))
            return PortValue(std::move(guides));
        return PortValue(withDryWetness(*guides));
    }
    return PortValue(withSimulatedPoints(*guides, *simulated));
}

// The default values are written out again in SimSettings, except rootStiffnessProfile, which both
// take from one function. A default changed here has to be changed there too: gravity is 980 and
// substeps 4 in both.
std::vector<ParamSpec> SimulateOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    // Each parameter below is made through this helper, which is what marks it as not animatable;
    // one built directly as a ParamSpec would miss that.
    const auto spec = [](const char* name, ParamValue value, const char* help) {
        return ParamSpec(name, std::move(value), help).notAnimatable();
    };
    // Optional effects start neutral: windSpeed, repulsion, volume and rain at 0, water off.
    // waterLevel, buoyancy, waterDrag and the current are shown while water is on, but dryTime,
    // wetWeight and rain have no such condition, since rain wets hair without water. Where range
    // and softRange are both given, range is the wider: substeps allows 1 to 64 with a soft range
    // of 1 to 16.
    return {
        spec("stretchStiffness", 1.0,
             "How strongly segments keep their length, 0-1 (1: hair does not stretch) (mappable, "
             "per point)")
            .range(0.0, 1.0),
        spec("bend", 0.5,
             "How strongly guides keep their groomed curves, 0-1 (0: a rope, 1: stiff) (mappable, "
             "per point)")
            .range(0.0, 1.0),
        spec("twist", 0.5,
             "How strongly guides keep their groomed twist, 0-1 (mappable, per point)")
            .range(0.0, 1.0),
        spec("damping", 0.1, "How quickly swinging dies out, 0-1 (mappable, per point)")
            .range(0.0, 1.0),
        spec("drag", 0.05,
             "Air drag, 0-1: slows the hair against the air (and carries it with the wind) "
             "(mappable, per point)")
            .range(0.0, 1.0),
        spec("mass", 1.0,
             "How heavy the hair is (mappable, per point): the air (drag, wind) and other hair "
             "move heavier hair less, and along a guide its heavier points move less; gravity "
             "pulls all hair alike")
            .min(0.001)
            .softRange(0.1, 4.0),
        withUnit(spec("strength", 1.0,
                      "How much the hair is simulated, 0-1 (mappable, per point: paint which "
                      "guides move): 0 holds it to its input shape, moving with its root; in "
                      "between, that share of its simulated motion")
                     .range(0.0, 1.0),
                 "fraction"),
        withUnit(spec("gravity", 980.0,
                      "Gravity's pull, scene units per second squared (980 in centimeters)")
                     .softRange(0.0, 2000.0),
                 "length"),
        spec("gravityDirection", Vec3f{0.0f, -1.0f, 0.0f}, "Gravity's direction (world space)")
            .worldDirection(),
        spec("groomedUnderGravity", true,
             "The groomed shape is how the hair rests under gravity at the start frame: it keeps "
             "that shape while still, and only the head's motion (and gravity's change as the "
             "head tilts or turns over) moves it. Off: gravity pulls on the groomed shape"),
        withUnit(spec("windSpeed", 0.0,
                      "The wind's speed, scene units per second (0: still air): the hair drags "
                      "toward it")
                     .softRange(0.0, 1000.0)
                     .inGroup("Wind"),
                 "length"),
        spec("windDirection", Vec3f{1.0f, 0.0f, 0.0f}, "Where the wind blows to (world space)")
            .inGroup("Wind")
            .worldDirection(),
        spec("windGust", 0.5, "How much the wind varies over space and time, 0-1 (as Wind's gust)")
            .range(0.0, 1.0)
            .inGroup("Wind"),
        withUnit(spec("windFrequency", 0.1,
                      "Gust size: noise features per scene unit (smaller: broader gusts)")
                     .min(0.0)
                     .softRange(0.0, 1.0)
                     .inGroup("Wind"),
                 "perLength"),
        spec("rootStiffness", 1.0,
             "How firmly the hair is held to its groomed shape (moving with its root) each frame, "
             "times rootStiffnessProfile (mappable, per point): 0 frees it, 2 holds it twice as "
             "firmly")
            .min(0.0)
            .softRange(0.0, 2.0),
        spec("rootStiffnessProfile", SimSettings::defaultRootStiffnessProfile(),
             "rootStiffness along the length, root to tip: 1 attached, 0 free"),
        withUnit(spec("inertia", 1.0,
                      "How much of the head's motion the hair feels, 0-1 (0: carried rigidly by "
                      "its root; lower: less floppy)")
                     .range(0.0, 1.0),
                 "fraction"),
        spec("collideScalp", true, "Keep the guides out of the scalp").inGroup("Collisions"),
        withUnit(spec("collisionOffset", 0.05, "Distance kept from the scalp and the collider")
                     .min(0.0)
                     .softRange(0.0, 0.5)
                     .inGroup("Collisions"),
                 "length"),
        spec("friction", 0.3,
             "How much hair resting on a surface (the scalp, a collider) is kept from sliding, "
             "0-1 (a ColliderMesh node's own friction overrides it for its mesh)")
            .range(0.0, 1.0)
            .inGroup("Collisions"),
        spec("repulsion", 0.0,
             "Guides pushed apart where closer than repulsionRadius, 0-1 (0: off)")
            .range(0.0, 1.0)
            .inGroup("Collisions"),
        withUnit(spec("repulsionRadius", 0.2,
                      "Distance guides keep from each other while repulsion is on")
                     .min(0.0)
                     .softRange(0.0, 1.0)
                     .inGroup("Collisions"),
                 "length"),
        spec("volume", 0.0,
             "Hair volume, 0-1 (0: off): hair packed tighter than volumeCellSize is pushed "
             "apart, down the density of the hair around it, so long hair keeps its body")
            .range(0.0, 1.0)
            .inGroup("Volume"),
        withUnit(spec("volumeCellSize", 1.0,
                      "The size of the cells hair volume counts the hair in: hair is kept about "
                      "this far apart (larger: fuller, smoother)")
                     .min(0.001)
                     .softRange(0.1, 5.0)
                     .inGroup("Volume"),
                 "length"),
        spec("substeps", 4LL, "Solver steps per frame (more: steadier fast motion)")
            .range(1.0, 64.0)
            .softRange(1.0, 16.0)
            .inGroup("Solver")
            .advanced(),
        spec("iterations", 6LL, "Constraint passes per step (more: stiffer, closer to the shapes)")
            .range(1.0, 64.0)
            .softRange(1.0, 32.0)
            .inGroup("Solver")
            .advanced(),
        spec("startFrame", 1LL, "The frame the simulation starts at, at rest in the groomed shape")
            .range(-1000000.0, 1000000.0)
            .softRange(-100.0, 500.0),
        spec("seed", 0LL, "Another wind with the same settings").inGroup("Wind").advanced(),
        withChoices(spec("cacheMode", std::string("live"),
                         "live: playing or scrubbing past the cached frames simulates them; "
                         "cached: only Simulate Range (or a bake) fills the cache, other frames "
                         "pass the guides through"),
                    {"live", "cached"}),
        spec("water", false,
             "Water: hair below the surface (waterLevel, or the mesh on the water input) floats, "
             "drags, drifts with the current and gets wet")
            .inGroup("Water"),
        withUnit(spec("waterLevel", 0.0,
                      "The water's surface height (world Y), while nothing is connected to the "
                      "water input (a mesh there is the surface)")
                     .softRange(-100.0, 200.0)
                     .inGroup("Water")
                     .showWhen("water", {"true"}),
                 "length"),
        spec("buoyancy", 0.9,
             "Upward pull under water, a share of gravity (1: weightless, more: hair floats up "
             "and fans out)")
            .min(0.0)
            .softRange(0.0, 2.0)
            .inGroup("Water")
            .showWhen("water", {"true"}),
        spec("waterDrag", 0.5,
             "Drag in the water, 0-1: far stronger than the air's, motion slows and follows the "
             "current")
            .range(0.0, 1.0)
            .inGroup("Water")
            .showWhen("water", {"true"}),
        withUnit(spec("currentSpeed", 0.0,
                      "The water's flow, scene units per second (0: still water), with gentle "
                      "variation (gust size: windFrequency)")
                     .softRange(0.0, 200.0)
                     .inGroup("Water")
                     .showWhen("water", {"true"}),
                 "length"),
        spec("currentDirection", Vec3f{1.0f, 0.0f, 0.0f},
             "Where the current flows to (world space)")
            .inGroup("Water")
            .showWhen("water", {"true"})
            .worldDirection(),
        withUnit(
            spec("dryTime", 10.0, "Seconds wet hair takes to dry most of the way out of the water")
                .min(0.01)
                .softRange(0.1, 60.0)
                .inGroup("Water"),
            "seconds"),
        spec("wetWeight", 0.5, "How much heavier and limper wet hair is above the water, 0-1")
            .range(0.0, 1.0)
            .inGroup("Water"),
        spec("rain", 0.0, "Rain wetting the hair, 0-1 (1: soaked in about a second); no forces")
            .range(0.0, 1.0)
            .inGroup("Water"),
    };
}

// Lists the context entry that evaluate looks up. A further context.input call there needs its key
// added here, or the dependency goes unreported.
std::vector<std::string> SimulateOp::graphInputsRead() const { return {simCacheKey(name)}; }

std::string SimulateOp::role() const { return "motion"; }

// The registered name has to equal typeName(), and the "motion" given here repeats role(). The
// factory captures nothing and makes a new operator on each call.
void registerSimulateOperator(OperatorRegistry& registry) {
    registry.add("Simulate",
                 OperatorInfo{"motion",
                              "Hair dynamics on the guides: gravity, wind, the head's motion, "
                              "collisions. Play, or Simulate Range; bake for renders.",
                              "simulation dynamics physics",
                              {}},
                 [] { return std::make_unique<SimulateOp>(); });
}

} // namespace velloran
