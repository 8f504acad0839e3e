#pragma once

#include "mesh/detail/PackedBvh.h"
#include "mesh/detail/rayWalk.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velloran::detail {

// The bits of wideEntries in one pass over all eight slots, written in the compiler's generic
// vectors, so that a function compiled for AVX runs each step in one 256-bit register instead
// of two 128-bit ones. Each lane takes wideEntries' steps in its order, and a < b ? a : b is
// minps' answer, NaN included, so the bits are the same.
struct EightLaneEntries {
    using Lanes = float __attribute__((vector_size(32)));
    using Mask = int __attribute__((vector_size(32)));
    static_assert(wideSlots == 8);

    Lanes inverse[3], originInverse[3], lowMargin, highMargin, reach;

    [[gnu::always_inline]] EightLaneEntries(const SlabRay& ray, float reach_) {
        const auto fill = [](Lanes & to, Float4 f) __attribute__((always_inline)) {
            float lane[4];
            store4(lane, f);
            to = Lanes{} + lane[0];
        };
        for (int a = 0; a < 3; ++a) {
            fill(inverse[a], ray.inverse[a]);
            fill(originInverse[a], ray.originInverse[a]);
        }
        fill(lowMargin, ray.lowMargin);
        fill(highMargin, ray.highMargin);
        reach = Lanes{} + reach_;
    }

    [[gnu::always_inline]] int operator()(const WideNode& node) const {
        Lanes tNear = Lanes{};
        Lanes tFar = reach;
        for (int a = 0; a < 3; ++a) {
            Lanes lo, hi;
            std::memcpy(&lo, node.lo[a], sizeof lo);
            std::memcpy(&hi, node.hi[a], sizeof hi);
            const Lanes lower = (lo + lowMargin) * inverse[a] - originInverse[a];
            const Lanes upper = (hi + highMargin) * inverse[a] - originInverse[a];
            const Lanes nearer = lower < upper ? lower : upper;
            const Lanes farther = upper > lower ? upper : lower;
            tNear = nearer > tNear ? nearer : tNear;
            tFar = farther < tFar ? farther : tFar;
        }
        const Mask entered = ~(tNear > tFar);
#if defined(__SSE2__)
        __m128 halves[2];
        std::memcpy(halves, &entered, sizeof halves);
        return _mm_movemask_ps(halves[0]) | _mm_movemask_ps(halves[1]) << 4;
#else
        int bits = 0;
        for (int k = 0; k < wideSlots; ++k)
            bits |= (entered[k] & 1) << k;
        return bits;
#endif
    }
};

} // namespace velloran::detail
