#pragma once

#include "strands/Vec3f.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velloran {

// Bit-for-bit equality, so 0 and -0 differ and a NaN equals the same NaN: what decides whether
// a cached binding or split still holds.
inline bool sameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

inline bool sameBits(const Vec3f& a, const Vec3f& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

} // namespace velloran
