#pragma once

#include "strands/Ramp.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <string>

namespace velloran {

class ParamSet;

// The Simulate node's parameters as the solver reads them; defaults equal the node's.
struct SimSettings {
    float stretchStiffness = 1.0f;
    float bend = 0.5f;
    float twist = 0.5f;
    float damping = 0.1f;
    float drag = 0.05f;
    float gravity = 980.0f;
    Vec3f gravityDirection{0.0f, -1.0f, 0.0f};
    bool groomedUnderGravity = true;
    float windSpeed = 0.0f;
    Vec3f windDirection{1.0f, 0.0f, 0.0f};
    float windGust = 0.5f;
    float windFrequency = 0.1f;
    Ramp rootStiffnessProfile = defaultRootStiffnessProfile();
    float inertia = 1.0f;
    bool collideScalp = true;
    float collisionOffset = 0.05f;
    float friction = 0.3f;
    float repulsion = 0.0f;
    float repulsionRadius = 0.2f;
    int32_t substeps = 4;
    int32_t iterations = 6;
    int32_t startFrame = 1;
    int64_t seed = 0;
    // False exactly when "cacheMode" is "cached": only explicit runs and bakes fill the cache.
    bool live = true;
    bool water = false;
    float waterLevel = 0.0f;
    float buoyancy = 0.9f;
    float waterDrag = 0.5f;
    float currentSpeed = 0.0f;
    Vec3f currentDirection{1.0f, 0.0f, 0.0f};
    float dryTime = 10.0f;
    float wetWeight = 0.5f;
    float rain = 0.0f;
    float rootStiffness = 1.0f;
    float mass = 1.0f;
    float strength = 1.0f;
    float volume = 0.0f;
    float volumeCellSize = 1.0f;
    // Digest of the map references of the mappable parameters; 0 when none.
    uint64_t mapsKey = 0;

    // Decides when cached frames are thrown away and whether a bake still matches its node;
    // ignores `live` and the groups left at their neutral values.
    uint64_t hash() const;

    // Keys (0, 1) and (0.2, 0), smooth.
    static Ramp defaultRootStiffnessProfile();
};

// The parameters that maps or fields may drive, in the order of SimMaps and of mapsKey.
const std::array<std::string, 8>& simMappableParameters();

// Never fails: missing parameters give the defaults, the getters clamp to the limits.
SimSettings readSimSettings(const ParamSet& params);

} // namespace velloran
