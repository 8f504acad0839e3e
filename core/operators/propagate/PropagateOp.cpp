/*
 * Turns the node's parameters and its shafts input into one growFeathers call, and describes the
 * node's ports, parameters and channels to the graph. evaluate resolves the shafts, checks the
 * length and angle fields against them, reads the other parameters into a PropagateSettings, then
 * samples both fields once per shaft. Parameters are in degrees and barbs per side; the settings
 * hold radians and barbs per side entry, so the conversions belong in readSettings and its
 * helpers. The strings that name parameters tie these functions together and must agree.
 */
#include "operators/propagate/PropagateOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "graph/strandsFromGuides.h"
#include "guides/GuideSet.h"
#include "operators/propagate/PropagateSettings.h"
#include "operators/propagate/growFeathers.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// Start value for hashing the node's name in stateHash; a different constant would change the
// nodes' state hashes.
constexpr uint64_t nameSeed = 0x5a419b7d6c54870c;
// Kept in double so that a converted angle is rounded to float just once, after the
// multiplication.
constexpr double radiansPerDegree = 3.14159265358979323846 / 180.0;
// The choices of "sides" for which asymmetry and lift are shown. "around" is left out: its one
// entry has side 0, for which sideScale returns 1 whatever the asymmetry.
const std::vector<std::string> vaneSides = {"both", "left", "right"};

// Sets the keys alone and leaves the rest of the Ramp at its defaults, so that paramSpecs can
// write a shaped default in one expression.
Ramp smoothRamp(std::vector<RampKey> keys) {
    Ramp ramp;
    ramp.keys = std::move(keys);
    return ramp;
}

// Finds the shafts in the first input. A strand set is shared as it stands, without a copy; guides
// are turned into a new strand set. An empty input list and a value of neither type both end at
// the throw, so the caller never gets a null pointer from the fallthrough.
std::shared_ptr<const StrandSet> shaftsOf(const std::vector<PortValue>& inputs) {
    if (!inputs.empty()) {
        if (auto strands = sharedInput<StrandSet>(inputs[0]))
            return strands;
        if (const auto guides = sharedInput<GuideSet>(inputs[0]))
            return strandsFromGuides(*guides);
    }
    throw GraphError("Propagate: shafts input not connected");
}

// The fallback is in degrees too, like the parameter: a fallback of 20.0 comes back as about
// 0.349.
float radians(const ParamSet& params, const char* name, double fallback) {
    return static_cast<float>(params.getNumber(name, fallback) * radiansPerDegree);
}

float number(const ParamSet& params, const char* name, double fallback) {
    return static_cast<float>(params.getNumber(name, fallback));
}

// The narrowing to 32 bits relies on the ranges in paramSpecs: each parameter read through here
// declares one that fits, the largest being groupId's 1048576.
int32_t whole(const ParamSet& params, const char* name, long long fallback) {
    return static_cast<int32_t>(params.getInt(name, fallback));
}

// Resolves "sides" into side values and the number of entries in use. Unknown text throws instead
// of falling back to "both".
void readSides(const ParamSet& params, PropagateSettings& settings) {
    const std::string sides = params.getString("sides", "both");
    if (sides == "both")
        settings.sides = {-1, 1};
    else if (sides == "left" || sides == "right")
        settings.sides = {sides == "left" ? -1 : 1, 0};
    else if (sides == "around")
        settings.sides = {0, 0};
    else
        throw GraphError("Propagate: sides must be both, left, right or around");
    // Only the first sideCount entries of sides count. With one side or "around" the second entry
    // is filler, and its 0 must not be read as another side.
    settings.sideCount = sides == "both" ? 2 : 1;
    settings.around = sides == "around";
}

PropagateSettings readSettings(const ParamSet& params) {
    // The order of the reads matters from here on: the sides decide how counts are scaled, and
    // each zone limit builds on the ones resolved before it.
    PropagateSettings s;
    readSides(params, s);
    // "around" has a single side entry, so that entry takes the barbs of both sides: a count of 40
    // gives 80 barbs in one entry, where "both" gives 40 in each of two.
    const int32_t perSide = s.around ? 2 : 1;
    s.vaneCount = whole(params, "count", 40) * perSide;
    s.start = number(params, "start", 0.15);
    // Keeps the barb range from running backwards: start 0.6 with end 0.4 gives an end of 0.6, a
    // range of no length.
    s.end = std::max(s.start, number(params, "end", 1.0));
    // Down barbs may not pass the end of the barb range: down 0.9 with end 0.7 stops at 0.7.
    s.downEnd = std::min(number(params, "down", 0.0), s.end);
    // With start 0.15 and end 1, a down of 0.4 puts down barbs on 0.15 to 0.4 and vane barbs on
    // 0.4 to 1. A down of 0.1 lies before start, so there is no down zone and the vane begins at
    // 0.15.
    s.downZone = s.downEnd > s.start;
    s.downCount = s.downZone ? whole(params, "downCount", 20) * perSide : 0;
    s.vaneStart = std::max(s.downEnd, s.start);
    s.segments = whole(params, "segments", 6);
    s.downSegments = whole(params, "downSegments", 12);
    // Stands in for a ramp that the parameters lack: constant 1 leaves the value it multiplies
    // unchanged.
    const Ramp one(1.0f);
    s.lengthProfile = params.getRamp("lengthProfile", one);
    s.angleProfile = params.getRamp("angleProfile", one);
    s.curlProfile = params.getRamp("curlProfile", one);
    s.shaftWidthProfile = params.getRamp("shaftWidthProfile", one);
    s.asymmetry = number(params, "asymmetry", 0.0);
    s.curl = radians(params, "curl", 20.0);
    s.lift = radians(params, "lift", 0.0);
    s.droop = radians(params, "droop", 10.0);
    s.splits = number(params, "splits", 0.0);
    s.splitAmount = number(params, "splitAmount", 0.6);
    s.lengthRandom = number(params, "lengthRandom", 0.1);
    s.angleRandom = radians(params, "angleRandom", 3.0);
    s.downLength = number(params, "downLength", 1.0);
    s.downCurl = radians(params, "downCurl", 140.0);
    s.downFrizz = radians(params, "downFrizz", 25.0);
    s.width = number(params, "width", 0.0);
    s.keepShaft = params.getBool("keepShaft", true);
    s.shaftWidth = number(params, "shaftWidth", 0.0);
    s.shaftSides = whole(params, "shaftSides", 6);
    // The isfinite test turns away an infinite width, which passes the first comparison; NaN
    // already fails that one.
    s.rachis = s.shaftWidth > 0.0f && std::isfinite(s.shaftWidth);
    // Must follow the rachis line: without a tube there is no surface to start on, whatever the
    // parameter says.
    s.rootOnShaft = s.rachis && params.getBool("rootOnShaft", true);
    s.groupId = whole(params, "groupId", 0);
    s.groupName = params.getString("groupName", "");
    // A negative seed wraps to a large unsigned value, so it is still a valid seed that repeats
    // its results.
    s.seed = static_cast<uint64_t>(params.getInt("seed", 0));
    return s;
}

} // namespace

std::string PropagateOp::typeName() const { return "Propagate"; }

// The single port here is the one whose value shaftsOf takes as inputs[0]; a port placed before it
// would shift that index.
std::vector<Port> PropagateOp::inputs() const { return {Port{"shafts", PortType::Curves}}; }

Port PropagateOp::output() const { return Port{"barbs", PortType::Strands}; }

// Builds the whole result anew from the shafts, the parameters and the context's scalp. A missing
// input, or a "sides" text that is not one of the four choices, leaves by exception before any
// barb is grown.
PortValue PropagateOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    // Holding the shared pointer keeps the shafts alive through the sampling and growFeathers,
    // also when shaftsOf has just made them from guides.
    const std::shared_ptr<const StrandSet> shafts = shaftsOf(inputs);
    const ScalpMesh* scalp = context.scalp();
    ScalarField length(params(), "length", scalp, nullptr);
    ScalarField angle(params(), "angle", scalp, nullptr);
    // Both fields are checked once against the shafts here, ahead of the parallel loop that
    // samples them.
    length.validate(*shafts);
    angle.validate(*shafts);
    const PropagateSettings settings = readSettings(params());

    const uint64_t count = shafts->strandCount();
    // One slot per shaft, indexed by strand number; growFeathers gets both arrays beside the
    // shafts, so the three must stay in the same order.
    std::vector<float> lengths(count);
    std::vector<float> angles(count);
    // Each k writes only its own slot in the two presized arrays, so the loop needs no lock and
    // its result does not depend on the order of the work.
    parallelFor(
        0, count,
        [&](std::size_t k) {
            // The order of the arguments matters: a negative length becomes 0, and so does NaN,
            // because std::max returns its first argument when the comparison fails. planShaft
            // plants no barb of length 0.
            lengths[k] = std::max(0.0f, length.atStrand(*shafts, k));
            // Angles are not limited to the soft range shown to the user: a negative one, or one
            // above 90 degrees, goes on as it is.
            angles[k] = static_cast<float>(angle.atStrand(*shafts, k) * radiansPerDegree);
        },
        256);
    // The node's name goes in beside the settings, which is why stateHash has to cover it.
    return strandsValue(std::make_shared<const StrandSet>(
        growFeathers(*shafts, settings, lengths, angles, scalp, context.pointBudget, name)));
}

// Declares each parameter that the reads above look up by name, so renaming one means changing
// both places. The numeric and boolean defaults appear again as the fallbacks in readSettings, and
// those of start, down and groupId a third time in channelsWritten; a changed default has to be
// changed in each.
std::vector<ParamSpec> PropagateOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    // The choices of "sides" must match the texts readSides accepts, since it throws on any other.
    return {
        withChoices(ParamSpec("sides", std::string("both"),
                              "Where barbs grow: both sides of the vane, one side, or all around "
                              "the shaft (plumes, down)"),
                    {"both", "left", "right", "around"}),
        ParamSpec("count", 40LL,
                  "Barbs per side, spread evenly from start to end (around: twice this, "
                  "spiralling round the shaft)")
            .range(0, 100000)
            .softRange(0, 200)
            .notAnimatable(),
        ParamSpec("start", 0.15, "Where barbs begin along the shaft, 0 root .. 1 tip").range(0, 1),
        ParamSpec("end", 1.0, "Where barbs end along the shaft, 0 root .. 1 tip").range(0, 1),
        ParamSpec("segments", 6LL, "Segments per barb")
            .range(1, 256)
            .softRange(1, 20)
            .notAnimatable(),
        withUnit(ParamSpec("length", 0.3,
                           "Barb length at the widest point of the vane (mappable, per shaft)")
                     .min(0)
                     .softRange(0, 1),
                 "length"),
        ParamSpec("lengthProfile", smoothRamp({{0.0f, 0.45f}, {0.45f, 1.0f}, {1.0f, 0.15f}}),
                  "Barb length along the shaft, root to tip: the vane's outline"),
        ParamSpec("asymmetry", 0.0, "Left vane shorter, right longer (-1..1): flight feathers")
            .range(-1, 1)
            .showWhen("sides", vaneSides),
        withUnit(ParamSpec("angle", 50.0,
                           "Degrees from the shaft toward the barb's side (mappable, per "
                           "shaft); 90: straight out")
                     .softRange(0, 90),
                 "angle"),
        ParamSpec("angleProfile", Ramp(1.0f), "Angle along the shaft, root to tip (times angle)"),
        withUnit(ParamSpec("curl", 20.0,
                           "Degrees each barb bends within the vane over its length (positive: "
                           "toward the tip)")
                     .softRange(-90, 90)
                     .inGroup("Shape"),
                 "angle"),
        ParamSpec("curlProfile", Ramp(1.0f), "Curl along the shaft, root to tip (times curl)")
            .inGroup("Shape"),
        withUnit(ParamSpec("lift", 0.0,
                           "Degrees the barbs rise out of the vane at the shaft (toward the scalp "
                           "normal)")
                     .softRange(-90, 90)
                     .inGroup("Shape")
                     .showWhen("sides", vaneSides),
                 "angle"),
        withUnit(ParamSpec("droop", 10.0,
                           "Degrees the barbs bend down out of the vane over their length (a "
                           "cupped vane; around: back toward the root)")
                     .softRange(-90, 90)
                     .inGroup("Shape"),
                 "angle"),
        ParamSpec("splits", 0.0,
                  "Gaps per vane: neighbouring barbs gather into this many groups, as in a "
                  "ruffled feather (0: none); written to clumpId")
            .min(0)
            .softRange(0, 10)
            .inGroup("Splits"),
        withUnit(ParamSpec("splitAmount", 0.6,
                           "How far the barbs of a split gather toward its middle barb at their "
                           "tips, 0-1")
                     .range(0, 1)
                     .inGroup("Splits"),
                 "fraction"),
        withUnit(ParamSpec("lengthRandom", 0.1,
                           "Each barb's length up to this share more or less, at random")
                     .range(0, 1)
                     .inGroup("Random"),
                 "fraction"),
        withUnit(ParamSpec("angleRandom", 3.0,
                           "Up to this many degrees more or less angle per barb, at random")
                     .softRange(0, 20)
                     .inGroup("Random"),
                 "angle"),
        ParamSpec("down", 0.0,
                  "The down zone (afterfeather): from start up to this far along the shaft (0 "
                  "root .. 1 tip) the barbs are soft and curly, the vane's begin past it (0: "
                  "none); isDown 1 on them, for HairColor's downColor")
            .range(0, 1)
            .inGroup("Down"),
        ParamSpec("downCount", 20LL, "Down barbs per side in the down zone (around: twice this)")
            .range(0, 100000)
            .softRange(0, 100)
            .inGroup("Down")
            .notAnimatable(),
        ParamSpec("downLength", 1.0, "Down barbs' length, times the vane's there")
            .min(0)
            .softRange(0, 2)
            .inGroup("Down"),
        withUnit(ParamSpec("downCurl", 140.0, "Degrees each down barb curls over its length")
                     .softRange(-360, 360)
                     .inGroup("Down"),
                 "angle"),
        withUnit(ParamSpec("downFrizz", 25.0,
                           "Degrees of random kink at every segment of a down barb, in and out "
                           "of the vane")
                     .min(0)
                     .softRange(0, 90)
                     .inGroup("Down"),
                 "angle"),
        ParamSpec("downSegments", 12LL, "Segments per down barb")
            .range(1, 256)
            .softRange(1, 32)
            .inGroup("Down")
            .notAnimatable(),
        withUnit(ParamSpec("width", 0.0, "Barb width (0: the shaft's width where the barb grows)")
                     .min(0)
                     .softRange(0, 0.05),
                 "width"),
        ParamSpec("keepShaft", true, "Keep the shafts in the output (isShaft 1)")
            .inGroup("Rachis")
            .notAnimatable(),
        withUnit(ParamSpec("shaftWidth", 0.0,
                           "The rachis's width at the root (0: none): the shafts become tubes of "
                           "this width, a mesh to skin into the character (velloranShape's "
                           "outRachis) for engines")
                     .min(0)
                     .softRange(0, 0.2)
                     .inGroup("Rachis"),
                 "width"),
        ParamSpec("shaftWidthProfile", smoothRamp({{0.0f, 1.0f}, {1.0f, 0.25f}}),
                  "The rachis's width along the shaft, root to tip (times shaftWidth)")
            .inGroup("Rachis"),
        ParamSpec("shaftSides", 6LL,
                  "Sides of the rachis tube (2: a flat ribbon in the vane plane)")
            .range(2, 32)
            .inGroup("Rachis")
            .notAnimatable(),
        ParamSpec("rootOnShaft", true,
                  "With a shaftWidth: barbs start on the rachis's surface, not its center line, "
                  "so an engine binds them to their own rachis")
            .inGroup("Rachis"),
        ParamSpec("groupId", 0LL,
                  "The groom group the feathers export in (written to groupId; 0: not set). "
                  "Unreal gives each group its own material, LODs and physics")
            .range(0, 1048576)
            .softRange(0, 16)
            .inGroup("Export")
            .notAnimatable(),
        ParamSpec("groupName", std::string(), "The group's name in engines (groom_group_name)")
            .inGroup("Export"),
        ParamSpec("seed", 0LL, "Random seed").inGroup("Random").notAnimatable().advanced(),
    };
}

// evaluate takes the scalp from the context and not from an input port, so this dependency has to
// be named here.
std::vector<std::string> PropagateOp::graphInputsRead() const { return {"scalp"}; }

// Covers only the name, which evaluate passes on although it is neither a parameter nor an input.
uint64_t PropagateOp::stateHash() const { return hashString(nameSeed, name); }

// Answers from the parameters alone, without evaluating the node. A channel added to or dropped
// from the grown strands has to be changed here too.
std::vector<ChannelUse> PropagateOp::channelsWritten() const {
    std::vector<ChannelUse> channels;
    // Records a channel by its fixed name, with the other two fields of its entry the same for
    // every channel.
    const auto fixed = [&](const char* channel) { channels.push_back({channel, {}, false}); };
    for (const char* channel : {"featherId", "shaftU", "side", "barbIndex", "isShaft", "clumpId",
                                "vaneU", "vaneTipU", "vaneTipV"})
        fixed(channel);
    // By default down is 0 and start 0.15, so "isDown" is not listed.
    if (params().getNumber("down", 0.0) > params().getNumber("start", 0.15))
        fixed("isDown");
    for (const char* channel : {"vaneNormalX", "vaneNormalY", "vaneNormalZ"})
        fixed(channel);
    // A groupId of 0 means not set, so the channel is listed only for values above 0.
    if (params().getInt("groupId", 0) > 0)
        fixed("groupId");
    return channels;
}

std::string PropagateOp::role() const { return "feathers"; }

void registerPropagateOperator(OperatorRegistry& registry) {
    // The key repeats what typeName returns, so the two should change together. The factory makes
    // a new operator on each call.
    registry.add("Propagate",
                 OperatorInfo{"feathers",
                              "Grows barbs off every strand it is fed (the shafts): feathers, "
                              "ferns, plumes.",
                              "barbs fern feather",
                              {}},
                 [] { return std::make_unique<PropagateOp>(); });
}

} // namespace velloran
