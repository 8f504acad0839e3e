#pragma once

#include "strands/Ramp.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class ColorField;
class ScalarField;
class ScalpMesh;
class StrandSet;
class Texture;

// Where a HairColor map reads each root's colour.
struct HairColorMap {
    enum class Kind { none, texture, colorSet, guideLayer };
    Kind kind = Kind::none;
    std::shared_ptr<const Texture> texture;
    std::string colorSet;
    // The guide layer's per-strand values.
    const std::vector<float>* layer = nullptr;
};

// Everything one HairColor evaluation colours strands with, resolved before its parallel pass
// and only read during it. The fields are validated against `strands`.
struct HairColorPass {
    const StrandSet* strands = nullptr;
    const ScalpMesh* scalp = nullptr;
    bool colorMode = false;
    const ScalarField* melanin = nullptr;
    const ScalarField* redness = nullptr;
    const ScalarField* greys = nullptr;
    const ColorField* dye = nullptr;
    const ColorField* color = nullptr;
    HairColorMap map;

    float melaninRandom = 0.0f;
    float valueRandom = 0.0f;
    float hueRandom = 0.0f;
    float saturationRandom = 0.0f;
    uint64_t seed = 0;
    // The clump numbers, one per strand, or null; with them the shared draws mix a clump's
    // draw (weight clumpWeight) with the strand's own (ownWeight).
    const std::vector<float>* clumps = nullptr;
    float clumpWeight = 0.0f;
    float ownWeight = 1.0f;

    bool tipActive = false;
    const ScalarField* tipStrength = nullptr;
    bool tipStrengthPerPoint = false;
    const ColorField* tipColor = nullptr;
    bool tipColorPerPoint = false;
    Ramp tipProfile;
    // tipProfile at j / (m - 1) for the set's uniform point count m; empty when mixed.
    std::vector<float> tipTable;
    float tipOffsetRandom = 0.0f;

    const ScalarField* specular = nullptr;
    float specularRandom = 0.0f;
    const ScalarField* roughness = nullptr;
    float roughnessRandom = 0.0f;
    float tilt = 3.0f;

    // The output's channels; the highlight ones null when not written, the per-point colour
    // null without a tip.
    float* melaninOut = nullptr;
    float* rednessOut = nullptr;
    float* strandR = nullptr;
    float* strandG = nullptr;
    float* strandB = nullptr;
    float* pointR = nullptr;
    float* pointG = nullptr;
    float* pointB = nullptr;
    float* specularOut = nullptr;
    float* roughnessOut = nullptr;
    float* tiltOut = nullptr;
};

// Writes strand i's pigment, colour, highlight and (with a tip) per-point colour: its own
// entries only. Draws come from the strand's id and the seed (and its clump number's floor).
void colorHairStrand(const HairColorPass& pass, uint64_t strand);

} // namespace velloran
