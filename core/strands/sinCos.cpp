/*
 * Computes sines and cosines in groups of four, in SSE2 lanes where available and one by one
 * otherwise. Each angle's magnitude is reduced to a small remainder around an even multiple j of
 * pi/4; both polynomials are evaluated on it, and the bits of j decide which one is the sine and
 * which signs apply. The scalar and SSE2 forms mirror each other step by step, so a change to one
 * belongs in the other too.
 */
#include "strands/sinCos.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velloran {

namespace {

// Cody-Waite reduction by pi / 4 in three parts and minimax polynomials on [-pi/4, pi/4] (the
// classic single-precision sinf and cosf). Past the limit the reduction loses its accuracy.
constexpr float kLimit = 8192.0f;
constexpr float kFourOverPi = 1.27323954473516f;
constexpr float kDp1 = 0.78515625f;
constexpr float kDp2 = 2.4187564849853515625e-4f;
constexpr float kDp3 = 3.77489497744594108e-8f;
constexpr float kS1 = -1.9515295891e-4f;
constexpr float kS2 = 8.3321608736e-3f;
constexpr float kS3 = -1.6666654611e-1f;
constexpr float kC1 = 2.443315711809948e-5f;
constexpr float kC2 = -1.388731625493765e-3f;
constexpr float kC3 = 4.166664568298827e-2f;

// The lane's operations one by one, in the order the four-lane form does them.
void sinCosOne(float x, float& sine, float& cosine) {
    const float ax = std::fabs(x);
    // Negated so that NaN also goes to the standard library, and done before the cast, which is
    // undefined for values an int32_t cannot hold.
    if (!(ax <= kLimit)) {
        sine = std::sin(x);
        cosine = std::cos(x);
        return;
    }
    // Rounds to an even j so that r stays within about pi/4 of zero. For x = 2 the product 2.546
    // truncates to 2, plus 1 is 3, masked 2, and r = 2 - pi/2 = 0.429; the swap then makes cos(r)
    // = 0.909 the sine.
    const int32_t j = (static_cast<int32_t>(ax * kFourOverPi) + 1) & ~int32_t{1};
    const float y = static_cast<float>(j);
    // The order matters: kDp1 is 201/256, so its product with j is exact in a float, and the
    // smaller parts then restore the digits it lacks.
    const float r = ((ax - y * kDp1) - y * kDp2) - y * kDp3;
    const float z = r * r;
    const float ps = ((kS1 * z + kS2) * z + kS3) * z * r + r;
    const float pc = ((kC1 * z + kC2) * z + kC3) * z * z - 0.5f * z + 1.0f;
    const bool swap = (j & 2) != 0;
    float s = swap ? pc : ps;
    float c = swap ? ps : pc;
    // Sine is odd, so a negative x flips it once more; cosine is even and depends on j alone,
    // negative for j = 2 and 4 modulo 8.
    if (((j & 4) != 0) != std::signbit(x))
        s = -s;
    if (((j + 2) & 4) != 0)
        c = -c;
    sine = s;
    cosine = c;
}

#if defined(__SSE2__)

void sinCosFour(const float* angles, float* sines, float* cosines) {
    const __m128 x = _mm_loadu_ps(angles);
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 ax = _mm_andnot_ps(signBit, x);
    const __m128 inRange = _mm_cmple_ps(ax, _mm_set1_ps(kLimit));
    __m128i j = _mm_cvttps_epi32(_mm_mul_ps(ax, _mm_set1_ps(kFourOverPi)));
    j = _mm_and_si128(_mm_add_epi32(j, _mm_set1_epi32(1)), _mm_set1_epi32(~1));
    const __m128 y = _mm_cvtepi32_ps(j);
    const __m128 r = _mm_sub_ps(_mm_sub_ps(_mm_sub_ps(ax, _mm_mul_ps(y, _mm_set1_ps(kDp1))),
                                           _mm_mul_ps(y, _mm_set1_ps(kDp2))),
                                _mm_mul_ps(y, _mm_set1_ps(kDp3)));
    const __m128 z = _mm_mul_ps(r, r);
    __m128 ps = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(kS1), z), _mm_set1_ps(kS2));
    ps = _mm_add_ps(_mm_mul_ps(ps, z), _mm_set1_ps(kS3));
    ps = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(ps, z), r), r);
    __m128 pc = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(kC1), z), _mm_set1_ps(kC2));
    pc = _mm_add_ps(_mm_mul_ps(pc, z), _mm_set1_ps(kC3));
    pc = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(pc, z), z), _mm_mul_ps(_mm_set1_ps(0.5f), z));
    pc = _mm_add_ps(pc, _mm_set1_ps(1.0f));
    const __m128i two = _mm_set1_epi32(2);
    const __m128 swap = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(j, two), two));
    __m128 s = _mm_or_ps(_mm_and_ps(swap, pc), _mm_andnot_ps(swap, ps));
    __m128 c = _mm_or_ps(_mm_and_ps(swap, ps), _mm_andnot_ps(swap, pc));
    const __m128i four = _mm_set1_epi32(4);
    // The masked bit has the value 4, bit 2, so shifting by 29 lands it on bit 31, the float's
    // sign.
    const __m128 sineSign = _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(j, four), 29));
    s = _mm_xor_ps(s, _mm_xor_ps(sineSign, _mm_and_ps(x, signBit)));
    c = _mm_xor_ps(
        c, _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(_mm_add_epi32(j, two), four), 29)));
    _mm_storeu_ps(sines, s);
    _mm_storeu_ps(cosines, c);
    const int usable = _mm_movemask_ps(inRange);
    // Lanes beyond the limit or NaN hold meaningless results at this point and are overwritten one
    // by one.
    if (usable != 0xF)
        for (int k = 0; k < 4; ++k)
            if ((usable & (1 << k)) == 0)
                sinCosOne(angles[k], sines[k], cosines[k]);
}

#else

void sinCosFour(const float* angles, float* sines, float* cosines) {
    for (int k = 0; k < 4; ++k)
        sinCosOne(angles[k], sines[k], cosines[k]);
}

#endif

} // namespace

void sinCos(const float* angles, std::size_t n, float* sines, float* cosines) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        sinCosFour(angles + i, sines + i, cosines + i);
    if (i == n)
        return;
    // The last few padded to four, so that they too take the four-lane path.
    float a[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float s[4];
    float c[4];
    std::copy(angles + i, angles + n, a);
    sinCosFour(a, s, c);
    // Only the n - i real results are copied back, so nothing is written past the end of the
    // outputs.
    std::copy(s, s + (n - i), sines + i);
    std::copy(c, c + (n - i), cosines + i);
}

} // namespace velloran
