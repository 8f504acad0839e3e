#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velloran {

enum BuiltinKind : std::int32_t {
    BuiltinMath = 0,
    BuiltinRandom = 1,
    // Vector, colour, noise and voronoi builtins with a signature.
    BuiltinTyped = 2,
    BuiltinCurve = 3,
    BuiltinMap = 4,
};

// Builtin ids the compiler and the interpreter treat specially.
enum BuiltinId : std::int32_t {
    BuiltinRand = 20,
    BuiltinSmoothstep = 23,
    BuiltinNoise = 24,
    BuiltinLinearstep = 33,
    BuiltinWchoose = 60,
    BuiltinRandRange = 65,
    BuiltinNoise4 = 66,
    BuiltinIndexOf = 76,
    BuiltinPointNoise = 82,
    BuiltinCurveKeys = 104,
    BuiltinColorCurve = 105,
    BuiltinCurvePairs = 106,
    BuiltinLinearCurve = 107,
    BuiltinMapRead = 108,
    BuiltinColorMapRead = 109,
};

inline constexpr int builtinCount = 110;

// One entry of the builtin table.
struct BuiltinFunction {
    std::int32_t id = 0;
    // The internal forms have names with a blank, which no expression can spell.
    std::string_view name;
    std::string_view arguments;
    // Empty for the internal forms.
    std::string_view help;
    std::int32_t minArgs = 0;
    std::int32_t maxArgs = 0;
    std::int32_t kind = BuiltinMath;
    // The GPU field program's function code, -1 when the GPU does not evaluate it.
    std::int32_t gpuCode = -1;
    // Typed builtins only: "s" a number, "v" a vector, "p" a point, one letter per argument.
    std::string_view signature;
    std::int32_t resultWidth = 1;
    // Supplied for missing arguments 2 to 7.
    float defaults[6] = {};
};

// A builtin as the help lists show it.
struct BuiltinHelp {
    std::string_view name;
    std::string_view arguments;
    std::string_view help;
    std::int32_t minArgs = 0;
    std::int32_t maxArgs = 0;
    bool givesVector = false;
    bool runsOnGpu = false;
};

// The 110 entries in table order (by topic, not by id).
std::span<const BuiltinFunction> builtinTable();

// The full name of one of the short aliases deg, rad, norm, dist, swatch and vmap; any other
// name unchanged.
std::string_view canonicalFunctionName(std::string_view name);

// The id of the first entry in table order named like the (alias-mapped) name, or -1.
std::int32_t builtinId(std::string_view name);

// The entry of an id; requires 0 <= id < builtinCount.
const BuiltinFunction& builtinEntry(std::int32_t id);

// The GPU code of an id; -1 outside 0 to 109.
std::int32_t builtinOpcode(std::int32_t id);

// Whether the id is of kind 0 or 1 (computed by callBuiltin); false outside 0 to 109.
bool isScalarBuiltin(std::int32_t id);

// Every entry with a help text, in table order (105 entries).
std::span<const BuiltinHelp> documentedBuiltins();

// The functions that exist only in scripts.
std::span<const BuiltinHelp> builtinHelpTable();

} // namespace velloran
