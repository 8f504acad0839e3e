#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velloran::detail {

// Two doubles in one 128-bit register (SSE2 on x86-64, plain lanes elsewhere). Every operation
// is the lane-wise IEEE double operation, so with -ffp-contract=off a lane gives the same bits as
// the scalar expression written in the same order.
#if defined(__SSE2__)

struct Double2 {
    __m128d v;
};
struct Mask2 {
    __m128d v;
};

inline Double2 broadcast2(double a) { return {_mm_set1_pd(a)}; }
inline Double2 load2(const double* p) { return {_mm_loadu_pd(p)}; }
inline void store2(double* p, Double2 a) { _mm_storeu_pd(p, a.v); }
inline void storeLow(double* p, Double2 a) { _mm_store_sd(p, a.v); }
inline void storeHigh(double* p, Double2 a) { _mm_storeh_pd(p, a.v); }
inline Double2 operator+(Double2 a, Double2 b) { return {_mm_add_pd(a.v, b.v)}; }
inline Double2 operator-(Double2 a, Double2 b) { return {_mm_sub_pd(a.v, b.v)}; }
inline Double2 operator*(Double2 a, Double2 b) { return {_mm_mul_pd(a.v, b.v)}; }
inline Double2 operator/(Double2 a, Double2 b) { return {_mm_div_pd(a.v, b.v)}; }
inline Mask2 operator>(Double2 a, Double2 b) { return {_mm_cmpgt_pd(a.v, b.v)}; }
// Lane k of the result is a when the mask is set there, else b.
inline Double2 select(Mask2 m, Double2 a, Double2 b) {
    return {_mm_or_pd(_mm_and_pd(m.v, a.v), _mm_andnot_pd(m.v, b.v))};
}
// (a0, b0) and (a1, b1).
inline Double2 lowLanes(Double2 a, Double2 b) { return {_mm_unpacklo_pd(a.v, b.v)}; }
inline Double2 highLanes(Double2 a, Double2 b) { return {_mm_unpackhi_pd(a.v, b.v)}; }

#else

struct Double2 {
    double v[2];
};
struct Mask2 {
    bool v[2];
};

inline Double2 broadcast2(double a) { return {{a, a}}; }
inline Double2 load2(const double* p) { return {{p[0], p[1]}}; }
inline void store2(double* p, Double2 a) {
    p[0] = a.v[0];
    p[1] = a.v[1];
}
inline void storeLow(double* p, Double2 a) { *p = a.v[0]; }
inline void storeHigh(double* p, Double2 a) { *p = a.v[1]; }
inline Double2 operator+(Double2 a, Double2 b) { return {{a.v[0] + b.v[0], a.v[1] + b.v[1]}}; }
inline Double2 operator-(Double2 a, Double2 b) { return {{a.v[0] - b.v[0], a.v[1] - b.v[1]}}; }
inline Double2 operator*(Double2 a, Double2 b) { return {{a.v[0] * b.v[0], a.v[1] * b.v[1]}}; }
inline Double2 operator/(Double2 a, Double2 b) { return {{a.v[0] / b.v[0], a.v[1] / b.v[1]}}; }
inline Mask2 operator>(Double2 a, Double2 b) { return {{a.v[0] > b.v[0], a.v[1] > b.v[1]}}; }
inline Double2 select(Mask2 m, Double2 a, Double2 b) {
    return {{m.v[0] ? a.v[0] : b.v[0], m.v[1] ? a.v[1] : b.v[1]}};
}
inline Double2 lowLanes(Double2 a, Double2 b) { return {{a.v[0], b.v[0]}}; }
inline Double2 highLanes(Double2 a, Double2 b) { return {{a.v[1], b.v[1]}}; }

#endif

} // namespace velloran::detail
