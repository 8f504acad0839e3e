/*
 * Reads the simulation parameters of a node into a SimSettings and digests them into one hash.
 * readSimSettings takes each value from the ParamSet, with the struct's own default as fallback,
 * and adds a key for the map references among the mappable parameters. SimCache::configure
 * compares the hash with its previous one to decide whether the stored frames survive, so a
 * setting that changes the simulated result has to be folded in. Optional groups of settings enter
 * the hash only while they are in effect.
 */
#include "simulation/SimSettings.h"

#include "graph/ParamSet.h"
#include "strands/hash.h"

#include <variant>

namespace velloran {

namespace {

uint64_t combineVec(uint64_t h, const Vec3f& v) {
    h = hashCombine(h, v.x);
    h = hashCombine(h, v.y);
    return hashCombine(h, v.z);
}

// Digests the map references held by mappable parameters and returns 0 when there are none, which
// SimSettings::hash takes as no maps. Bound fields are not looked at here.
uint64_t mapsKeyOf(const ParamSet& params) {
    uint64_t k = 0;
    for (const std::string& name : simMappableParameters()) {
        if (!params.has(name))
            continue;
        const MapRef* map = std::get_if<MapRef>(&params.value(name));
        if (!map)
            continue;
        uint64_t r = hashCombine(0xb99cd9e6fbc41512ull,
                                 static_cast<uint64_t>(static_cast<int64_t>(map->kind)));
        // With the name folded in, the same map on bend and on twist gives different keys.
        r = hashString(r, name);
        r = hashCombine(r, static_cast<uint64_t>(static_cast<int64_t>(map->component)));
        r = hashString(r, map->source);
        r = hashCombine(r, map->min);
        r = hashCombine(r, map->max);
        for (const auto& [entryName, value] : map->entries) {
            r = hashString(r, entryName);
            r = hashCombine(r, value);
        }
        // The first map found starts from a nonzero seed and later ones chain onto it, so the
        // order of simMappableParameters affects the key.
        k = hashCombine(k != 0 ? k : 0xfdef313024b8be75ull, r);
    }
    return k;
}

float number(const ParamSet& params, const char* name, float fallback) {
    return static_cast<float>(params.getNumber(name, fallback));
}

int32_t integer(const ParamSet& params, const char* name, int32_t fallback) {
    return static_cast<int32_t>(params.getInt(name, fallback));
}

// Negative values are sign-extended: -1 is folded in as 0xFFFFFFFFFFFFFFFF.
uint64_t combineInt(uint64_t h, int32_t v) {
    return hashCombine(h, static_cast<uint64_t>(static_cast<int64_t>(v)));
}

} // namespace

// Two keys: 1 at position 0 and 0 at position 0.2.
Ramp SimSettings::defaultRootStiffnessProfile() {
    Ramp ramp;
    ramp.keys = {{0.0f, 1.0f}, {0.2f, 0.0f}};
    return ramp;
}

// The order is a contract: SimMaps::values uses the same indices, and mapsKeyOf folds maps in this
// sequence. The static array is built on the first call, and the returned reference stays valid
// afterwards.
const std::array<std::string, 8>& simMappableParameters() {
    static const std::array<std::string, 8> names{
        "stretchStiffness", "bend", "twist",   "damping", "drag",
        "rootStiffness",    "mass", "strength"};
    return names;
}

// Each field passes its current value as the fallback, so a missing parameter keeps the default
// from SimSettings. Nothing is clamped or checked here, so users of the settings have to cope with
// out-of-range values.
SimSettings readSimSettings(const ParamSet& params) {
    SimSettings s;
    s.stretchStiffness = number(params, "stretchStiffness", s.stretchStiffness);
    s.bend = number(params, "bend", s.bend);
    s.twist = number(params, "twist", s.twist);
    s.damping = number(params, "damping", s.damping);
    s.drag = number(params, "drag", s.drag);
    s.gravity = number(params, "gravity", s.gravity);
    s.gravityDirection = params.getVec3("gravityDirection", s.gravityDirection);
    s.groomedUnderGravity = params.getBool("groomedUnderGravity", s.groomedUnderGravity);
    s.windSpeed = number(params, "windSpeed", s.windSpeed);
    s.windDirection = params.getVec3("windDirection", s.windDirection);
    s.windGust = number(params, "windGust", s.windGust);
    s.windFrequency = number(params, "windFrequency", s.windFrequency);
    s.rootStiffnessProfile = params.getRamp("rootStiffnessProfile", s.rootStiffnessProfile);
    s.inertia = number(params, "inertia", s.inertia);
    s.collideScalp = params.getBool("collideScalp", s.collideScalp);
    s.collisionOffset = number(params, "collisionOffset", s.collisionOffset);
    s.friction = number(params, "friction", s.friction);
    s.repulsion = number(params, "repulsion", s.repulsion);
    s.repulsionRadius = number(params, "repulsionRadius", s.repulsionRadius);
    s.substeps = integer(params, "substeps", s.substeps);
    s.iterations = integer(params, "iterations", s.iterations);
    s.startFrame = integer(params, "startFrame", s.startFrame);
    s.seed = static_cast<int64_t>(params.getInt("seed", s.seed));
    // Only the exact string "cached" turns live off; a missing or different value leaves it on. As
    // live is not part of the hash, switching the mode does not drop stored frames.
    s.live = params.getString("cacheMode", "live") != "cached";
    s.water = params.getBool("water", s.water);
    s.waterLevel = number(params, "waterLevel", s.waterLevel);
    s.buoyancy = number(params, "buoyancy", s.buoyancy);
    s.waterDrag = number(params, "waterDrag", s.waterDrag);
    s.currentSpeed = number(params, "currentSpeed", s.currentSpeed);
    s.currentDirection = params.getVec3("currentDirection", s.currentDirection);
    s.dryTime = number(params, "dryTime", s.dryTime);
    s.wetWeight = number(params, "wetWeight", s.wetWeight);
    s.rain = number(params, "rain", s.rain);
    s.rootStiffness = number(params, "rootStiffness", s.rootStiffness);
    s.mass = number(params, "mass", s.mass);
    s.strength = number(params, "strength", s.strength);
    s.volume = number(params, "volume", s.volume);
    s.volumeCellSize = number(params, "volumeCellSize", s.volumeCellSize);
    s.mapsKey = mapsKeyOf(params);
    return s;
}

// The order of the folds matters, and so do the conditions around the groups. A group at its
// neutral values adds nothing, so the hash then equals that of the ungrouped settings alone. Each
// active group first folds in its own tag, which marks where its values begin.
uint64_t SimSettings::hash() const {
    uint64_t h = 0xb4d6cacb7c3be3e4ull;
    for (float v : {stretchStiffness, bend, twist, damping, drag, gravity})
        h = hashCombine(h, v);
    h = combineVec(h, gravityDirection);
    h = hashCombine(h, windSpeed);
    h = combineVec(h, windDirection);
    for (float v :
         {windGust, windFrequency, inertia, collisionOffset, friction, repulsion, repulsionRadius})
        h = hashCombine(h, v);
    h = hashCombine(h, static_cast<uint64_t>(rootStiffnessProfile.linear));
    for (const RampKey& key : rootStiffnessProfile.keys) {
        h = hashCombine(h, key.position);
        h = hashCombine(h, key.value);
    }
    h = hashCombine(h, static_cast<uint64_t>(collideScalp));
    h = combineInt(h, substeps);
    h = combineInt(h, iterations);
    h = combineInt(h, startFrame);
    h = hashCombine(h, static_cast<uint64_t>(seed));
    // NaN compares unequal to 1, so it counts as a set value.
    const bool pointGroup = !(rootStiffness == 1.0f) || !(mass == 1.0f) || !(strength == 1.0f) ||
                            volume > 0.0f || mapsKey != 0;
    if (pointGroup) {
        h = hashCombine(h, uint64_t{0x9E7A});
        for (float v : {rootStiffness, mass, strength, volume})
            h = hashCombine(h, v);
        // The cell size counts only while volume is above 0. With mass 2 and volume 0, changing
        // volumeCellSize leaves the hash alone and keeps the cached frames.
        h = hashCombine(h, volume > 0.0f ? volumeCellSize : 0.0f);
        h = hashCombine(h, mapsKey);
    }
    if (groomedUnderGravity)
        h = hashCombine(h, uint64_t{0x6A7E});
    // Rain alone also brings in the water values, and the tag tells the cases apart: 0x3A7E with
    // water on, 0x3A7F with rain only. With water off and rain at 0, editing waterLevel or dryTime
    // does not change the hash.
    if (water || rain > 0.0f) {
        h = hashCombine(h, uint64_t{water ? 0x3A7Eu : 0x3A7Fu});
        for (float v : {waterLevel, buoyancy, waterDrag, currentSpeed})
            h = hashCombine(h, v);
        h = combineVec(h, currentDirection);
        for (float v : {dryTime, wetWeight, rain})
            h = hashCombine(h, v);
    }
    return h;
}

} // namespace velloran
