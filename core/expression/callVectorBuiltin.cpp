/*
 * Runs one vector, colour, noise, curve or map builtin in place: the argument floats at `a` are
 * read, and the result overwrites them from a[0]. callVectorBuiltin switches on the instruction's
 * id, and each case ends in writeNumber or writeVector, whose return value tells the caller how
 * many floats now count. The small helpers hold the arithmetic and its zero-length cases. Curves,
 * ramps and maps are looked up by slot through entry, where a missing one turns into zeros of the
 * usual width.
 */
#include "expression/callVectorBuiltin.h"

#include "expression/BuiltinFunction.h"
#include "expression/ExpressionInputs.h"
#include "expression/ExpressionTables.h"
#include "expression/Instruction.h"
#include "expression/callBuiltin.h"
#include "expression/detail/hslColor.h"
#include "expression/detail/voronoiNoise.h"
#include "expression/evaluateCurve.h"
#include "strands/GradientNoise.h"
#include "strands/StrandFrames.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

using detail::hsiAdjust;
using detail::hslToRgb;
using detail::rgbToHsl;

// The first seed of each pair recurs as a bare literal in the single noise cases below (28161,
// 28162, 28164 and 28165), so changing one here alone separates those cases from their fractal
// counterparts.
constexpr FractalSeeds pointSeeds{28161, 64256};
constexpr FractalSeeds vectorSeeds{28162, 64512};
constexpr FractalSeeds pointSeeds4{28164, 64768};
constexpr FractalSeeds vectorSeeds4{28165, 65024};

Vec3f vectorAt(const float* a) { return {a[0], a[1], a[2]}; }

int writeNumber(float* out, float value) {
    out[0] = value;
    return 1;
}

int writeVector(float* out, const Vec3f& value) {
    out[0] = value.x;
    out[1] = value.y;
    out[2] = value.z;
    return 3;
}

// The threshold keeps the reciprocal from blowing up on a tiny vector. A NaN length fails the
// comparison too and gives zero.
Vec3f normalizeOrZero(const Vec3f& v) {
    const float len = length(v);
    return len > 1e-12f ? v * (1.0f / len) : Vec3f{};
}

float angleBetween(const Vec3f& a, const Vec3f& b) {
    const float lengths = length(a) * length(b);
    // Written as a negated test so that a NaN product returns 0 along with a zero one.
    if (!(lengths > 0.0f))
        return 0.0f;
    // Rounding can push the quotient of two parallel vectors slightly past 1, where acos would
    // give NaN.
    const float cosine = std::clamp(dot(a, b) / lengths, -1.0f, 1.0f);
    return static_cast<float>(std::acos(static_cast<double>(cosine)));
}

Vec3f toUnitRange(const Vec3f& v) { return v * 0.5f + Vec3f{0.5f, 0.5f, 0.5f}; }

// v turned by the rotation that takes +Y onto up.
Vec3f turnedUp(const Vec3f& v, const Vec3f& up) {
    const float m = length(up);
    if (!(m > 1e-12f))
        return v;
    // This is the cross product of +Y and up, the axis perpendicular to both. For up = (1, 0, 0)
    // it is (0, 0, -1), with a quarter turn as the angle.
    const Vec3f axis{up.z, 0.0f, -up.x};
    // Compared with up's own length, so the test depends on direction and not on how long up is.
    if (length(axis) > m * 1e-6f)
        return rotateAboutAxis(v, normalizeOrZero(axis), angleBetween({0.0f, 1.0f, 0.0f}, up));
    // Here up is nearly parallel to Y and the axis has no usable direction. Pointing up needs no
    // turn; pointing down takes a half turn about X, which sends (0, 1, 0) to (0, -1, 0).
    return up.y >= 0.0f ? v : Vec3f{v.x, -v.y, -v.z};
}

// Blends between the colour's luminance and the colour itself. The weights sum to 1, so amount 0
// gives grey and 1 keeps a non-negative colour. Amounts above 1 can push a channel below zero,
// hence the max: red (1, 0, 0) at amount 2 has k = -0.2126 and becomes (1.7874, 0, 0).
Vec3f saturated(const Vec3f& c, float amount) {
    const float k = (0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z) * (1.0f - amount);
    return {std::max(0.0f, amount * c.x + k), std::max(0.0f, amount * c.y + k),
            std::max(0.0f, amount * c.z + k)};
}

// 1 / x, 0 staying 0.
float reciprocalOrZero(float x) { return x == 0.0f ? 0.0f : 1.0f / x; }

// c, h, s, i, mask, falloff, interp: the adjustment grows from the mask's middle to its ends,
// inverted toward 0.
Vec3f midHsi(const float* a) {
    // Maps the mask from 0..1 to -1..1, so its middle is 0 and both ends lie at distance 1, where
    // remapWeight gives full weight.
    const float m = 2.0f * a[6] - 1.0f;
    const auto interp = static_cast<float>(truncateClamped(a[8]));
    float f = remapWeight(std::fabs(m), 1.0f, 0.0f, a[7], interp);
    if (m < 0.0f)
        f = -f;
    const float g = std::fabs(f);
    float saturation = g * a[4] + 1.0f - g;
    float intensity = g * a[5] + 1.0f - g;
    // Below the middle the scales are inverted and, through f's sign, the hue shift is reversed.
    // With mask 0 and i = 2, f is -1, g is 1 and the intensity scale goes from 2 to 0.5.
    if (f < 0.0f) {
        saturation = reciprocalOrZero(saturation);
        intensity = reciprocalOrZero(intensity);
    }
    return hsiAdjust(vectorAt(a), f * a[3], saturation, intensity);
}

// Floor, not truncation, keeps cells equally wide across zero: -0.5 belongs to cell -1, 0.5 to
// cell 0. Coordinates beyond 1e7 share the outermost cell.
Vec3f cellCorner(const Vec3f& p) {
    const auto corner = [](float x) { return std::floor(std::clamp(x, -1e7f, 1e7f)); };
    return {corner(p.x), corner(p.y), corner(p.z)};
}

// Kind 1 is the nearest cell's hashed colour, kinds 2 to 5 scale that colour by the voronoi value,
// and other kinds give black.
Vec3f cellColor(const detail::VoronoiCell& cell, const Vec3f& p, float type) {
    const Vec3f color =
        detail::hashColor(cell.nearestCell.x, cell.nearestCell.y, cell.nearestCell.z, 49345);
    const std::int64_t kind = truncateClamped(type);
    if (kind == 1)
        return color;
    if (kind >= 2 && kind <= 5)
        return color * detail::voronoiValue(cell, p, type);
    return {};
}

template <class T>
const T* entry(std::span<const T> table, std::uint16_t slot) {
    return slot < table.size() ? &table[slot] : nullptr;
}

int mapRead(const Instruction& call, float* out, const ExpressionInputs& inputs,
            const ExpressionTables& tables) {
    const bool colour = call.arg == BuiltinColorMapRead;
    const auto* map = entry(tables.maps, call.slot);
    // The slot may be past the table, the entry may itself be null, or there may be no root to
    // sample at. Each still writes the normal width, so the result count does not depend on
    // whether the map is present.
    if (!map || !*map || !inputs.root)
        return colour ? writeVector(out, {}) : writeNumber(out, 0.0f);
    if (!colour)
        return writeNumber(out, (*map)->value(*inputs.root, static_cast<int>(call.value)));
    return writeVector(out, {(*map)->value(*inputs.root, 0), (*map)->value(*inputs.root, 1),
                             (*map)->value(*inputs.root, 2)});
}

} // namespace

int callVectorBuiltin(const Instruction& call, float* a, const ExpressionInputs& inputs,
                      const ExpressionTables& tables) {
    // Read before the switch, so three floats must be readable at `a` even for builtins that take
    // fewer. Being a copy, p also stays intact while results overwrite the arguments.
    const Vec3f p = vectorAt(a);
    switch (call.arg) {
    case 67:
        return writeNumber(a, dot(p, vectorAt(a + 3)));
    case 68:
        return writeVector(a, cross(p, vectorAt(a + 3)));
    case 69:
        return writeNumber(a, length(p));
    case 70:
        return writeVector(a, normalizeOrZero(p));
    case 71:
        return writeNumber(a, length(p - vectorAt(a + 3)));
    case 72: {
        const Vec3f axis = vectorAt(a + 3);
        if (!(length(axis) > 1e-12f))
            return writeVector(a, p);
        return writeVector(a, rotateAboutAxis(p, normalizeOrZero(axis), a[6]));
    }
    case 73:
        return writeNumber(a, angleBetween(p, vectorAt(a + 3)));
    case 74:
        return writeVector(a, normalizeOrZero(cross(p, vectorAt(a + 3))));
    case 75:
        return writeVector(a, turnedUp(p, vectorAt(a + 3)));
    case BuiltinIndexOf: {
        // Truncation is toward zero, so -0.5 reads x and 2.9 reads z, while 3 gives 0.
        const std::int64_t i = truncateClamped(a[3]);
        return writeNumber(a, i >= 0 && i <= 2 ? a[i] : 0.0f);
    }
    case 77:
        return writeVector(a, rgbToHsl(p));
    case 78:
        return writeVector(a, hslToRgb(p));
    case 79:
        return writeVector(a, saturated(p, a[3]));
    case 80: {
        const float mask = a[6];
        // The mask fades each setting toward its neutral value, 0 for hue and 1 for the two
        // scales. A saturation of 3 at mask 0.5 becomes (3 - 1) * 0.5 + 1 = 2, and mask 0 gives 0,
        // 1, 1.
        return writeVector(
            a, hsiAdjust(p, a[3] * mask, (a[4] - 1.0f) * mask + 1.0f, (a[5] - 1.0f) * mask + 1.0f));
    }
    case 81:
        return writeVector(a, midHsi(a));
    case BuiltinPointNoise:
        // Shifts signed noise from -1..1 to 0..1; the next case returns the same noise unshifted.
        return writeNumber(a, 0.5f * gradientNoise(p, 28161) + 0.5f);
    case 83:
        return writeNumber(a, gradientNoise(p, 28161));
    case 84:
        return writeVector(a, vectorFbmNoise(p, 28162, 1));
    case 85:
        return writeVector(a, toUnitRange(vectorFbmNoise(p, 28162, 1)));
    case 86:
        return writeNumber(a, fbmNoise(p, a[3], 28164, 1));
    case 87:
        return writeVector(a, vectorFbmNoise(p, a[3], 28165, 1));
    case 88:
        return writeVector(a, toUnitRange(vectorFbmNoise(p, a[3], 28165, 1)));
    case 89:
        return writeNumber(a, 0.5f * fractalNoise(p, a[3], a[4], a[5], false, pointSeeds) + 0.5f);
    case 90:
        return writeVector(a, fractalVectorNoise(p, a[3], a[4], a[5], false, vectorSeeds));
    case 91:
        return writeVector(
            a, toUnitRange(fractalVectorNoise(p, a[3], a[4], a[5], false, vectorSeeds)));
    case 92:
        return writeNumber(a, 0.5f * fractalNoise(p, a[3], a[4], a[5], true, pointSeeds) + 0.5f);
    case 93:
        return writeVector(a, fractalVectorNoise(p, a[3], a[4], a[5], true, vectorSeeds));
    case 94:
        return writeVector(a,
                           toUnitRange(fractalVectorNoise(p, a[3], a[4], a[5], true, vectorSeeds)));
    case 95:
        return writeNumber(a, 0.5f * fractalNoiseAt(p, a[3], a[4], a[5], a[6], pointSeeds4) + 0.5f);
    case 96:
        return writeVector(a, fractalVectorNoiseAt(p, a[3], a[4], a[5], a[6], vectorSeeds4));
    case 97:
        return writeVector(
            a, toUnitRange(fractalVectorNoiseAt(p, a[3], a[4], a[5], a[6], vectorSeeds4)));
    case 98: {
        const Vec3f c = cellCorner(p);
        return writeNumber(a, unitFloat(hashPoint(c.x, c.y, c.z, 52753)));
    }
    case 99: {
        const Vec3f c = cellCorner(p);
        return writeVector(a, detail::hashColor(c.x, c.y, c.z, 52769));
    }
    case 100:
        return writeNumber(a, periodicNoise(p, vectorAt(a + 3), 40449));
    case 101:
    case 102: {
        // The search and the value must both use the distorted point q, since the cell found
        // belongs to q and not to p.
        const Vec3f q = detail::voronoiDistort(p, a[5], a[6], a[7], a[8]);
        const detail::VoronoiCell cell = detail::voronoiSearch(q, a[4]);
        if (call.arg == 101)
            return writeNumber(a, detail::voronoiValue(cell, q, a[3]));
        return writeVector(a, cellColor(cell, q, a[3]));
    }
    case 103: {
        // There is no type argument here, so every parameter sits one place earlier than in the
        // two cases above.
        const Vec3f q = detail::voronoiDistort(p, a[4], a[5], a[6], a[7]);
        return writeVector(a, detail::voronoiSearch(q, a[3]).nearestPoint);
    }
    case BuiltinCurveKeys:
    case BuiltinColorCurve: {
        const auto* keys = entry(tables.curves, call.slot);
        const Vec3f value = keys ? evaluateCurve(*keys, a[0]) : Vec3f{};
        return call.arg == BuiltinCurveKeys ? writeNumber(a, value.x) : writeVector(a, value);
    }
    case BuiltinCurvePairs:
    case BuiltinLinearCurve: {
        const Ramp* ramp = entry(tables.ramps, call.slot);
        return writeNumber(a, ramp ? ramp->evaluate(a[0]) : 0.0f);
    }
    case BuiltinMapRead:
    case BuiltinColorMapRead:
        return mapRead(call, a, inputs, tables);
    default:
        return writeNumber(a, 0.0f);
    }
}

} // namespace velloran
