#pragma once

#include <cstdint>
#include <string>

namespace velloran {

struct BrushParams;

// What a shaping brush does with each dab; every dab switches on it.
enum class BrushMode : int32_t {
    comb = 0,
    smooth = 1,
    lift = 2,
    length = 3,
    shape = 4,
    paint = 5,
    twist = 6,
    curl = 7,
    straighten = 8,
    attract = 9,
    erase = 10,
    cut = 11,
    slide = 12,
    direction = 13,
    noise = 14,
};

// The mode of a name or its aliases ("attribute" and "clump" paint, "move" slides), compared
// whole and case-sensitively. Throws std::invalid_argument "unknown brush mode '<name>'".
BrushMode parseBrushMode(const std::string& name);

// The mode's own name; "comb" for any value outside the enumeration.
const char* brushModeName(BrushMode mode);

// Puts back the mode a stroke began with and ends a shape brush's tube smoothing.
void restoreBrushMode(BrushParams& brush, BrushMode saved);

} // namespace velloran
