/*
 * Holds the expression language's builtins in one compile-time table and answers lookups on it by
 * name, by id and for help lists. A spelled name goes through canonicalFunctionName in builtinId,
 * which scans the table; the id it gives then leads to the entry through idIndex, without a scan.
 * Position and id differ because rows are grouped by topic, so code holding an id goes through
 * builtinEntry rather than indexing the table itself. The data is constant, apart from the help
 * list, which is built on first use and then kept. Four script functions sit in a list of their
 * own, without ids.
 */
#include "expression/BuiltinFunction.h"

#include <array>
#include <vector>

namespace velloran {

namespace {

// Short names for the kind column of the table; isScalarBuiltin later tells M and R from the rest.
constexpr int M = BuiltinMath;
constexpr int R = BuiltinRandom;
constexpr int T = BuiltinTyped;
constexpr int C = BuiltinCurve;
constexpr int P = BuiltinMap;

// Builds an entry at compile time. The last three parameters may be left out, which gives an empty
// signature, a result of one number and zero defaults, as the plain math rows need. defaults is a
// std::array because a built-in array cannot be passed by value, and a short list such as {6.0f,
// 2.0f, 0.5f} leaves its remaining slots at 0.
constexpr BuiltinFunction row(std::int32_t id, std::string_view name, std::string_view arguments,
                              std::string_view help, std::int32_t minArgs, std::int32_t maxArgs,
                              std::int32_t kind, std::int32_t gpuCode,
                              std::string_view signature = {}, std::int32_t resultWidth = 1,
                              std::array<float, 6> defaults = {}) {
    BuiltinFunction entry;
    entry.id = id;
    entry.name = name;
    entry.arguments = arguments;
    entry.help = help;
    entry.minArgs = minArgs;
    entry.maxArgs = maxArgs;
    entry.kind = kind;
    entry.gpuCode = gpuCode;
    entry.signature = signature;
    entry.resultWidth = resultWidth;
    // Slot k belongs to argument k + 2, counted from 1, whether or not that argument may be
    // omitted. fbm needs one argument, so its 6, 2 and 0.5 are octaves, lacunarity and gain. fbm4
    // needs two, so its list opens with a 0 that only holds the place of t. In the same way hsi
    // has three zeros before the 1 for mask. A new row with several required arguments needs such
    // placeholders, or its defaults land on the wrong arguments.
    for (std::size_t k = 0; k < defaults.size(); ++k)
        entry.defaults[k] = defaults[k];
    return entry;
}

// id, name, arguments, help, min, max, kind, GPU code, signature, result width, defaults.
constexpr BuiltinFunction table[builtinCount] = {
    row(0, "sin", "x", "Sine of x radians", 1, 1, M, 0),
    row(1, "cos", "x", "Cosine of x radians", 1, 1, M, 1),
    row(2, "tan", "x", "Tangent of x radians", 1, 1, M, 2),
    row(3, "asin", "x", "Arc sine in radians (x clamped to [-1, 1])", 1, 1, M, 3),
    row(4, "acos", "x", "Arc cosine in radians (x clamped to [-1, 1])", 1, 1, M, 4),
    row(5, "atan", "x", "Arc tangent in radians", 1, 1, M, 5),
    row(15, "atan2", "y, x", "Angle of the point (x, y) in radians", 2, 2, M, 15),
    row(48, "sind", "x", "Sine of x degrees", 1, 1, M, -1),
    row(47, "cosd", "x", "Cosine of x degrees", 1, 1, M, -1),
    row(49, "tand", "x", "Tangent of x degrees", 1, 1, M, -1),
    row(51, "asind", "x", "Arc sine in degrees (x clamped to [-1, 1])", 1, 1, M, -1),
    row(50, "acosd", "x", "Arc cosine in degrees (x clamped to [-1, 1])", 1, 1, M, -1),
    row(52, "atand", "x", "Arc tangent in degrees", 1, 1, M, -1),
    row(53, "atan2d", "y, x", "Angle of the point (x, y) in degrees", 2, 2, M, -1),
    row(36, "sinh", "x", "Hyperbolic sine", 1, 1, M, -1),
    row(37, "cosh", "x", "Hyperbolic cosine", 1, 1, M, -1),
    row(38, "tanh", "x", "Hyperbolic tangent", 1, 1, M, -1),
    row(39, "asinh", "x", "Inverse hyperbolic sine", 1, 1, M, -1),
    row(40, "acosh", "x", "Inverse hyperbolic cosine", 1, 1, M, -1),
    row(41, "atanh", "x", "Inverse hyperbolic tangent", 1, 1, M, -1),
    row(6, "abs", "x", "Absolute value", 1, 1, M, 6),
    row(7, "sqrt", "x", "Square root (0 for a negative x)", 1, 1, M, 7),
    row(42, "cbrt", "x", "Cube root", 1, 1, M, -1),
    row(14, "pow", "a, b", "a to the power b", 2, 2, M, 14),
    row(11, "exp", "x", "e to the power x", 1, 1, M, 11),
    row(12, "log", "x", "Natural logarithm (0 unless x is positive)", 1, 1, M, 12),
    row(43, "log10", "x", "Base-10 logarithm (0 unless x is positive)", 1, 1, M, -1),
    row(45, "hypot", "x, y", "Length of the vector (x, y)", 2, 2, M, -1),
    row(8, "floor", "x", "Largest whole number not above x", 1, 1, M, 8),
    row(9, "ceil", "x", "Smallest whole number not below x", 1, 1, M, 9),
    row(25, "round", "x", "Nearest whole number, halves away from zero", 1, 1, M, 23),
    row(26, "trunc", "x", "x without its fraction, toward zero", 1, 1, M, 24),
    row(10, "fract", "x", "Fraction of x: x - floor(x)", 1, 1, M, 10),
    row(13, "sign", "x", "1 for a positive x, -1 for a negative one, else 0", 1, 1, M, 13),
    row(16, "min", "a, b", "The smaller of a and b", 2, 2, M, 16),
    row(17, "max", "a, b", "The larger of a and b", 2, 2, M, 17),
    row(18, "mod", "a, b", "Remainder, always positive (Velloran's)", 2, 2, M, 18),
    row(44, "fmod", "a, b", "Remainder with the sign of a", 2, 2, M, -1),
    row(27, "radians", "deg", "Degrees to radians", 1, 1, M, 25),
    row(28, "degrees", "rad", "Radians to degrees", 1, 1, M, 26),
    row(46, "invert", "x", "1 - x", 1, 1, M, -1),
    row(21, "clamp", "x, lo, hi", "x kept between lo and hi", 3, 3, M, 20),
    row(22, "mix", "a, b, t", "Blend from a (t = 0) to b (t = 1)", 3, 3, M, 21),
    row(32, "lerp", "a, b, t", "Blend from a (t = 0) to b (t = 1)", 3, 3, M, 30),
    row(19, "step", "edge, x", "0 below the edge, 1 from it", 2, 2, M, 19),
    row(57, "boxstep", "x, a", "0 below a, 1 from it", 2, 2, M, -1),
    row(33, "linearstep", "x, a, b", "Straight rise from 0 at a to 1 at b", 3, 3, M, 31),
    row(23, "smoothstep", "x, a, b", "Smooth rise from 0 at a to 1 at b", 3, 3, M, 22),
    row(58, "gaussstep", "x, a, b", "Bell-shaped rise from a to 1 at b", 3, 3, M, -1),
    row(34, "fit", "x, a1, b1, a2, b2", "x moved from the range a1..b1 to a2..b2", 5, 5, M, 32),
    row(35, "remap", "x, source, range, falloff, interp",
        "1 within range of source, falling to 0 over falloff", 5, 5, M, -1),
    row(54, "compress", "x, lo, hi", "x from 0..1 squeezed into lo..hi", 3, 3, M, -1),
    row(55, "expand", "x, lo, hi", "x from lo..hi stretched to 0..1", 3, 3, M, -1),
    row(29, "gamma", "x, g", "x to the power 1/g", 2, 2, M, 27),
    row(30, "bias", "x, b", "Bends x toward 0 or 1; b = 0.5 keeps it", 2, 2, M, 28),
    row(31, "gain", "x, g", "Bends x toward or away from 0.5; g = 0.5 keeps it", 2, 2, M, 29),
    row(56, "contrast", "x, c", "Pushes x away from or toward 0.5; c = 0.5 keeps it", 2, 2, M, -1),
    row(20, "rand", "[min, max[, seed]]", "A stable random number per strand, in [min, max)", 0, 3,
        R, -1),
    row(62, "hash", "a, b, ...", "A random number in [0, 1) fixed by the arguments", 1, 64, R, -1),
    row(24, "noise", "p", "Smooth noise in [0, 1] of a point or of 2 to 4 numbers", 1, 4, R, -1),
    row(83, "snoise", "p", "Signed noise in [-1, 1]", 1, 1, T, -1, "p"),
    row(84, "vnoise", "p", "Signed noise vector", 1, 1, T, -1, "p", 3),
    row(85, "cnoise", "p", "Noise color in [0, 1]", 1, 1, T, -1, "p", 3),
    row(86, "snoise4", "p, t", "Signed noise of a point and a time", 2, 2, T, -1, "ps"),
    row(87, "vnoise4", "p, t", "Signed noise vector of a point and a time", 2, 2, T, -1, "ps", 3),
    row(88, "cnoise4", "p, t", "Noise color of a point and a time", 2, 2, T, -1, "ps", 3),
    row(100, "pnoise", "p, period", "Signed noise repeating with the period", 2, 2, T, -1, "pv"),
    row(89, "fbm", "p, octaves, lacunarity, gain", "Fractal noise: octaves of noise summed", 1, 4,
        T, -1, "psss", 1, {6.0f, 2.0f, 0.5f}),
    row(90, "vfbm", "p, octaves, lacunarity, gain", "Fractal noise vector", 1, 4, T, -1, "psss", 3,
        {6.0f, 2.0f, 0.5f}),
    row(91, "cfbm", "p, octaves, lacunarity, gain", "Fractal noise color", 1, 4, T, -1, "psss", 3,
        {6.0f, 2.0f, 0.5f}),
    row(92, "turbulence", "p, octaves, lacunarity, gain", "Fractal sum of absolute noise", 1, 4, T,
        -1, "psss", 1, {6.0f, 2.0f, 0.5f}),
    row(93, "vturbulence", "p, octaves, lacunarity, gain", "Turbulence vector", 1, 4, T, -1, "psss",
        3, {6.0f, 2.0f, 0.5f}),
    row(94, "cturbulence", "p, octaves, lacunarity, gain", "Turbulence color", 1, 4, T, -1, "psss",
        3, {6.0f, 2.0f, 0.5f}),
    row(95, "fbm4", "p, t, octaves, lacunarity, gain", "Fractal noise of a point and a time", 2, 5,
        T, -1, "pssss", 1, {0.0f, 6.0f, 2.0f, 0.5f}),
    row(96, "vfbm4", "p, t, octaves, lacunarity, gain",
        "Fractal noise vector of a point and a time", 2, 5, T, -1, "pssss", 3,
        {0.0f, 6.0f, 2.0f, 0.5f}),
    row(97, "cfbm4", "p, t, octaves, lacunarity, gain", "Fractal noise color of a point and a time",
        2, 5, T, -1, "pssss", 3, {0.0f, 6.0f, 2.0f, 0.5f}),
    row(98, "cellnoise", "p", "One random value per unit cell", 1, 1, T, -1, "p"),
    row(99, "ccellnoise", "p", "One random color per unit cell", 1, 1, T, -1, "p", 3),
    row(101, "voronoi", "p, type, jitter, fbmScale, fbmOctaves, fbmLacunarity, fbmGain",
        "Cellular noise of the nearest cell points", 1, 7, T, -1, "pssssss", 1,
        {1.0f, 0.5f, 0.0f, 4.0f, 2.0f, 0.5f}),
    row(102, "cvoronoi", "p, type, jitter, fbmScale, fbmOctaves, fbmLacunarity, fbmGain",
        "Cellular noise color: one color per cell", 1, 7, T, -1, "pssssss", 3,
        {1.0f, 0.5f, 0.0f, 4.0f, 2.0f, 0.5f}),
    row(103, "pvoronoi", "p, jitter, fbmScale, fbmOctaves, fbmLacunarity, fbmGain",
        "The nearest cell point of cellular noise", 1, 6, T, -1, "psssss", 3,
        {0.5f, 0.0f, 4.0f, 2.0f, 0.5f}),
    row(67, "dot", "a, b", "Dot product", 2, 2, T, -1, "vv"),
    row(68, "cross", "a, b", "Cross product", 2, 2, T, -1, "vv", 3),
    row(69, "length", "v", "Length of a vector", 1, 1, T, -1, "v"),
    row(70, "normalize", "v", "The vector at length 1 (0 for a zero vector)", 1, 1, T, -1, "v", 3),
    row(71, "distance", "a, b", "Distance between two points", 2, 2, T, -1, "vv"),
    row(73, "angle", "a, b", "Angle between two vectors in radians", 2, 2, T, -1, "vv"),
    row(74, "ortho", "a, b", "Unit vector at right angles to a and b", 2, 2, T, -1, "vv", 3),
    row(72, "rotate", "v, axis, angle", "v turned about the axis by angle radians", 3, 3, T, -1,
        "vvs", 3),
    row(75, "up", "v, upvec", "v turned so that its up points along upvec", 2, 2, T, -1, "vv", 3),
    row(77, "rgbtohsl", "c", "Color from red, green, blue to hue, saturation, lightness", 1, 1, T,
        -1, "v", 3),
    row(78, "hsltorgb", "c", "Color from hue, saturation, lightness to red, green, blue", 1, 1, T,
        -1, "v", 3),
    row(80, "hsi", "c, h, s, i, mask", "Color with hue shifted and saturation, intensity scaled", 4,
        5, T, -1, "vssss", 3, {0.0f, 0.0f, 0.0f, 1.0f}),
    row(81, "midhsi", "c, h, s, i, mask, falloff, interp",
        "hsi applied most at mid values of the mask", 5, 7, T, -1, "vssssss", 3,
        {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}),
    row(79, "saturate", "c, amount", "Color with its saturation scaled", 2, 2, T, -1, "vs", 3),
    row(104, "curve", "t, p0, v0, i0, p1, v1, i1, ...", "Value through keys at t", 1, 64, C, -1),
    row(105, "ccurve", "t, p0, c0, i0, ...", "Color through keys at t", 1, 64, C, -1, "", 3),
    row(107, "linearcurve", "t, p0, v0, p1, v1, ...", "Straight lines through pairs at t", 3, 64, C,
        -1),
    row(61, "spline", "t, y1, y2, y3, y4, ...", "Catmull-Rom spline through y2 .. the last but one",
        5, 64, M, -1),
    row(63, "pick", "index, lo, hi, weights...", "A random whole number from lo to hi per index", 3,
        64, R, -1),
    row(59, "choose", "t, a, b, ...", "One of the values, picked by t in [0, 1]", 2, 64, M, -1),
    row(60, "wchoose", "t, a, wa, b, wb, ...", "One of the values by weight, picked by t", 3, 63, M,
        -1),
    row(64, "cycle", "index, lo, hi", "index wrapped into lo..hi", 3, 3, R, -1),
    row(108, "map", "\"name\", \"channel\"", "A painted map of the groom at the root", 1, 2, P, -1),
    row(109, "cmap", "\"name\"", "A painted map's color at the root", 1, 1, P, -1, "", 3),
    row(65, "rand range", "", "", 2, 3, R, -1),
    row(66, "noise 4", "", "", 4, 4, R, -1),
    row(76, "index of", "", "", 2, 2, T, -1, "vs"),
    row(82, "noise", "", "", 1, 1, T, -1, "p"),
    row(106, "curve pairs", "", "", 3, 64, C, -1),
};

// The table turned round: from an id to the position of its row. It relies on the ids 0 to
// builtinCount - 1 each standing in exactly one row. An id without a row would keep position 0 and
// answer as sin, and of two rows with the same id the later would win. For example, atan2 has id
// 15 but is the seventh row, so entryOf[15] is 6.
struct IdIndex {
    std::array<std::int16_t, builtinCount> entryOf{};
    // Runs during compilation, so the table must be defined above it. An id outside 0 to
    // builtinCount - 1 would write outside entryOf, which a constant expression may not do, and so
    // stops the build. Rows missing at the end would become default entries of id 0 and take sin's
    // place.
    constexpr IdIndex() {
        for (int e = 0; e < builtinCount; ++e)
            entryOf[table[e].id] = static_cast<std::int16_t>(e);
    }
};
constexpr IdIndex idIndex;

// Help entries with no row in the table: builtinId gives -1 for these names, and
// documentedBuiltins leaves them out. Each takes one argument, gives a vector and is marked as not
// running on the GPU.
constexpr BuiltinHelp scriptOnly[] = {
    {"strandPoint", "s", "The strand as it came in, at arc share s (0 root to 1 tip)", 1, 1, true,
     false},
    {"guidePoint", "s", "The strand's guide (the guides input's, rooted nearest) at arc share s", 1,
     1, true, false},
    {"scalpNormal", "p", "The scalp's normal at the point nearest p", 1, 1, true, false},
    {"closestOnScalp", "p", "The scalp's point nearest p", 1, 1, true, false},
};

} // namespace

// The span covers the internal forms too, whose help is empty; a list meant for users comes from
// documentedBuiltins.
std::span<const BuiltinFunction> builtinTable() { return table; }

// A single pass is enough because no alias stands for another alias. The match is exact, including
// case. A full name is a view of a literal and stays valid, but an unmatched name is returned as
// the caller's own view and lives only as long as the caller's text.
std::string_view canonicalFunctionName(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> aliases[] = {
        {"deg", "degrees"},   {"rad", "radians"},   {"norm", "normalize"},
        {"dist", "distance"}, {"swatch", "choose"}, {"vmap", "cmap"}};
    for (const auto& [alias, full] : aliases)
        if (name == alias)
            return full;
    return name;
}

// A linear scan, so keep the id and use builtinEntry for repeated access. For example, "dist"
// becomes "distance" and gives 71, while an unknown name gives -1, which must be tested before it
// reaches builtinEntry.
std::int32_t builtinId(std::string_view name) {
    const std::string_view full = canonicalFunctionName(name);
    // Order matters for a name that occurs twice: "noise" is both id 24, with a help text, and id
    // 82, an internal form further down. The scan stops at 24, so the internal row has to stay
    // below it.
    for (const BuiltinFunction& entry : table)
        if (entry.name == full)
            return entry.id;
    return -1;
}

// Two array reads without a range check; builtinOpcode and isScalarBuiltin test the id before they
// call it. The reference is to static data and stays valid.
const BuiltinFunction& builtinEntry(std::int32_t id) { return table[idIndex.entryOf[id]]; }

// The code is not the id. The two agree from 0 to 19, then drift apart: clamp is id 21 with code
// 20, and round is id 25 with code 23. A result of -1 covers both an id out of range and a builtin
// without a GPU code, such as sind.
std::int32_t builtinOpcode(std::int32_t id) {
    if (id < 0 || id >= builtinCount)
        return -1;
    return builtinEntry(id).gpuCode;
}

// Goes by kind, not by the width of the result: curve gives one number but is of kind
// BuiltinCurve, so it answers false. Of the two entries named noise, 24 answers true and the typed
// 82 false.
bool isScalarBuiltin(std::int32_t id) {
    if (id < 0 || id >= builtinCount)
        return false;
    const std::int32_t kind = builtinEntry(id).kind;
    return kind == BuiltinMath || kind == BuiltinRandom;
}

std::span<const BuiltinHelp> documentedBuiltins() {
    // Built by the first call and never changed afterwards, so returned spans stay valid. C++
    // guards the initialization of a local static, so several threads may make the first call
    // together.
    static const std::vector<BuiltinHelp> documented = [] {
        std::vector<BuiltinHelp> list;
        // An empty help text marks an internal form, so a new row without one stays out of the
        // list. The GPU test is >= 0 because 0 is a real code, that of sin.
        for (const BuiltinFunction& entry : table)
            if (!entry.help.empty())
                list.push_back({entry.name, entry.arguments, entry.help, entry.minArgs,
                                entry.maxArgs, entry.resultWidth == 3, entry.gpuCode >= 0});
        return list;
    }();
    return documented;
}

// Gives only the script functions, not the table's rows; a complete help list needs
// documentedBuiltins as well.
std::span<const BuiltinHelp> builtinHelpTable() { return scriptOnly; }

} // namespace velloran
