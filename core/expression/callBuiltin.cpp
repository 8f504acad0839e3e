/*
 * Evaluates a built-in function, chosen by number, on an array of float arguments. callBuiltin
 * sends ids 0 to 24 to the hot path and handles the rest in a switch, with helpers for the longer
 * ones; an unknown id gives 0. Random choices are hashes of their arguments or use the strand's
 * own random value, so the same input gives the same result. Many cases settle equal bounds, zero
 * divisors or NaN before computing.
 */
#include "expression/callBuiltin.h"

#include "expression/ExpressionInputs.h"
#include "expression/detail/hotBuiltins.h"
#include "strands/GradientNoise.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

using detail::clampBetween;
using detail::linearstepOf;
using detail::smoothstepOf;

constexpr float degreesPerRadian = 57.2957764f; // one ulp below the float nearest 180/pi
constexpr float radiansPerDegree = 0.0174532924f;

double asDouble(float x) { return static_cast<double>(x); }
float toFloat(double x) { return static_cast<float>(x); }

// Rises from a to b, or falls when a is above b, with d the distance from the full end. From 0 to
// 1, x = 0.5 gives d = 0.5 and 2^-2 = 0.25. At edge a itself the value is 2^-8, not quite 0. Equal
// edges make a plain step.
float gaussstepOf(float x, float a, float b) {
    float d = 0.0f;
    if (a == b)
        return a > x ? 0.0f : 1.0f;
    if (a < b) {
        if (x < a)
            return 0.0f;
        if (x >= b)
            return 1.0f;
        d = 1.0f - (x - a) / (b - a);
    } else {
        if (x <= b)
            return 1.0f;
        if (x > a)
            return 0.0f;
        d = (x - b) / (a - b);
    }
    return toFloat(std::pow(2.0, asDouble(-8.0f * d * d)));
}

// Raises x to log(b) / log(0.5), so x = 0.5 gives b: with b = 0.25 the exponent is 2 and the
// result 0.25. The negated tests also send NaN to 0.
float biasOf(float x, float b) {
    if (!(x > 0.0f) || !(b > 0.0f))
        return 0.0f;
    if (b >= 1.0f)
        return 1.0f;
    const float exponent = toFloat(std::log(asDouble(b))) / toFloat(std::log(0.5));
    return toFloat(std::pow(asDouble(x), asDouble(exponent)));
}

// Two mirrored bias curves that meet at 0.5. With g = 0.75 and x = 0.25, b is 0.25, the bias of
// 0.5 is 0.25, and the result 0.125.
float gainOf(float x, float g) {
    const float b = 1.0f - g;
    if (x < 0.5f)
        return 0.5f * biasOf(2.0f * x, b);
    return 1.0f - 0.5f * biasOf(2.0f - 2.0f * x, b);
}

// Like gainOf but with the bias arguments swapped, so x sets the exponent. For x from 0 to 1, c =
// 0.5 returns x, up to rounding.
float contrastOf(float x, float c) {
    const float b = 1.0f - c;
    if (x < 0.5f)
        return 0.5f * biasOf(b, 2.0f * x);
    return 1.0f - 0.5f * biasOf(b, 2.0f - 2.0f * x);
}

// Splits 0 to 1 evenly among the values after a[0]: with four of them, t = 0.5 gives i = 2, the
// third. The clamp makes t = 1 pick the last, and NaN leaves before the cast to int.
float chooseOf(const float* a, int count) {
    const float t = a[0];
    if (std::isnan(t))
        return 0.0f;
    const int m = count - 1;
    const float i = clampBetween(static_cast<float>(m) * t, 0.0f, static_cast<float>(m - 1));
    return a[1 + static_cast<int>(i)];
}

// The arguments after t are pairs of value and weight. Weights 1 and 3 with t = 0.5 give a target
// of 2, which the running sum passes at the second value. Negative weights count as 0, and with no
// positive weight the first value is returned.
float wchooseOf(const float* a, int count) {
    const float t = a[0];
    if (std::isnan(t))
        return 0.0f;
    const int pairs = (count - 1) / 2;
    float total = 0.0f;
    for (int k = 0; k < pairs; ++k)
        total += std::max(0.0f, a[2 + 2 * k]);
    if (!(total > 0.0f))
        return a[1];
    const float target = t * total;
    float running = 0.0f;
    float lastPositive = a[1];
    for (int k = 0; k < pairs; ++k) {
        const float w = std::max(0.0f, a[2 + 2 * k]);
        // Without this skip, t = 0 would pick a leading value of weight 0.
        if (w == 0.0f)
            continue;
        running += w;
        lastPositive = a[1 + 2 * k];
        if (running >= target)
            return lastPositive;
    }
    return lastPositive;
}

// Needs at least four values. The first and last only shape the curve, which runs from the second
// value to the last but one: with five values, s = 0.5 lands on the third.
float catmullRomSpline(const float* a, int count) {
    const float* y = a + 1; // y[0] is y1
    const int n = count - 1;
    const float s = clampBetween(a[0], 0.0f, 1.0f);
    if (std::isnan(s))
        return s;
    if (s == 0.0f)
        return y[1];
    if (s == 1.0f)
        return y[n - 2];
    const float e = s * static_cast<float>(n - 3);
    // Keeps i + 3 within the values should the product round up to n - 3.
    const int i = std::min(static_cast<int>(e), n - 4);
    const float f = e - static_cast<float>(i);
    const float p0 = y[i], p1 = y[i + 1], p2 = y[i + 2], p3 = y[i + 3];
    const float f2 = f * f;
    const float f3 = f2 * f;
    return 0.5f * ((-f3 + 2.0f * f2 - f) * p0 + (3.0f * f3 - 5.0f * f2 + 2.0f) * p1 +
                   (-3.0f * f3 + 4.0f * f2 + f) * p2 + (f3 - f2) * p3);
}

// A zero made +0, so that -0 and 0 hash alike.
float positiveZero(float x) { return x == 0.0f ? 0.0f : x; }

float hashOf(const float* a, int count) {
    std::uint64_t h = hashMix(19028);
    for (int k = 0; k < count; ++k)
        h = hashCombine(h, bits(positiveZero(a[k])));
    return unitFloat(h);
}

// Picks a whole number from a[1] to a[2], both included, by hashing a[0]. Weights from a[3] on
// belong to the first numbers, and numbers without one weigh 1. For 1 to 4 with one weight of 2
// the total is 5; u = 0.6 leaves 3, minus 2 is 1, giving 3.
float pickOf(const float* a, int count) {
    const std::int64_t lo = truncateClamped(a[1]);
    const std::int64_t hi = truncateClamped(a[2]);
    const std::int64_t n = hi - lo + 1;
    if (n <= 0)
        return static_cast<float>(lo);
    const float u = unitFloat(hashCombine(hashMix(37316), bits(positiveZero(a[0]))));
    const std::int64_t k = count - 3;
    if (k == 0) {
        const auto chosen = static_cast<std::int64_t>(static_cast<float>(n) * u);
        // The min covers a product that rounds up to n, which would fall past the end.
        return static_cast<float>(lo + std::min(hi - lo, chosen));
    }
    const std::int64_t weighted = std::min(k, n);
    const std::int64_t unweighted = n > k ? n - k : 0;
    float total = static_cast<float>(unweighted);
    for (std::int64_t i = 0; i < weighted; ++i)
        total += std::max(0.0f, a[3 + i]);
    if (!(total > 0.0f))
        return static_cast<float>(lo);
    float rest = total * u;
    for (std::int64_t i = 0; i < weighted; ++i) {
        const float w = std::max(0.0f, a[3 + i]);
        if (w > rest)
            return static_cast<float>(lo + i);
        rest -= w;
    }
    if (unweighted == 0)
        return static_cast<float>(hi);
    const auto step = static_cast<std::int64_t>(rest);
    return static_cast<float>(lo + k + std::min(n - k - 1, step));
}

float cycleOf(const float* a) {
    const std::int64_t index = truncateClamped(a[0]);
    const std::int64_t lo = truncateClamped(a[1]);
    const std::int64_t hi = truncateClamped(a[2]);
    const std::int64_t n = hi - lo + 1;
    if (n <= 0)
        return static_cast<float>(lo);
    // The remainder takes the sign of index, hence the added n: from 1 to 3, index -1 gives -1,
    // then 2, and the result 3.
    return static_cast<float>(lo + ((index % n) + n) % n);
}

// Without a third argument the strand's own random value is used, so repeated calls on one strand
// agree.
float rangedRand(const float* a, int count, float strandRand) {
    const float u = count == 3 ? detail::seededRand(a[2], strandRand) : strandRand;
    return (a[1] - a[0]) * u + a[0];
}

} // namespace

// Gives 1 within range of source and fades to 0 over falloff on either side. With source 0, range
// 1, falloff 2 and x = 2, the edges are 1 and 3; the Gaussian mode gives 0.25. Modes other than 0
// and 1 are Gaussian.
float remapWeight(float x, float source, float range, float falloff, float interp) {
    range = std::fabs(range);
    falloff = std::fabs(falloff);
    const std::int64_t mode = truncateClamped(interp);
    if (falloff == 0.0f)
        return std::fabs(x - source) < range ? 1.0f : 0.0f;
    float inner = 0.0f;
    float outer = 0.0f;
    if (x > source) {
        inner = source + range;
        outer = inner + falloff;
    } else {
        inner = source - range;
        outer = inner - falloff;
    }
    if (mode == 0)
        return linearstepOf(outer, inner, x);
    if (mode == 1)
        return smoothstepOf(outer, inner, x);
    return gaussstepOf(x, outer, inner);
}

// The limits keep the cast defined and leave ample room for sums and differences of two results.
std::int64_t truncateClamped(float x) {
    if (std::isnan(x))
        return 0;
    return static_cast<std::int64_t>(std::clamp(x, -1e9f, 1e9f));
}

// The count matters only to functions with a variable number of arguments; for the others, a must
// hold as many floats as the case reads.
float callBuiltin(std::int32_t id, const float* a, int count, const ExpressionInputs& inputs) {
    const float strandRand = inputs.variables[8];
    if (id >= 0 && id <= 24)
        return detail::callHotBuiltin(static_cast<std::uint8_t>(id), a, strandRand);
    switch (id) {
    case 25:
        return std::round(a[0]);
    case 26:
        return std::trunc(a[0]);
    case 27:
        return a[0] * radiansPerDegree;
    case 28:
        return a[0] * degreesPerRadian;
    case 29:
        if (a[1] > 0.0f && a[0] > 0.0f)
            return toFloat(std::pow(asDouble(a[0]), asDouble(1.0f / a[1])));
        return 0.0f;
    case 30:
        return biasOf(a[0], a[1]);
    case 31:
        return gainOf(a[0], a[1]);
    case 32:
        return (a[1] - a[0]) * a[2] + a[0];
    case 33:
        return linearstepOf(a[0], a[1], a[2]);
    case 34:
        // An empty source range returns the start of the target range instead of dividing by zero.
        if (a[2] == a[1])
            return a[3];
        return (a[0] - a[1]) / (a[2] - a[1]) * (a[4] - a[3]) + a[3];
    case 35:
        return remapWeight(a[0], a[1], a[2], a[3], a[4]);
    case 36:
        return toFloat(std::sinh(asDouble(a[0])));
    case 37:
        return toFloat(std::cosh(asDouble(a[0])));
    case 38:
        return toFloat(std::tanh(asDouble(a[0])));
    case 39:
        return std::asinh(a[0]);
    case 40:
        return std::acosh(a[0]);
    case 41:
        return std::atanh(a[0]);
    case 42:
        return toFloat(std::cbrt(asDouble(a[0])));
    case 43:
        return a[0] > 0.0f ? toFloat(std::log10(asDouble(a[0]))) : 0.0f;
    case 44:
        return a[1] == 0.0f ? 0.0f : std::fmod(a[0], a[1]);
    case 45:
        return toFloat(std::hypot(asDouble(a[0]), asDouble(a[1])));
    case 46:
        return 1.0f - a[0];
    case 47:
        return toFloat(std::cos(asDouble(a[0] * radiansPerDegree)));
    case 48:
        return toFloat(std::sin(asDouble(a[0] * radiansPerDegree)));
    case 49:
        return toFloat(std::tan(asDouble(a[0] * radiansPerDegree)));
    case 50:
        return toFloat(std::acos(asDouble(detail::clampUnit(a[0])))) * degreesPerRadian;
    case 51:
        return toFloat(std::asin(asDouble(detail::clampUnit(a[0])))) * degreesPerRadian;
    case 52:
        return toFloat(std::atan(asDouble(a[0]))) * degreesPerRadian;
    case 53:
        return toFloat(std::atan2(asDouble(a[0]), asDouble(a[1]))) * degreesPerRadian;
    case 54:
        // The same blend as case 32, with the weight first instead of last.
        return (a[2] - a[1]) * a[0] + a[1];
    case 55:
        // Equal bounds act as a step at that value.
        if (a[1] == a[2])
            return a[1] > a[0] ? 0.0f : 1.0f;
        return (a[0] - a[1]) / (a[2] - a[1]);
    case 56:
        return contrastOf(a[0], a[1]);
    case 57:
        return a[1] > a[0] ? 0.0f : 1.0f;
    case 58:
        return gaussstepOf(a[0], a[1], a[2]);
    case 59:
        return chooseOf(a, count);
    case 60:
        return wchooseOf(a, count);
    case 61:
        return catmullRomSpline(a, count);
    case 62:
        return hashOf(a, count);
    case 63:
        return pickOf(a, count);
    case 64:
        return cycleOf(a);
    case 65:
        return rangedRand(a, count, strandRand);
    case 66:
        return 0.5f * fbmNoise(Vec3f{a[0], a[1], a[2]}, a[3], 28164, 1) + 0.5f;
    default:
        return 0.0f;
    }
}

} // namespace velloran
