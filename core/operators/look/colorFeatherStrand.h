#pragma once

#include "operators/look/openColorChannels.h"
#include "strands/FeatherChannels.h"
#include "strands/FeatherPattern.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ColorField;
class ScalarField;
class StrandSet;
class Texture;
struct StrandLook;

// Where a FeatherColor node's iridescence shows.
enum class IridescenceOn { all, leftVane, rightVane, pattern, notPattern };

// Everything one FeatherColor evaluation colours strands with, resolved before its parallel
// pass and only read during it. The fields are validated against `strands`.
struct FeatherColorPass {
    const StrandSet* strands = nullptr;
    const StrandLook* look = nullptr;
    const FeatherChannels* feathers = nullptr;

    FeatherPattern pattern;
    // A pattern kind other than none, on strands with the vane channels.
    bool patternActive = false;
    int32_t sideMode = 0;
    float strength = 1.0f;
    float melanin = 0.0f;
    float redness = 0.0f;
    const ColorField* dye = nullptr;
    // The texture kind's images: left (or the one for both vanes) and an optional right.
    std::shared_ptr<const Texture> left;
    std::shared_ptr<const Texture> right;

    // downStrength above 0 and an "isDown" channel of one value per strand.
    bool downActive = false;
    float down = 0.0f;
    const std::vector<float>* isDown = nullptr;
    const ColorField* downColor = nullptr;

    bool colorActive = false;
    ColorChannelWriters writers;

    bool iridescenceActive = false;
    const ScalarField* iridescence = nullptr;
    IridescenceOn iridescenceOn = IridescenceOn::all;
    float* iridescenceOut = nullptr;
};

// Writes strand i's per-point colour (pattern and down colour over the incoming colour) and
// iridescence, as far as each is active.
void colorFeatherStrand(const FeatherColorPass& pass, uint64_t strand);

} // namespace velloran
