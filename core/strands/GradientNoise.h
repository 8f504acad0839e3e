#pragma once

#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

// Seeded gradient noise: pure functions of the position and the seed, the same on every
// thread and in every run. Every noise is 0 at integer positions. Non-finite or huge positions
// give a defined value.

// The seeds of a fractal sum: octave 0 uses `first`, octave i >= 1 uses `base` + i.
struct FractalSeeds {
    uint64_t first = 0;
    uint64_t base = 0;
};

// The hash of lattice corner (ix, iy, iz) (and iw in 4D) under the seed.
uint64_t latticeHash(int64_t ix, int64_t iy, int64_t iz, uint64_t seed);
uint64_t latticeHash(int64_t ix, int64_t iy, int64_t iz, int64_t iw, uint64_t seed);

// The hashes of the eight corners of cell (ix, iy, iz); corner c has offsets (c bit 0, c bit 1,
// c bit 2) on (x, y, z). Shares the multiplications between corners.
void latticeCornerHashes(int64_t ix, int64_t iy, int64_t iz, uint64_t seed, uint64_t out[8]);

// Up to three decorrelated channels (channelCount 1 to 3) of lattice noise; the others are 0.
Vec3f latticeNoise(const Vec3f& position, uint64_t seed, int channelCount);
// The same in four dimensions (w usually time).
Vec3f latticeNoise4(const Vec3f& position, float w, uint64_t seed, int channelCount);

// Channel 0 of latticeNoise.
float gradientNoise(const Vec3f& position, uint64_t seed);

// Normalised fBm: octave i at position 2^i with seed hashCombine(seed, i) and amplitude 0.5^i,
// divided by the sum of the amplitudes. Octaves below 1 count as 1.
float fbmNoise(const Vec3f& position, uint64_t seed, int32_t octaves);
float fbmNoise(const Vec3f& position, float w, uint64_t seed, int32_t octaves);

// fbmNoise of three channels. With weights (max(octaves, 1) floats) octave i is scaled by
// weights[i] and skipped when that is 0; the divisor stays the sum of all amplitudes.
Vec3f vectorFbmNoise(const Vec3f& position, uint64_t seed, int32_t octaves,
                     const float* weights = nullptr);
Vec3f vectorFbmNoise(const Vec3f& position, float w, uint64_t seed, int32_t octaves);

// Unnormalised fractal sums of 1 to 8 octaves (the float count clamped and truncated; NaN
// gives 0) with free lacunarity and gain; turbulence sums absolute values.
float fractalNoise(const Vec3f& position, float octaves, float lacunarity, float gain,
                   bool turbulence, const FractalSeeds& seeds);
float fractalNoiseAt(const Vec3f& position, float w, float octaves, float lacunarity, float gain,
                     const FractalSeeds& seeds);
Vec3f fractalVectorNoise(const Vec3f& position, float octaves, float lacunarity, float gain,
                         bool turbulence, const FractalSeeds& seeds);
Vec3f fractalVectorNoiseAt(const Vec3f& position, float w, float octaves, float lacunarity,
                           float gain, const FractalSeeds& seeds);

// Noise that repeats exactly with the whole-number period of each axis (periods below 2
// mean 1).
float periodicNoise(const Vec3f& position, const Vec3f& period, uint64_t seed);

// The hash of three floats holding whole numbers (truncated to int64) under the seed.
uint64_t hashPoint(float x, float y, float z, uint64_t seed);

// Band-limiting weights of `octaves` octaves for s noise cycles per sample step: 1 up to half a
// cycle per step, 0 from one cycle. s <= 0 gives all ones; nothing is written for octaves <= 0.
void octaveWeights(float cyclesPerSample, int32_t octaves, float* out);

} // namespace velloran
