#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// The per-strand channels a hair colour is read from; each null when absent.
struct ColorChannels {
    const std::vector<float>* colorR = nullptr;
    const std::vector<float>* colorG = nullptr;
    const std::vector<float>* colorB = nullptr;
    const std::vector<float>* melanin = nullptr;
    const std::vector<float>* melaninRedness = nullptr;
};

// Whether the set has all of "colorR", "colorG" and "colorB", as per-point channels when
// perPoint, else as per-strand channels.
bool hasColorChannels(const StrandSet& strands, bool perPoint);

// The three per-strand colour channels when the set has all of them (the melanin pair null);
// otherwise null colours and the per-strand "melanin" and "melaninRedness" channels.
ColorChannels colorChannels(const StrandSet& strands);

// Strand i's hair colour: its colour channels, else hairColor of its melanin (redness 0.2
// without a redness channel) under white dye, else defaultHairColor. i is not checked.
Vec3f strandColor(const ColorChannels& channels, uint64_t i);

} // namespace velloran
