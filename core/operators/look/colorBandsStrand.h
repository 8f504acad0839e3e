#pragma once

#include "operators/look/openColorChannels.h"
#include "strands/Ramp.h"

#include <cstdint>

namespace velloran {

class ColorField;
class ScalarField;
class StrandSet;
struct StrandLook;

// Everything one Bands evaluation colours strands with, resolved before its parallel pass and
// only read during it. The fields are validated against `strands`.
struct BandsPass {
    const StrandSet* strands = nullptr;
    const StrandLook* look = nullptr;
    ColorChannelWriters writers;

    bool active = false;
    const ScalarField* strength = nullptr;
    bool strengthPerPoint = false;
    float melanin = 0.0f;
    float redness = 0.0f;
    const ColorField* dye = nullptr;
    Ramp profile;
    int32_t count = 1;
    float randomness = 0.0f;
    float offsetRandom = 0.0f;
    float widthRandom = 0.0f;
    uint64_t seed = 0;

    // Fewer than all strands are guard hairs; the rest take the undercoat colour.
    bool partial = false;
    float guards = 1.0f;
    // Guard hairs are those at least guardLength long, else those whose draw is below guards.
    bool byLength = false;
    float guardLength = 0.0f;
    const ColorField* undercoatDye = nullptr;
};

// Writes strand i's colours: undercoat or guard hair, then the bands along a guard hair by
// point index. Draws come from the strand's id and the seed.
void colorBandsStrand(const BandsPass& pass, uint64_t strand);

} // namespace velloran
