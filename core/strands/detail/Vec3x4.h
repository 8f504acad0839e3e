#pragma once

#include "strands/Vec3f.h"

#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velloran::detail {

// Four floats in one 128-bit register (SSE2 on x86-64, plain lanes elsewhere). Every operation
// is the lane-wise IEEE single-precision operation, so with -ffp-contract=off a lane gives the
// same bits as the scalar expression written in the same order.
#if defined(__SSE2__)

struct Float4 {
    __m128 v;
};
struct Mask4 {
    __m128 v;
};

inline Float4 broadcast(float a) { return {_mm_set1_ps(a)}; }
inline Float4 lanes(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
inline Float4 load4(const float* p) { return {_mm_loadu_ps(p)}; }
inline void store4(float* p, Float4 a) { _mm_storeu_ps(p, a.v); }
inline Float4 operator+(Float4 a, Float4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline Float4 operator-(Float4 a, Float4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Float4 operator*(Float4 a, Float4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline Float4 operator/(Float4 a, Float4 b) { return {_mm_div_ps(a.v, b.v)}; }
inline Float4 sqrt4(Float4 a) { return {_mm_sqrt_ps(a.v)}; }
inline Mask4 operator<(Float4 a, Float4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
// Lane k is a when a < b there (min4) or a > b there (max4), else b, NaN lanes included.
inline Float4 min4(Float4 a, Float4 b) { return {_mm_min_ps(a.v, b.v)}; }
inline Float4 max4(Float4 a, Float4 b) { return {_mm_max_ps(a.v, b.v)}; }
inline Mask4 operator>(Float4 a, Float4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline Mask4 operator<=(Float4 a, Float4 b) { return {_mm_cmple_ps(a.v, b.v)}; }
inline Mask4 operator>=(Float4 a, Float4 b) { return {_mm_cmpge_ps(a.v, b.v)}; }
inline Mask4 operator&(Mask4 a, Mask4 b) { return {_mm_and_ps(a.v, b.v)}; }
inline Mask4 operator|(Mask4 a, Mask4 b) { return {_mm_or_ps(a.v, b.v)}; }
inline Mask4 operator~(Mask4 a) { return {_mm_xor_ps(a.v, _mm_castsi128_ps(_mm_set1_epi32(-1)))}; }
// Lane k of the result is a when the mask is set there, else b.
inline Float4 select(Mask4 m, Float4 a, Float4 b) {
    return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))};
}
// Bit k set when lane k of the mask is set.
inline int maskBits(Mask4 m) { return _mm_movemask_ps(m.v); }
// (a0, a2, b0, b2) and (a1, a3, b1, b3).
inline Float4 evenLanes(Float4 a, Float4 b) {
    return {_mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(2, 0, 2, 0))};
}
inline Float4 oddLanes(Float4 a, Float4 b) {
    return {_mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(3, 1, 3, 1))};
}
// Rows r0 .. r3 become columns: r0 holds everyone's lane 0 afterwards, and so on.
inline void transpose4(Float4& r0, Float4& r1, Float4& r2, Float4& r3) {
    _MM_TRANSPOSE4_PS(r0.v, r1.v, r2.v, r3.v);
}

#else

struct Float4 {
    float v[4];
};
struct Mask4 {
    bool v[4];
};

template <class F>
Float4 laneWise(F f) {
    return {{f(0), f(1), f(2), f(3)}};
}
template <class F>
Mask4 maskWise(F f) {
    return {{f(0), f(1), f(2), f(3)}};
}

inline Float4 broadcast(float a) { return {{a, a, a, a}}; }
inline Float4 lanes(float a, float b, float c, float d) { return {{a, b, c, d}}; }
inline Float4 load4(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline void store4(float* p, Float4 a) { std::memcpy(p, a.v, sizeof a.v); }
inline Float4 operator+(Float4 a, Float4 b) {
    return laneWise([&](int k) { return a.v[k] + b.v[k]; });
}
inline Float4 operator-(Float4 a, Float4 b) {
    return laneWise([&](int k) { return a.v[k] - b.v[k]; });
}
inline Float4 operator*(Float4 a, Float4 b) {
    return laneWise([&](int k) { return a.v[k] * b.v[k]; });
}
inline Float4 operator/(Float4 a, Float4 b) {
    return laneWise([&](int k) { return a.v[k] / b.v[k]; });
}
inline Float4 sqrt4(Float4 a) {
    return laneWise([&](int k) { return std::sqrt(a.v[k]); });
}
inline Mask4 operator<(Float4 a, Float4 b) {
    return maskWise([&](int k) { return a.v[k] < b.v[k]; });
}
inline Mask4 operator>(Float4 a, Float4 b) {
    return maskWise([&](int k) { return a.v[k] > b.v[k]; });
}
inline Mask4 operator<=(Float4 a, Float4 b) {
    return maskWise([&](int k) { return a.v[k] <= b.v[k]; });
}
inline Mask4 operator>=(Float4 a, Float4 b) {
    return maskWise([&](int k) { return a.v[k] >= b.v[k]; });
}
inline Float4 min4(Float4 a, Float4 b) {
    return laneWise([&](int k) { return a.v[k] < b.v[k] ? a.v[k] : b.v[k]; });
}
inline Float4 max4(Float4 a, Float4 b) {
    return laneWise([&](int k) { return a.v[k] > b.v[k] ? a.v[k] : b.v[k]; });
}
inline Mask4 operator&(Mask4 a, Mask4 b) {
    return maskWise([&](int k) { return a.v[k] && b.v[k]; });
}
inline Mask4 operator|(Mask4 a, Mask4 b) {
    return maskWise([&](int k) { return a.v[k] || b.v[k]; });
}
inline Mask4 operator~(Mask4 a) {
    return maskWise([&](int k) { return !a.v[k]; });
}
inline Float4 select(Mask4 m, Float4 a, Float4 b) {
    return laneWise([&](int k) { return m.v[k] ? a.v[k] : b.v[k]; });
}
inline int maskBits(Mask4 m) {
    return (m.v[0] ? 1 : 0) | (m.v[1] ? 2 : 0) | (m.v[2] ? 4 : 0) | (m.v[3] ? 8 : 0);
}
inline Float4 evenLanes(Float4 a, Float4 b) { return {{a.v[0], a.v[2], b.v[0], b.v[2]}}; }
inline Float4 oddLanes(Float4 a, Float4 b) { return {{a.v[1], a.v[3], b.v[1], b.v[3]}}; }
inline void transpose4(Float4& r0, Float4& r1, Float4& r2, Float4& r3) {
    Float4* rows[4] = {&r0, &r1, &r2, &r3};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            std::swap(rows[i]->v[j], rows[j]->v[i]);
}

#endif

inline float lane(Float4 a, int k) {
    float out[4];
    store4(out, a);
    return out[k];
}

// Four Vec3f as structure of arrays: lane k of x, y and z is vector k.
struct Vec3x4 {
    Float4 x, y, z;
};

inline Vec3x4 broadcast(const Vec3f& v) { return {broadcast(v.x), broadcast(v.y), broadcast(v.z)}; }
inline Vec3x4 gather(const Vec3f& a, const Vec3f& b, const Vec3f& c, const Vec3f& d) {
    return {lanes(a.x, b.x, c.x, d.x), lanes(a.y, b.y, c.y, d.y), lanes(a.z, b.z, c.z, d.z)};
}
inline Vec3f laneVector(const Vec3x4& v, int k) {
    return {lane(v.x, k), lane(v.y, k), lane(v.z, k)};
}
inline Vec3x4 operator+(const Vec3x4& a, const Vec3x4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3x4 operator-(const Vec3x4& a, const Vec3x4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3x4 operator*(const Vec3x4& a, Float4 s) { return {a.x * s, a.y * s, a.z * s}; }
inline Float4 dot(const Vec3x4& a, const Vec3x4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3x4 cross(const Vec3x4& a, const Vec3x4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3x4 select(Mask4 m, const Vec3x4& a, const Vec3x4& b) {
    return {select(m, a.x, b.x), select(m, a.y, b.y), select(m, a.z, b.z)};
}
// Each lane divided by its length when that is above 0, else the zero vector; `positive`
// receives the lanes whose length was above 0.
inline Vec3x4 normalized(const Vec3x4& a, Mask4& positive) {
    const Float4 len = sqrt4(dot(a, a));
    positive = len > broadcast(0.0f);
    const Float4 zero = broadcast(0.0f);
    return {select(positive, a.x / len, zero), select(positive, a.y / len, zero),
            select(positive, a.z / len, zero)};
}

} // namespace velloran::detail
