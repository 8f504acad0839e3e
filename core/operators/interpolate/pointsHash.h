#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <span>
#include <vector>

namespace velloran {

// The hash of every block of 4096 points (the last shorter), from the points' bit patterns,
// computed in parallel; so 0 and -0 differ.
void hashPointBlocks(std::span<const Vec3f> points, std::vector<uint64_t>& blockHashes);

// The seed and point count, then every block hash in block order: the same on any number of
// threads.
uint64_t pointsHash(uint64_t seed, std::span<const Vec3f> points);

} // namespace velloran
