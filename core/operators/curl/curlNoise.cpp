/*
 * Supplies the smooth noise that shifts curl spacing, its slope, and the triangle wave. Noise and
 * slope split x into the same cells and hash the same lattice values, so a change to one octave's
 * cell, salt or weight must be made in both.
 */
#include "operators/curl/curlNoise.h"

#include <cmath>

namespace velloran {

namespace {

// One octave's cell of x and the place within it. The cell is clamped to +-2^62 in double
// (NaN to 0) before it becomes an integer; the lattice hashes its low 32 bits.
struct Cell {
    int64_t index = 0;
    float t = 0.0f;
};

Cell cellOf(float x, double size) {
    const double scaled = static_cast<double>(x) / size;
    constexpr double limit = 0x1p62;
    if (std::isnan(scaled))
        return {0, static_cast<float>(scaled)};
    const double floored = std::floor(scaled);
    // The 2^62 limit leaves room for the cell index plus one, which the octaves read.
    if (!(std::fabs(floored) < limit))
        return {floored > 0.0 ? static_cast<int64_t>(limit) : -static_cast<int64_t>(limit), 0.0f};
    return {static_cast<int64_t>(floored), static_cast<float>(scaled - floored)};
}

float lattice(int64_t cell, uint32_t seed, uint32_t salt) {
    const auto c = static_cast<uint32_t>(static_cast<uint64_t>(cell));
    // The top 24 bits fit a float exactly and map to -1 up to just below 1: 0 gives -1 and
    // 0x800000 gives 0.
    return static_cast<float>(lowbias32(lowbias32(c) ^ seed ^ salt) >> 8) * 0x1p-23f - 1.0f;
}

constexpr uint32_t saltA = 0x9E3779B9u;
constexpr uint32_t saltB = 0x85EBCA6Bu;
constexpr double cellA = 2.0;
constexpr double cellB = 1.25;

float quintic(float t) { return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f); }

float octave(uint32_t seed, uint32_t salt, const Cell& cell) {
    const float v0 = lattice(cell.index, seed, salt);
    const float v1 = lattice(cell.index + 1, seed, salt);
    // Subtracting the value at cell 0 is what makes the octave 0 at x = 0.
    return v0 + quintic(cell.t) * (v1 - v0) - lattice(0, seed, salt);
}

float octaveSlope(uint32_t seed, uint32_t salt, const Cell& cell) {
    const float bump = cell.t * (1.0f - cell.t);
    return (lattice(cell.index + 1, seed, salt) - lattice(cell.index, seed, salt)) * bump * bump;
}

} // namespace

float curlSpacingNoise(uint32_t seed, float x) {
    return 0.32f * octave(seed, saltA, cellOf(x, cellA)) +
           0.13333334f * octave(seed, saltB, cellOf(x, cellB));
}

float curlSpacingSlope(uint32_t seed, float x) {
    // The quintic's derivative is 30 t^2 (1 - t)^2. Its 30 is folded in here with the weight and
    // cell size: 0.32 * 30 / 2 = 4.8 and 0.1333 * 30 / 1.25 = 3.2.
    return 4.8f * octaveSlope(seed, saltA, cellOf(x, cellA)) +
           3.2f * octaveSlope(seed, saltB, cellOf(x, cellB));
}

float curlTriangleWave(float theta) {
    // Converts radians to turns, a quarter turn ahead: theta 0 gives x = 0.25 and a wave of 0, pi
    // / 2 gives 0.5 and a wave of 1.
    const float x = theta * 0.15915494f + 0.25f;
    return 1.0f - std::fabs(x - std::floor(x) - 0.5f) * 4.0f;
}

} // namespace velloran
