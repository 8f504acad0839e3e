#pragma once

#include <cstdint>

namespace velloran {

class ScalarField;
class StrandSet;
struct Vec3f;

// What making strays reads; all of it read-only during the loop.
struct FlyawaySettings {
    const StrandSet& input;
    const ScalarField& fraction;
    const ScalarField& stray; // scene units at the tip
    float frequency = 0.0f;
    float start = 0.0f;
    float standOut = 0.0f;
    float lengthen = 0.0f;
    uint64_t seed = 0;
};

// Makes strand i of the input a stray when its id's random number falls below its fraction and
// it has 2 or more points: resampled along its polyline stretched by up to `lengthen`, pushed
// from `start` on by smooth noise and along its root direction, its `marks` value set to 1.
// Writes strand i of `points` (the output's array, the input's offsets) and marks[i] only.
void makeFlyaway(const FlyawaySettings& settings, Vec3f* points, float* marks, uint64_t i);

} // namespace velloran
