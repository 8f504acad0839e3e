/*
 * Turns the keys of curve calls into table entries during compilation, so that only the lookup
 * position is left to compute at run time. parseCallArguments checks the shape of the call, has
 * foldCurveKeys evaluate the keys and delete their code, stores the result as a curve or a ramp,
 * and emits a call that refers to it by slot. Keyed curves are sorted and given tangents before
 * they are stored.
 */
#include "expression/detail/ExpressionParser.h"

#include "expression/BuiltinFunction.h"

#include <algorithm>
#include <cmath>

namespace velloran::detail {

namespace {

// NaN fails the first comparison, and the whole-number test makes the later cast to an integer
// exact.
bool isInterpolation(float value) {
    return value >= 0.0f && value <= 4.0f && value == std::floor(value);
}

constexpr std::string_view interpolationList =
    "0 (none), 1 (linear), 2 (smooth), 3 (spline) or 4 (monotone spline)";

// A ccurve's value arguments (3, 6, 9, ... counting t as 1) may be colours.
bool isColourValue(std::int32_t id, std::size_t argument) {
    // The index here counts t as 0, so the values sit at 2, 5, 8 and so on.
    return id == BuiltinColorCurve && argument % 3 == 2;
}

} // namespace

// Decides without raising an error, so that parseCall can fall back to the form with pairs.
bool ExpressionParser::isKeyedCurve(const std::vector<CallArgument>& arguments) const {
    // For an empty list this wraps around, but the emptiness test returns before the value is
    // used.
    const std::size_t keyFloats = arguments.size() - 1;
    if (arguments.empty() || keyFloats == 0 || keyFloats % 3 != 0)
        return false;
    // Interpolations sit at 3, 6, 9 and so on. Each must be constant now, since a computed one
    // could not tell the two forms apart.
    for (std::size_t i = 3; i < arguments.size(); i += 3) {
        float value = 0.0f;
        if (arguments[i].type != ValueType::Number || !foldRange(arguments[i], &value, 1) ||
            !isInterpolation(value))
            return false;
    }
    return true;
}

// Returns the keys as one packed run of floats and leaves only t's code in the list, so the key
// ranges in arguments are stale afterwards. Needs at least the t argument, because the loop counts
// down from size - 1.
std::vector<float> ExpressionParser::foldCurveKeys(std::int32_t id, const std::string& name,
                                                   const std::vector<CallArgument>& arguments) {
    const bool colour = id == BuiltinColorCurve;
    // Per key argument: a position and an interpolation take one float, a ccurve value three.
    std::vector<std::size_t> offsets(arguments.size());
    std::size_t total = 0;
    // Offsets are settled first so the backward pass can write each value in its place. One ccurve
    // key puts its position at 0, its color at 1 and its interpolation at 4, five floats in all.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        offsets[i] = total;
        total += isColourValue(id, i) ? 3 : 1;
    }
    std::vector<float> floats(total);
    // Goes from the last key to the first, because erasing a range would shift the ones after it.
    for (std::size_t i = arguments.size() - 1; i >= 1; --i) {
        const CallArgument& argument = arguments[i];
        float* out = floats.data() + offsets[i];
        // A plain number given as a color folds to one float and is then copied to the other two,
        // so 0.5 becomes 0.5, 0.5, 0.5.
        const bool spread = colour && isColourValue(id, i) && argument.type == ValueType::Number;
        const int width = isColourValue(id, i) && !spread ? 3 : 1;
        if (!foldRange(argument, out, width))
            fail(name + "'s keys are numbers (or the node's own variables), fixed when the "
                        "expression compiles");
        if (spread)
            out[1] = out[2] = out[0];
        eraseCode(argument.start, argument.end);
    }
    return floats;
}

// The arguments are already parsed and compiled when this runs; it validates them and replaces the
// keys with a table slot.
ValueType ExpressionParser::parseCallArguments(std::int32_t id, const std::string& name,
                                               const std::vector<CallArgument>& arguments) {
    const std::size_t n = arguments.size();
    if (arguments[0].type == ValueType::Vector)
        fail(name + "'s first argument (where on the curve) is a number");
    const bool keyed = id == BuiltinCurveKeys || id == BuiltinColorCurve;
    if (keyed) {
        // The lower limit is needed as well: a lone t leaves zero key arguments, which is
        // divisible by three.
        if ((n - 1) % 3 != 0 || n < 4)
            fail(name +
                 " takes (t, position, value, interpolation, ...): keys of three, the "
                 "interpolation " +
                 std::string(interpolationList));
        for (std::size_t i = 1; i < n; ++i)
            if (arguments[i].type == ValueType::Vector && !isColourValue(id, i))
                fail(name + "'s keys are numbers" +
                     (id == BuiltinColorCurve ? " (a value may be a color)" : ""));
    } else {
        for (const CallArgument& argument : arguments)
            if (argument.type == ValueType::Vector)
                fail(name + "'s arguments are numbers");
        if ((n - 1) % 2 != 0)
            fail(name + " takes t and pairs of position and value: (t, p0, v0, p1, v1, ...)");
    }
    // From here the code holds only t, which is why the call below has a count of 1.
    const std::vector<float> floats = foldCurveKeys(id, name, arguments);

    std::uint16_t slot = 0;
    if (keyed) {
        const bool colour = id == BuiltinColorCurve;
        // A color key is position, three components and interpolation; a number key has a single
        // value.
        const std::size_t stride = colour ? 5 : 3;
        std::vector<CurveKey> keys;
        for (std::size_t k = 0; k + stride <= floats.size(); k += stride) {
            const float interpolation = floats[k + stride - 1];
            // Needed for ccurve, whose interpolations have not been checked yet; for curve,
            // isKeyedCurve has already done so.
            if (!isInterpolation(interpolation))
                fail(name + "'s interpolations are " + std::string(interpolationList));
            CurveKey key;
            key.position = floats[k];
            // A number is stored in all three components, so both kinds share one key type and one
            // tangent calculation.
            key.value = colour ? Vec3f{floats[k + 1], floats[k + 2], floats[k + 3]}
                               : Vec3f{floats[k + 1], floats[k + 1], floats[k + 1]};
            key.interpolation = static_cast<std::int32_t>(interpolation);
            keys.push_back(key);
        }
        prepareCurveKeys(keys);
        if (program_.curves.size() >= maxTableEntries)
            fail("too many curves");
        slot = static_cast<std::uint16_t>(program_.curves.size());
        program_.curves.push_back(std::move(keys));
    } else {
        Ramp ramp;
        ramp.linear = id == BuiltinLinearCurve;
        for (std::size_t k = 0; k + 2 <= floats.size(); k += 2)
            ramp.keys.push_back({floats[k], floats[k + 1]});
        ramp.sortKeys();
        if (program_.ramps.size() >= maxTableEntries)
            fail("too many curves");
        slot = static_cast<std::uint16_t>(program_.ramps.size());
        program_.ramps.push_back(std::move(ramp));
    }
    const bool vector = id == BuiltinColorCurve;
    // The id also tells which table the slot belongs to: keyed curves are in curves, the others in
    // ramps.
    append({.op = Opcode::Call,
            .arg = static_cast<std::uint8_t>(id),
            .count = 1,
            .width = static_cast<std::uint8_t>(vector ? 3 : 1),
            .slot = slot});
    return vector ? ValueType::Vector : ValueType::Number;
}

namespace {

// Returns a reference so that tangents can be written through it.
float& componentOf(Vec3f& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

} // namespace

// The first and last keys keep a zero tangent unless the limiting step changes nothing else about
// them; inner keys take the slope between their two neighbours. Keys at 0, 1, 2 with values 0, 1,
// 4 give the middle one (4 - 0) / 2 = 2.
void prepareCurveKeys(std::vector<CurveKey>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.position < b.position; });
    for (CurveKey& key : keys)
        key.tangent = {};
    for (std::size_t k = 1; k + 1 < keys.size(); ++k) {
        const float d = keys[k + 1].position - keys[k - 1].position;
        // Neighbours at the same position have no slope, so the tangent stays zero and the
        // division is avoided.
        if (!(d > 0.0f))
            continue;
        const float inverse = 1.0f / d;
        for (int c = 0; c < 3; ++c)
            componentOf(keys[k].tangent, c) =
                (componentOf(keys[k + 1].value, c) - componentOf(keys[k - 1].value, c)) * inverse;
    }
    // A key's interpolation governs the segment up to the next key. Both end tangents are held
    // between 0 and 3 times the segment's slope: with slope 1, a tangent of 5 becomes 3 and one of
    // -2 becomes 0. A tangent shared by two such segments is limited twice, and the second time
    // can only shrink it.
    for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
        const float d = keys[k + 1].position - keys[k].position;
        if (keys[k].interpolation != CurveMonotoneSpline || !(d > 0.0f))
            continue;
        const float inverse = 1.0f / d;
        for (int c = 0; c < 3; ++c) {
            const float secant =
                (componentOf(keys[k + 1].value, c) - componentOf(keys[k].value, c)) * inverse;
            float& here = componentOf(keys[k].tangent, c);
            float& next = componentOf(keys[k + 1].tangent, c);
            // A flat segment stays flat only with zero tangents, and the divisions below need a
            // nonzero slope.
            if (secant == 0.0f) {
                here = 0.0f;
                next = 0.0f;
                continue;
            }
            here = secant * std::clamp(here / secant, 0.0f, 3.0f);
            next = secant * std::clamp(next / secant, 0.0f, 3.0f);
        }
    }
}

} // namespace velloran::detail
