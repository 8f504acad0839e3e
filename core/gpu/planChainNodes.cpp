/*
 * Turns each step of a chain into a LookNode: the numbers, flags and ramps its kernel reads, with
 * dragged values laid over the document's params. For every step a NodeReader is made, then
 * planSeed, planKind and planAffect run in that order, and the first refusal stops the planning
 * with a reason that leaves the work to the CPU. Several planners also need state cached with the
 * node's last evaluated strands. What a slot of values, flags or extra means depends on the node's
 * kind, so a change of a slot here must be matched by the kernel that reads it.
 */
#include "gpu/planChainNodes.h"

#include "fields/VectorField.h"
#include "gpu/LookBranch.h"
#include "gpu/LookKind.h"
#include "gpu/boundParams.h"
#include "gpu/chainChecks.h"
#include "gpu/chainWalk.h"
#include "gpu/dragQueries.h"
#include "gpu/plannerQueries.h"
#include "graph/Affect.h"
#include "graph/GraphDocument.h"
#include "operators/PartOp.h"
#include "operators/WetOp.h"
#include "operators/interpolate/guideRowLength.h"
#include "simulation/JiggleOp.h"
#include "simulation/WindOp.h"
#include "simulation/scalpMotionLag.h"
#include "simulation/windField.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace velloran::gpu {
namespace {

// A row of exactly 64 points is still planned; 65 are refused.
constexpr std::size_t maxInterpolatePoints = 64;
// A double holds 2^63 exactly but not the largest int64, so the range tests use a strict less-than
// against this value.
constexpr double twoTo63 = 9223372036854775808.0;

// Carries a float through an unsigned slot unchanged: 1.0f becomes 0x3F800000, not 1.
uint32_t bits(float value) { return std::bit_cast<uint32_t>(value); }

float lengthOf(const Vec3f& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Gives the zero vector for a length under the threshold or NaN, so nothing is divided by zero;
// `inclusive` decides whether a length equal to `least` is kept. For example (0, 3, 4) becomes (0,
// 0.6, 0.8).
Vec3f normalisedAbove(const Vec3f& v, float least, bool inclusive) {
    const float length = lengthOf(v);
    const bool keep = inclusive ? length >= least : length > least;
    if (!keep)
        return {};
    return {v.x / length, v.y / length, v.z / length};
}

// A number truncated toward zero, or the most negative integer when out of range.
int64_t truncatedOrLowest(double value) {
    // Written as a negated range so that NaN, which fails every comparison, also takes the
    // fallback instead of an undefined cast.
    if (!(value >= -twoTo63 && value < twoTo63))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// Rounds down, unlike truncatedOrLowest: -0.5 gives -1 here and 0 there. NaN and values outside
// int32 give the lowest integer.
int32_t floorOrLowest(double value) {
    const double floored = std::floor(value);
    if (!(floored >= double(std::numeric_limits<int32_t>::min()) &&
          floored <= double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(floored);
}

// The reads of one node's params with the drag values over them.
class NodeReader {
public:
    // Keeps references to the document, the drag values and the caller's reason, so it must not
    // outlive them. The bound params and the name are copies.
    NodeReader(const GraphDocument& doc, const DragValues& values, uint32_t node,
               std::string& reason)
        : doc_(doc), values_(values), node_(node), op_(doc.graph.nodeOperatorConst(node)),
          stored_(op_.params()), bound_(boundParams(doc, node)), name_(doc.nodeName(node)),
          reason_(reason) {}

    const ParamSet& bound() const { return bound_; }
    const ParamSet& stored() const { return stored_; }
    const Operator& op() const { return op_; }
    uint32_t node() const { return node_; }

    // Returns false so that planners can refuse in a single return statement. The node's name is
    // put directly before the fragment, which is why fragments begin with a space, a dot, a colon
    // or an apostrophe.
    bool refuse(const std::string& fragment) {
        reason_ = name_ + fragment;
        return false;
    }

    const DragValue* dragged(const std::string& p) const {
        return findDragValue(doc_, values_, node_, p);
    }

    // A dragged number is clamped to the param's limits, while the stored one is returned as it
    // stands. The fallback reads the stored params, not the bound ones.
    double dragNumber(const std::string& p) const {
        if (const auto number = findDragNumber(doc_, values_, node_, p))
            return stored_.clampToLimits(p, *number);
        return stored_.getNumber(p, 0.0);
    }

    // False with the map refusal when a number is dragged over a mapped param.
    bool mappableNumber(const std::string& p, float& out) {
        // A map stored for the param yields 1 here, since its values are not read by this class. A
        // result of 1 therefore does not prove that the param is the constant 1, and planTransform
        // checks for a map separately.
        auto value = stored_.values.find(p);
        if (value != stored_.values.end() && std::holds_alternative<MapRef>(value->second)) {
            if (dragged(p))
                return refuse("." + p + " holds a map: a number dragged over it is the CPU's");
            out = 1.0f;
            return true;
        }
        out = static_cast<float>(dragNumber(p));
        return true;
    }

    Ramp dragRamp(const std::string& p) const {
        const DragValue* value = dragged(p);
        if (value && std::holds_alternative<Ramp>(*value)) {
            // The dragged ramp is set on a copy and read back with getRamp, so it takes the same
            // path as a stored ramp and bound_ stays unchanged.
            ParamSet copy = bound_;
            copy.set(p, std::get<Ramp>(*value));
            return copy.getRamp(p, Ramp());
        }
        return bound_.getRamp(p, Ramp());
    }

    // A drag of another type than Vec3f is ignored and the bound value is used.
    Vec3f dragVector(const std::string& p) const {
        const DragValue* value = dragged(p);
        if (value && std::holds_alternative<Vec3f>(*value))
            return std::get<Vec3f>(*value);
        return bound_.getVec3(p, {});
    }

    std::string text(const std::string& p) const { return bound_.getString(p, ""); }
    bool flag(const std::string& p) const { return bound_.getBool(p, false); }
    long long integer(const std::string& p) const { return bound_.getInt(p, 0); }

    // The strands of the node feeding input 0 and the node's own, as last evaluated.
    std::shared_ptr<const StrandSet> inputStrands() const {
        uint32_t source = 0;
        doc_.graph.inputSource(node_, 0, &source);
        return cachedStrands(doc_, source);
    }
    std::shared_ptr<const StrandSet> ownStrands() const { return cachedStrands(doc_, node_); }

    bool directionCheck(Vec3f& direction) {
        // A dragged vector is one value for all strands and so settles the direction. Otherwise
        // vectorParamValue has to give a single vector, and the node is refused when it cannot.
        const DragValue* value = dragged("direction");
        if (value && std::holds_alternative<Vec3f>(*value)) {
            direction = std::get<Vec3f>(*value);
            return true;
        }
        if (!vectorParamValue(doc_, values_, node_, bound_, "direction", direction))
            return refuse(" takes its direction per strand (the CPU's)");
        return true;
    }

    // Wider than affectInUse: a field bound to the affect or a drag on it counts too, so dragging
    // a full affect still plans it.
    bool affectPlanned() const {
        return (stored_.has("affect") && affectLevel(op_) == AffectLevel::partial) ||
               affectIsInput(doc_, node_) || bound_.field("affect") != nullptr ||
               dragged("affect") != nullptr;
    }

private:
    const GraphDocument& doc_;
    const DragValues& values_;
    uint32_t node_;
    // Declared before stored_, which is initialised from it; swapping the two would read op_
    // before it is set.
    const Operator& op_;
    const ParamSet& stored_;
    ParamSet bound_;
    std::string name_;
    std::string& reason_;
};

// True means there is nothing to refuse: no evaluated strands, one of the three tube channels
// missing, or no strand in a tube. A single tubeId of 0 or more refuses the node, while negative
// ids mean a strand outside any tube.
bool tubeCheck(NodeReader& r) {
    const auto strands = r.inputStrands();
    if (!strands)
        return true;
    const auto* tubeId = strands->strandChannel("tubeId");
    if (!tubeId || !strands->strandChannel("tubeU") || !strands->strandChannel("tubeV"))
        return true;
    if (std::none_of(tubeId->begin(), tubeId->end(), [](float id) { return id >= 0.0f; }))
        return true;
    return r.refuse(" clumps strands inside their tubes (followTubes): the CPU's");
}

// Shared by planClump and planWetLevel. The `number` callable decides where numbers come from: the
// first passes the reader with its drags, the second the cached params of one level.
template <class Number>
void readShape(LookNode& n, const Vec3f& flattenDirection, const Number& number,
               const std::string& pastTip, const std::string& flatten) {
    n.values[2] = float(number("flatness"));
    n.values[3] = float(number("lockRadius"));
    // The flags are unsigned words, so the radius travels as its bit pattern and has to be
    // reinterpreted as a float when read.
    n.flags[0] = bits(float(number("repelRadius")));
    n.flags[1] = pastTip == "extend";
    // "random" gives 1, "direction" gives 2, and any other text 0.
    n.flags[2] = flatten == "random" ? 1 : flatten == "direction" ? 2 : 0;
    n.values2[0] = float(number("strengthRandom"));
    n.values2[1] = float(number("lockRadiusRandom"));
    n.values2[2] = float(number("copyAmount"));
    n.flags2[0] = bits(flattenDirection.x);
    n.flags2[1] = bits(flattenDirection.y);
    n.flags2[2] = bits(flattenDirection.z);
    n.hasRamp = true;
    n.hasRamp2 = true;
}

bool planClump(NodeReader& r, LookNode& n) {
    // Tubes matter only when the node follows them and picks its own centers; the strands are
    // looked at last, once both settings hold.
    if (r.flag("followTubes") && r.text("centersFrom") == "pick" && !tubeCheck(r))
        return false;
    if (!r.mappableNumber("strength", n.values[0]) || !r.mappableNumber("volumize", n.values[1]))
        return false;
    readShape(
        n, r.bound().getVec3("flattenDirection", {}),
        [&](const char* p) { return r.dragNumber(p); }, r.text("pastTip"), r.text("flatten"));
    n.ramp = r.dragRamp("profile");
    n.ramp2 = r.dragRamp("volumizeProfile");
    return true;
}

// Plans one level of a wet node as a Clump. Its numbers come from the level params cached with the
// node's strands, so besides the tube test only a drag of the wetness affects the result here.
bool planWetLevel(NodeReader& r, LookNode& n) {
    if (!tubeCheck(r))
        return false;
    const int64_t levels = wetLevelCount(r.bound());
    std::shared_ptr<const WetState> state;
    // The cached state has to match the params as they are now: if it holds 3 levels and the
    // params ask for 4, or n.level is past the last one, the node is refused.
    if (!wetCachedState(r.op(), r.ownStrands(), state) || !state ||
        static_cast<int64_t>(state->levelParams.size()) != levels || n.level >= levels)
        return r.refuse(" keeps no levels for its result");
    const ParamSet& level = state->levelParams[static_cast<std::size_t>(n.level)];
    if (isMappedParam(level, "strength") || isMappedParam(level, "volumize"))
        return r.refuse("'s levels map their pull (the CPU's)");
    const auto number = [&](const char* p) { return level.getNumber(p, 0.0); };
    n.values[0] = float(number("strength"));
    n.values[1] = float(number("volumize"));
    readShape(n, level.getVec3("flattenDirection", {}), number, level.getString("pastTip", ""),
              level.getString("flatten", ""));
    // Replaces the seed planSeed took from the node itself, which works only because planSeed runs
    // before planKind.
    n.seed = static_cast<uint64_t>(level.getInt("seed", 0));
    // The profile is rebuilt rather than read from the cache, so a dragged wetness takes effect at
    // once.
    n.ramp = wetLevelProfile(static_cast<uint64_t>(n.level), static_cast<uint64_t>(levels),
                             float(r.dragNumber("wetness")));
    n.ramp2 = level.getRamp("volumizeProfile", Ramp(1.0f));
    return true;
}

bool planInterpolate(NodeReader& r, LookNode& n) {
    if (r.text("take") != "shape")
        return r.refuse(" takes the guides' length alone: the CPU's");
    if (r.flag("fillTubes"))
        return r.refuse(" fills the guides' tubes (fillTubes): the CPU's");
    const auto strands = r.inputStrands();
    // Without evaluated input strands the row length is 0, which passes the limit and is handed on
    // in flags[0].
    const std::size_t points = strands ? guideRowLength(*strands) : 0;
    if (points > maxInterpolatePoints)
        return r.refuse(": strands of more than " + std::to_string(maxInterpolatePoints) +
                        " points are the CPU's");
    n.values[0] = float(r.dragNumber("limitDistance"));
    n.flags[0] = static_cast<uint32_t>(points);
    n.flags[1] = r.flag("preserveLength");
    // hasRamp is not set here, so packRamps writes the falloff's keys but no per-point table for
    // them.
    n.ramp = r.dragRamp("falloff");
    return true;
}

bool planCurl(NodeReader& r, LookNode& n) {
    const std::string shape = r.text("shape");
    // lowerFirst reads this flag to decide whether the curl needs clump inputs.
    n.flags[2] = r.text("coherence") == "clump";
    // A coil takes its size from coilWidths, so for that shape a map or a drag on the radius is
    // not even looked at.
    if (shape == "coil")
        n.values[0] = float(r.dragNumber("coilWidths"));
    else if (!r.mappableNumber("radius", n.values[0]))
        return false;
    n.values[1] = float(r.dragNumber("frequency"));
    n.values[2] = float(r.dragNumber("randomness"));
    n.values[3] = float(r.dragNumber("phase"));
    n.flags[0] = shape == "wave" ? 1 : shape == "zigzag" ? 2 : shape == "coil" ? 3 : 0;
    n.flags[1] = bits(float(r.dragNumber("phaseRandom")));
    n.ramp = r.dragRamp("profile");
    n.hasRamp = true;
    n.values2[0] = std::clamp(float(r.dragNumber("spacingRandom")), 0.0f, 1.0f);
    n.ramp2 = r.dragRamp("frequencyProfile");
    // A profile whose keys are all 1 would change nothing, so it counts as unused and packRamps
    // gives it no descriptor. One key of 0.9 is enough to turn it on.
    n.hasRamp2 = std::any_of(n.ramp2.keys.begin(), n.ramp2.keys.end(),
                             [](const RampKey& key) { return !(key.value == 1.0f); });
    n.flags2[0] = n.hasRamp2;
    const Vec3f w = r.dragVector("weightDirection");
    // Without a weight direction the direction and weight slots keep their defaults. Otherwise a
    // weight of 25 is stored as 2.5 and a negative one as 0.
    if (lengthOf(w) > 0.0f) {
        const Vec3f unit = normalisedAbove(w, 0.0f, false);
        n.flags2[1] = bits(unit.x);
        n.flags2[2] = bits(unit.y);
        n.flags2[3] = bits(unit.z);
        n.values2[1] = float(std::max(r.dragNumber("weight"), 0.0) / 10.0);
    }
    return true;
}

bool planGravity(NodeReader& r, LookNode& n) {
    Vec3f direction;
    // Starts as true, so a direction that cannot be built is refused in the same way as one that
    // varies per strand.
    bool perStrand = true;
    try {
        const VectorField field(r.bound(), "direction", nullptr);
        perStrand = field.hasExpression;
        direction = field.constant;
    } catch (const std::exception&) {
        perStrand = true;
    }
    if (perStrand || !r.text("directionColorSet").empty())
        return r.refuse(" takes its direction per strand (the CPU's)");
    if (!r.mappableNumber("strength", n.values[0]))
        return false;
    n.values[1] = float(r.dragNumber("stiffness"));
    // A direction shorter than 1e-6 becomes the zero vector instead of being blown up to unit
    // length.
    const Vec3f unit = normalisedAbove(direction, 1e-6f, true);
    n.values2[0] = unit.x;
    n.values2[1] = unit.y;
    n.values2[2] = unit.z;
    n.ramp = r.dragRamp("stiffnessProfile");
    return true;
}

bool planWind(const GraphDocument& doc, const DragValues& values, NodeReader& r, LookNode& n) {
    double seconds = 0.0;
    double fps = 24.0;
    // The time comes from the state cached with the node's strands, so the plan uses the moment of
    // the last evaluation; without it the wind's phase cannot be known.
    if (!windCachedState(r.op(), r.ownStrands(), seconds, &fps))
        return r.refuse(" keeps no time for its result");
    auto stored = r.stored().values.find("strength");
    // Only a plain stored number of exactly 0 counts here; a map or a missing value does not.
    const bool storedZero = stored != r.stored().values.end() &&
                            std::holds_alternative<double>(stored->second) &&
                            std::get<double>(stored->second) == 0.0;
    if (!r.mappableNumber("strength", n.values[0]))
        return false;
    // With a stored strength of 0 the kept time does not fit a result with wind, so dragging the
    // strength up from 0 is refused. Dragging from any other strength goes on.
    if (storedZero && !r.bound().field("strength") &&
        findDragNumber(doc, values, r.node(), "strength"))
        return r.refuse(" blows nowhere at its own strength, so its time is not kept (the CPU's)");
    n.values[1] = float(r.dragNumber("gust"));
    const float frequency = float(r.dragNumber("frequency"));
    n.values[2] = frequency;
    n.values[3] = float(r.dragNumber("turbulence"));
    const double speed = r.dragNumber("speed");
    // The direction is read from the bound params only, so a drag on it has no effect in this
    // plan.
    const Vec3f d = normalisedAbove(r.bound().getVec3("direction", {}), 1e-6f, true);
    const WindField w = windField(d, frequency, speed, seconds, fps, r.flag("loop"),
                                  double(r.integer("loopStart")), double(r.integer("loopEnd")));
    if (lengthOf(d) != 0.0f) {
        n.values2[0] = d.x;
        n.values2[1] = d.y;
        n.values2[2] = d.z;
        // flags[3] tells the kernel how to read the other slots: when looping, flags[0] and
        // flags[1] hold the phase and scale of an angle and flags2 an axis with its radius;
        // otherwise flags[0] to flags[2] hold an offset.
        if (w.looping) {
            n.flags[0] = bits(w.anglePhase);
            n.flags[1] = bits(w.angleScale);
            n.flags[3] = 1;
            n.flags2[0] = bits(w.axisU.x);
            n.flags2[1] = bits(w.axisU.y);
            n.flags2[2] = bits(w.axisU.z);
            n.flags2[3] = bits(w.radius);
        } else {
            n.flags[0] = bits(w.offset.x);
            n.flags[1] = bits(w.offset.y);
            n.flags[2] = bits(w.offset.z);
        }
    }
    // Set outside the direction test, so it is filled even when the direction is zero.
    n.values2[3] = w.flutterPhase;
    n.ramp = r.dragRamp("profile");
    n.hasRamp = true;
    return true;
}

bool planTie(NodeReader& r, LookNode& n) {
    n.values[0] = float(std::max(r.dragNumber("radius"), 0.0));
    n.values[1] = float(std::clamp(r.dragNumber("tightness"), 0.0, 1.0));
    // Degrees become radians after clamping: a spread of 90 is cut to 80 and stored as about
    // 1.396.
    n.values[2] = float(std::clamp(r.dragNumber("spread"), 0.0, 80.0) * std::numbers::pi / 180.0);
    n.values[3] = float(r.dragNumber("twist"));
    n.values2[0] = float(std::max(r.dragNumber("ease"), 0.0));
    const Vec3f direction = r.dragVector("direction");
    n.values2[1] = direction.x;
    n.values2[2] = direction.y;
    n.values2[3] = direction.z;
    const Vec3f center = r.dragVector("center");
    n.flags2[0] = bits(center.x);
    n.flags2[1] = bits(center.y);
    n.flags2[2] = bits(center.z);
    n.flags[0] = !r.text("tailChannel").empty();
    // Tie keeps its affect in its own flags: flags[1] holds the value's bits, 1.0 when unused, and
    // flags[2] says whether it is planned. planAffect skips Tie for this reason.
    float affect = 1.0f;
    if (r.affectPlanned()) {
        if (!r.mappableNumber("affect", affect))
            return false;
        n.flags[2] = 1;
    }
    n.flags[1] = bits(affect);
    return true;
}

bool planDirection(NodeReader& r, LookNode& n) {
    Vec3f direction;
    if (!r.directionCheck(direction))
        return false;
    const std::vector<std::string> mapped = mappedAmong(r.bound());
    // A step has two slots for mapped params besides the affect, so a third mapped param has no
    // place to go.
    if (mapped.size() == 3)
        return r.refuse(" maps its inclination, roll and strength all three (the CPU's)");
    const char* names[] = {"inclination", "roll", "strength"};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!r.mappableNumber(names[i], n.values[i]))
            return false;
        auto at = std::find(mapped.begin(), mapped.end(), names[i]);
        // Each param gets the slot its map is in, or 2 for none. With the inclination and the
        // strength mapped, in that order, flags[1] to flags[3] are 0, 2 and 1. The order has to
        // agree with kindSlotParams.
        n.flags[i + 1] = at == mapped.end() ? 2u : static_cast<uint32_t>(at - mapped.begin());
    }
    n.values[3] = float(r.dragNumber("inclinationRandom"));
    n.values2[0] = direction.x;
    n.values2[1] = direction.y;
    n.values2[2] = direction.z;
    n.values2[3] = float(r.dragNumber("rollRandom"));
    n.flags[0] = r.text("along") == "tangent";
    return true;
}

bool isZero(const Vec3f& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Fills three words and leaves the fourth alone; planTransform places its vectors four words
// apart, at 0, 4, 8 and 12.
void putVector(std::array<uint32_t, 16>& words, std::size_t at, const Vec3f& v) {
    words[at] = bits(v.x);
    words[at + 1] = bits(v.y);
    words[at + 2] = bits(v.z);
}

bool planTransform(NodeReader& r, LookNode& n) {
    if (!r.mappableNumber("scale", n.values[0]))
        return false;
    const Vec3f translate = r.dragVector("translate");
    const Vec3f rotate = r.dragVector("rotate");
    const Vec3f pivot = r.dragVector("pivot");
    const Vec3f translateRandom = r.dragVector("translateRandom");
    const Vec3f rotateRandom = r.dragVector("rotateRandom");
    const float scaleRandom = float(r.dragNumber("scaleRandom"));
    n.values[1] = scaleRandom;
    n.values2[0] = translate.x;
    n.values2[1] = translate.y;
    n.values2[2] = translate.z;
    putVector(n.extra, 0, rotate);
    putVector(n.extra, 4, pivot);
    putVector(n.extra, 8, translateRandom);
    putVector(n.extra, 12, rotateRandom);
    n.flags[0] = r.text("space") == "world";
    n.flags[2] = !isZero(translateRandom);
    n.flags[3] = !isZero(rotateRandom);
    // Marks a transform that leaves the strands as they are, which must hold for every part at
    // once. The map test is needed because mappableNumber also gives 1 for a mapped scale.
    n.flags[1] = isZero(translate) && isZero(rotate) && isZero(translateRandom) &&
                 isZero(rotateRandom) && scaleRandom <= 0.0f &&
                 !isMappedParam(r.bound(), "scale") && n.values[0] == 1.0f;
    return true;
}

bool planJiggle(const GraphDocument& doc, const DragValues& values, NodeReader& r, LookNode& n) {
    JiggleState state;
    // The frames of scalp motion are cached with the node's strands, and without them there is no
    // motion to follow.
    if (!jiggleCachedState(r.op(), r.ownStrands(), state))
        return r.refuse(" keeps no scalp motion for its result");
    const long long history = r.stored().getInt("history", 0);
    long long frames = history;
    if (const auto dragged = findDragNumber(doc, values, r.node(), "history")) {
        // A dragged 7.8 asks for 7 frames.
        const int64_t wanted = truncatedOrLowest(r.stored().clampToLimits("history", *dragged));
        ParamSet withWanted = r.bound();
        withWanted.set("history", static_cast<long long>(wanted));
        // Refuses a dragged history that the sampled frames cannot cover while they do cover the
        // stored one. The wanted count goes into a copy of the params so the test uses the
        // operator's own frame count.
        if (jiggleHistoryFrameCount(withWanted, state) != wanted &&
            jiggleHistoryFrameCount(r.bound(), state) == history)
            return r.refuse(".history reads frames of the scalp not sampled for it (the CPU's)");
        frames = wanted;
    }
    if (!r.mappableNumber("strength", n.values[0]))
        return false;
    const double frequency = r.dragNumber("frequency");
    const double damping = r.dragNumber("damping");
    n.values[1] = float(frequency);
    n.values[2] = float(damping);
    // The doubles are passed on whole as two 32-bit words each, next to their rounded float copies
    // in values[1] and values[2].
    const auto frequencyBits = std::bit_cast<std::array<uint32_t, 2>>(frequency);
    const auto dampingBits = std::bit_cast<std::array<uint32_t, 2>>(damping);
    n.extra[0] = frequencyBits[0];
    n.extra[1] = frequencyBits[1];
    n.extra[2] = dampingBits[0];
    n.extra[3] = dampingBits[1];
    n.flags[0] = static_cast<uint32_t>(frames);
    n.ramp = r.dragRamp("profile");
    n.hasRamp = true;
    return true;
}

// A number read with mappableNumber and a ramp that the kernel applies.
bool strengthAndProfile(NodeReader& r, LookNode& n, const char* number) {
    // The number always goes to values[0], so callers put their own numbers into values[1] and up
    // or into values2.
    if (!r.mappableNumber(number, n.values[0]))
        return false;
    n.ramp = r.dragRamp("profile");
    n.hasRamp = true;
    return true;
}

// Fills the slots of one node by its kind. Each case returns by itself, and false means the reason
// has been set, by the reader or by the branch planning.
bool planKind(const GraphDocument& doc, const DragValues& values, NodeReader& r, LookNode& n,
              uint64_t mergeStrands, std::string& reason) {
    switch (static_cast<LookKind>(n.kind)) {
    case LookKind::Interpolate:
        return planInterpolate(r, n);
    case LookKind::Length: {
        if (!r.mappableNumber("keep", n.values[0]) || !r.mappableNumber("fraction", n.values[1]))
            return false;
        const float a = float(r.dragNumber("trimMin"));
        const float b = float(r.dragNumber("trimMax"));
        // Limits dragged past each other are put in order: trimMin 0.8 and trimMax 0.3 are stored
        // as 0.3 and 0.8.
        n.values[2] = std::min(a, b);
        n.values[3] = std::max(a, b);
        return true;
    }
    case LookKind::Clump:
        // A level of 0 or more marks a step that is one level of a wet node; a negative level is
        // an ordinary clump.
        return n.level >= 0 ? planWetLevel(r, n) : planClump(r, n);
    case LookKind::Noise: {
        if (!r.mappableNumber("amplitude", n.values[0]) ||
            !r.mappableNumber("fraction", n.values[2]))
            return false;
        n.values[1] = float(r.dragNumber("frequency"));
        n.flags[0] = static_cast<uint32_t>(floorOrLowest(r.dragNumber("octaves")));
        n.flags[1] = r.text("space") == "world";
        n.flags[2] = r.text("mode") == "kinky";
        n.ramp = r.dragRamp("profile");
        n.hasRamp = true;
        return true;
    }
    case LookKind::Curl:
        return planCurl(r, n);
    case LookKind::Width:
        if (!r.mappableNumber("width", n.values[0]))
            return false;
        n.values[1] = float(r.dragNumber("randomness"));
        n.ramp = r.dragRamp("profile");
        return true;
    case LookKind::Part: {
        std::shared_ptr<const PartLines> lines;
        // Only the existence of the cached parts matters here; the lines themselves are not stored
        // in the node.
        if (r.text("partsFrom") == "auto" && !partCachedState(r.op(), r.ownStrands(), lines))
            return r.refuse(" keeps no parts found in the hair's flow for its result");
        n.values[1] = float(r.dragNumber("width"));
        return strengthAndProfile(r, n, "strength");
    }
    case LookKind::Gravity:
        return planGravity(r, n);
    case LookKind::Flyaway:
        if (!r.mappableNumber("stray", n.values[0]) || !r.mappableNumber("fraction", n.values[1]))
            return false;
        n.values[2] = float(r.dragNumber("frequency"));
        n.values[3] = float(r.dragNumber("start"));
        n.values2[0] = float(r.dragNumber("standOut"));
        n.values2[1] = float(r.dragNumber("lengthen"));
        n.flags[0] = 1;
        return true;
    case LookKind::Collide: {
        if (r.text("method") != "field")
            return r.refuse(" asks the mesh at every point (method exact: the CPU's)");
        const double offset = r.dragNumber("offset");
        const double maxDepth = r.bound().getNumber("maxDepth", 0.0);
        const double softness = r.bound().getNumber("softness", 0.0);
        n.values[0] = float(offset);
        n.values[1] = float(maxDepth);
        n.values2[0] = float(softness);
        // A distance slightly above the larger of the two reaches: maxDepth 0.5, softness 0.2 and
        // offset 0.4 give 0.6 * 1.001 + 1e-6 = 0.600601.
        n.values[2] = float(std::max(maxDepth, softness + offset) * 1.001 + 1e-6);
        n.flags[0] = static_cast<uint32_t>(r.integer("iterations"));
        n.values2[1] = float(r.bound().getNumber("smoothing", 0.0));
        return true;
    }
    case LookKind::Wind:
        return planWind(doc, values, r, n);
    case LookKind::Blend:
        return strengthAndProfile(r, n, "mix");
    case LookKind::SelfCollide: {
        const double packing = std::max(r.dragNumber("packing"), 0.001);
        n.values[1] = float(packing);
        // Packing as fixed point with 32 fraction bits, rounded up and split into two words, the
        // low one first. A packing of 1.5 gives 0x80000000 in flags2[0] and 1 in flags2[1]; the
        // minimum of 0.001 keeps it above zero.
        const auto fixed = static_cast<uint64_t>(std::ceil(packing * 4294967296.0));
        n.flags2[0] = static_cast<uint32_t>(fixed);
        n.flags2[1] = static_cast<uint32_t>(fixed >> 32);
        return strengthAndProfile(r, n, "strength");
    }
    case LookKind::Static:
        n.values[1] = float(std::clamp(r.dragNumber("randomness"), 0.0, 1.0));
        return strengthAndProfile(r, n, "strength");
    case LookKind::Tie:
        return planTie(r, n);
    case LookKind::Bend: {
        Vec3f direction;
        if (!r.directionCheck(direction) || !r.mappableNumber("angle", n.values[0]))
            return false;
        n.values[1] = float(r.dragNumber("start"));
        n.values[2] = float(r.dragNumber("end"));
        n.values[3] = float(r.dragNumber("randomness"));
        const std::string along = r.text("along");
        // "normal" gives 0, "direction" 2, and any other text, 1.
        n.flags[0] = along == "normal" ? 0 : along == "direction" ? 2 : 1;
        n.values2[0] = direction.x;
        n.values2[1] = direction.y;
        n.values2[2] = direction.z;
        return true;
    }
    case LookKind::Direction:
        return planDirection(r, n);
    case LookKind::Transform:
        return planTransform(r, n);
    case LookKind::Displace: {
        Vec3f direction;
        if (!r.directionCheck(direction))
            return false;
        n.flags[0] = r.text("along") == "direction" ? 0 : 1;
        // Not inclusive, unlike Gravity's: a length of exactly 1e-6 gives the zero vector here.
        const Vec3f unit = normalisedAbove(direction, 1e-6f, false);
        n.values2[0] = unit.x;
        n.values2[1] = unit.y;
        n.values2[2] = unit.z;
        return strengthAndProfile(r, n, "distance");
    }
    case LookKind::Twist:
        return strengthAndProfile(r, n, "turns");
    case LookKind::Smooth: {
        if (!r.mappableNumber("strength", n.values[0]))
            return false;
        const double s = std::clamp(r.dragNumber("scale"), 0.0, 1.0);
        n.values[1] = float(s);
        // Smaller scales give larger counts, kept between 8 and 128: 1 gives 4 and so 8, 0.25
        // gives 16, and 0 gives 4000 and so 128.
        n.flags[0] =
            static_cast<uint32_t>(std::clamp(std::ceil(4.0 / std::max(s, 0.001)), 8.0, 128.0));
        n.ramp = r.dragRamp("profile");
        n.hasRamp = true;
        return true;
    }
    case LookKind::RestoreLength: {
        const std::string mode = r.text("mode");
        n.flags[0] = mode == "scale" ? 1 : mode == "even" ? 2 : 0;
        // An input2 of -1 means that the step has no second input.
        n.flags[1] = n.input2 != -1;
        return true;
    }
    case LookKind::BlendNeighbors:
        n.flags[0] = r.flag("preserveLength");
        return strengthAndProfile(r, n, "strength");
    case LookKind::Tangle:
        if (!r.mappableNumber("strength", n.values[0]))
            return false;
        n.values[1] = float(r.dragNumber("start"));
        n.values[2] = float(r.dragNumber("span"));
        n.values[3] = float(r.dragNumber("reach"));
        return true;
    case LookKind::Flow:
        if (!r.mappableNumber("lift", n.values[0]))
            return false;
        n.values[1] = float(r.dragNumber("bend"));
        // Converts degrees to radians before the value is narrowed to float.
        n.values[2] = float(r.dragNumber("rollRandom") * 0.017453292);
        return true;
    case LookKind::Jiggle:
        return planJiggle(doc, values, r, n);
    case LookKind::MeshCut:
        n.values[0] = float(r.dragNumber("offset"));
        n.flags[0] = r.text("keep") == "inside";
        return true;
    case LookKind::Merge: {
        std::shared_ptr<LookBranch> branch;
        // The branch writes its own reason, so this returns false without refuse, which would
        // overwrite it.
        if (!planMergeBranch(doc, n.node, values, branch, reason))
            return false;
        // The strand count of the Merge's first input, as found by planChainNodes before any node
        // was planned.
        n.flags[0] = static_cast<uint32_t>(mergeStrands);
        n.branch = std::move(branch);
        return true;
    }
    }
    // Reached only for a kind that has no case above.
    return r.refuse(" is of no kind the GPU runs");
}

// Runs first for each node, so a planner for the kind may still replace the seed.
bool planSeed(const GraphDocument& doc, const DragValues& values, NodeReader& r, LookNode& n) {
    const long long stored = r.bound().getInt("seed", 0);
    n.seed = static_cast<uint64_t>(stored);
    const auto dragged = findDragNumber(doc, values, r.node(), "seed");
    if (!dragged)
        return true;
    // The fraction is dropped, so a dragged 7.9 is seed 7. The range test below also turns away
    // NaN and runs before the cast, which would be undefined for such values.
    const double truncated = std::trunc(r.stored().clampToLimits("seed", *dragged));
    if (!(truncated >= -twoTo63 && truncated < twoTo63))
        return r.refuse(".seed: out of range for an integer");
    const auto seed = static_cast<int64_t>(truncated);
    // A new seed would pick other centers than those the node was evaluated with. A drag that ends
    // on the stored seed changes nothing and is let through.
    if (n.kind == kindNumber(LookKind::Clump) && seed != stored &&
        r.stored().getString("centersFrom", "") == "pick")
        return r.refuse(" picks its own centers by its seed (the CPU's)");
    n.seed = static_cast<uint64_t>(seed);
    return true;
}

bool planAffect(NodeReader& r, LookNode& n) {
    // Tie has already stored its affect in its own flags, and planning it again would apply it
    // twice.
    if (n.kind == kindNumber(LookKind::Tie) || !r.affectPlanned())
        return true;
    if (!r.mappableNumber("affect", n.affect))
        return false;
    n.affectUsed = true;
    if (n.kind == kindNumber(LookKind::Width)) {
        const auto strands = r.inputStrands();
        // True only when the input has one width per point; missing strands or any other number of
        // widths give false.
        n.pointWidths = strands && strands->widths.get().size() == strands->pointCount();
    }
    return true;
}

} // namespace

bool planChainNodes(const GraphDocument& doc, const LookChain& chain, const DragValues& values,
                    std::vector<LookNode>& nodes, std::string& reason) {
    // Needed before the main loop, since a limited step may come before the Merge whose first
    // input's strand count it is limited to. With several Merges in the chain, the last one's
    // count is used.
    uint64_t mergeStrands = 0;
    for (const LookStep& step : chain.steps) {
        if (step.kind != kindNumber(LookKind::Merge))
            continue;
        uint32_t source = 0;
        doc.graph.inputSource(step.node, 0, &source);
        const auto strands = cachedStrands(doc, source);
        if (!strands) {
            reason = "not evaluated";
            return false;
        }
        mergeStrands = strands->strandCount();
    }
    // Built apart from `nodes`, so a refusal halfway leaves the caller's list as it was.
    std::vector<LookNode> planned;
    planned.reserve(chain.steps.size());
    for (const LookStep& step : chain.steps) {
        LookNode n;
        n.kind = step.kind;
        n.node = step.node;
        n.input = step.input;
        n.input2 = step.input2;
        n.level = step.level;
        n.limited = step.limited;
        // 0 goes with limited being false and so does not mean a limit of no strands.
        n.strandLimit = step.limited ? mergeStrands : 0;
        NodeReader reader(doc, values, step.node, reason);
        // The order matters: planWetLevel overwrites the seed set by planSeed, and evaluation
        // stops at the first refusal, so its reason is the one reported.
        if (!planSeed(doc, values, reader, n) ||
            !planKind(doc, values, reader, n, mergeStrands, reason) || !planAffect(reader, n))
            return false;
        planned.push_back(std::move(n));
    }
    nodes = std::move(planned);
    return true;
}

} // namespace velloran::gpu
