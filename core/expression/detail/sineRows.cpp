#include "expression/detail/sineRows.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace velloran::detail {

namespace {

using Float4 = float __attribute__((vector_size(16)));
using Bits4 = std::int32_t __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));
using Long4 = std::int64_t __attribute__((vector_size(32)));

// fdlibm's reduction by pi/2 in two parts: k * pio2Head (33 bits) is exact for |k| < 2^20, and
// so is x - k * pio2Head for a float x below the limit.
constexpr double reductionLimit = 524288.0;
constexpr double twoOverPi = 6.36619772367581382433e-01;
constexpr double pio2Head = 1.57079632673412561417e+00;
constexpr double pio2Tail = 6.07710050650619224932e-11;
// Added and taken away again, it rounds a product below 2^51 to an integer, which its low bits
// then hold.
constexpr double roundingShift = 6755399441055744.0;

// fdlibm's kernels on [-pi/4, pi/4], each within 2^-58 of the function.
constexpr double s1 = -1.66666666666666324348e-01;
constexpr double s2 = 8.33333333332248946124e-03;
constexpr double s3 = -1.98412698298579493134e-04;
constexpr double s4 = 2.75573137070700676789e-06;
constexpr double s5 = -2.50507602534068634195e-08;
constexpr double s6 = 1.58969099521155010221e-10;
constexpr double c1 = 4.16666666666666019037e-02;
constexpr double c2 = -1.38888888888741095749e-03;
constexpr double c3 = 2.48015872894767294178e-05;
constexpr double c4 = -2.75573143513906633035e-07;
constexpr double c5 = 2.08757232129817482790e-09;
constexpr double c6 = -1.13596475577881948265e-11;

// Bounds on how far the four-lane value lies from the exact sine: relative for the kernels and
// the roundings (a few units of 2^-53 each), per unit of k for the reduction's tail (about
// 2^-86). They hold the library's own error (a unit in the last place) 128 times over, so an
// interval this wide around the value holds both the exact sine and the library's.
constexpr double relativeBound = 0x1p-45;
constexpr double perQuadrantBound = 0x1p-78;

constexpr std::int64_t magnitudeBits = 0x7fffffffffffffff;

// The rounded sine (quarterTurns 1: cosine) of four floats; settled lanes are all ones where
// that float is the library's.
[[gnu::always_inline]] inline Float4 sineFour(Float4 in, std::int64_t quarterTurns,
                                              Bits4& settled) {
    const Float4 absIn = reinterpret_cast<Float4>(reinterpret_cast<Bits4>(in) & 0x7fffffff);
    const Bits4 inRange = absIn <= static_cast<float>(reductionLimit);
    const Double4 x = __builtin_convertvector(in, Double4);
    const Double4 shifted = x * twoOverPi + roundingShift;
    const Double4 k = shifted - roundingShift;
    const Double4 r = (x - k * pio2Head) - k * pio2Tail;
    const Double4 z = r * r;
    // r * (1 + z * s(z)) keeps the sign of a zero r, as the library does.
    const Double4 sine = r * (1.0 + z * (s1 + z * (s2 + z * (s3 + z * (s4 + z * (s5 + z * s6))))));
    const Double4 cosine =
        (1.0 - 0.5 * z) + (z * z) * (c1 + z * (c2 + z * (c3 + z * (c4 + z * (c5 + z * c6)))));
    // sin(x) is sin r, cos r, -sin r, -cos r by the quadrant k mod 4.
    const Long4 quadrant = reinterpret_cast<Long4>(shifted) + quarterTurns;
    const Long4 odd = -(quadrant & 1);
    const Long4 picked =
        (reinterpret_cast<Long4>(cosine) & odd) | (reinterpret_cast<Long4>(sine) & ~odd);
    const Double4 y = reinterpret_cast<Double4>(picked ^ ((quadrant & 2) << 62));
    const Double4 absY = reinterpret_cast<Double4>(reinterpret_cast<Long4>(y) & magnitudeBits);
    const Double4 absK = reinterpret_cast<Double4>(reinterpret_cast<Long4>(k) & magnitudeBits);
    const Double4 bound = absY * relativeBound + absK * perQuadrantBound;
    const Float4 low = __builtin_convertvector(y - bound, Float4);
    const Float4 high = __builtin_convertvector(y + bound, Float4);
    settled = (reinterpret_cast<Bits4>(low) == reinterpret_cast<Bits4>(high)) & inRange;
    return low;
}

bool allSettled(Bits4 settled) {
    std::uint64_t halves[2];
    std::memcpy(halves, &settled, sizeof halves);
    return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

float librarySine(float x, std::int64_t quarterTurns) {
    const double d = static_cast<double>(x);
    return static_cast<float>(quarterTurns == 0 ? std::sin(d) : std::cos(d));
}

[[gnu::always_inline]] inline void rowsOf(float* values, int n, std::int64_t quarterTurns) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Float4 in;
        std::memcpy(&in, values + i, sizeof in);
        Bits4 settled;
        const Float4 out = sineFour(in, quarterTurns, settled);
        std::memcpy(values + i, &out, sizeof out);
        if (allSettled(settled))
            continue;
        for (int j = 0; j < 4; ++j)
            if (settled[j] == 0)
                values[i + j] = librarySine(in[j], quarterTurns);
    }
    if (i == n)
        return;
    // The last lanes go through the same step, padded with zeros.
    Float4 in = {};
    std::memcpy(&in, values + i, sizeof(float) * static_cast<std::size_t>(n - i));
    Bits4 settled;
    const Float4 out = sineFour(in, quarterTurns, settled);
    for (int j = 0; i + j < n; ++j)
        values[i + j] = settled[j] != 0 ? out[j] : librarySine(in[j], quarterTurns);
}

void rowsInSse(float* values, int n, std::int64_t quarterTurns) { rowsOf(values, n, quarterTurns); }

#if defined(__x86_64__)
// The same steps in 256-bit registers, four doubles to an instruction instead of two; the same
// values, as no step is fused or reordered.
[[gnu::target("avx2")]] void rowsInAvx(float* values, int n, std::int64_t quarterTurns) {
    rowsOf(values, n, quarterTurns);
}

const bool hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

void rows(float* values, int n, std::int64_t quarterTurns) {
#if defined(__x86_64__)
    if (hasAvx2) {
        rowsInAvx(values, n, quarterTurns);
        return;
    }
#endif
    rowsInSse(values, n, quarterTurns);
}

} // namespace

void sineRows(float* values, int n) { rows(values, n, 0); }

void cosineRows(float* values, int n) { rows(values, n, 1); }

} // namespace velloran::detail
