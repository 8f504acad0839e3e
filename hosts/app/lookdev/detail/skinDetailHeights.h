#pragma once

#include <cstdint>
#include <vector>

namespace velloran::app::detail {

// The value in [0, 1] of the skin detail lattice at integer point (x, y) for the seed and salt,
// in 32-bit wrap-around arithmetic.
float detailLatticeValue(uint32_t x, uint32_t y, uint32_t seed, uint32_t salt);

// The salt of lattice octave o (0 to 3), and of the pores.
uint32_t detailOctaveSalt(uint32_t octave);
constexpr uint32_t kDetailPoreSalt = 1253433809u;

// The tiling size x size height field behind skinDetailNormals: four octaves of smooth lattice
// noise, with pores 0.6 deep. Row-major; empty when size is not positive.
std::vector<float> skinDetailHeights(int size, uint32_t seed);

} // namespace velloran::app::detail
