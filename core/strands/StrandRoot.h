#pragma once

#include <cstdint>

namespace velloran {

// A location on the scalp: triangle `face` (-1 for none) and the barycentric weights u, v of the
// triangle's second and third corner.
struct StrandRoot {
    int32_t face = -1;
    float u = 0.0f;
    float v = 0.0f;
};

constexpr bool operator==(const StrandRoot& a, const StrandRoot& b) {
    return a.face == b.face && a.u == b.u && a.v == b.v;
}

} // namespace velloran
