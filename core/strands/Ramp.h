#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

struct RampKey {
    float position = 0.0f;
    float value = 0.0f;

    friend bool operator==(const RampKey&, const RampKey&) = default;
};

// A one-dimensional curve of keys sorted by position, joined by straight lines (linear) or by
// monotone cubic segments that never overshoot between monotone keys.
struct Ramp {
    std::vector<RampKey> keys;
    bool linear = false;

    Ramp() = default;
    // One key at position 0 holding the value, not linear.
    explicit Ramp(float value);

    // The value at x: 1 without keys, the end values outside the keys (NaN gives the first).
    // Requires sorted keys.
    float evaluate(float x) const;

    // The smooth-mode tangent at key i (0 with fewer than two keys); requires i < key count.
    float slope(std::size_t i) const;

    // Stable sort by position: keys of equal position keep their order.
    void sortKeys();

    // The ramp repeated max(repeats, 1) times over x in [0, 1] after scaling and offsetting x,
    // the end values held outside.
    float evaluateRepeat(float x, int32_t repeats, float scale, float offset) const;
};

// Keys (0, from) and (1, to), smooth (not linear).
Ramp linearRamp(float from, float to);

} // namespace velloran
