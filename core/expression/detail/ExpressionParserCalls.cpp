/*
 * Compiles a function call from just after its opening parenthesis to its closing one. Arguments
 * are compiled straight into the code list one after another, and only their ranges and types are
 * kept, so later steps can splice conversions in at known offsets. parseCall settles overloads by
 * argument count and type, checks the count against the builtin's table row, then passes the
 * ranges to the emitter for that row's kind. Map reads leave this path early, because their
 * argument is a quoted name that becomes a table slot, not code on the stack.
 */
#include "expression/detail/ExpressionParser.h"

#include "expression/BuiltinFunction.h"
#include "expression/detail/expressionNames.h"
#include "expression/detail/readNumberC.h"
#include "expression/mapNameFromPath.h"

#include <cmath>

namespace velloran::detail {

namespace {

// An empty result means there is no objection. parseCall asks this before the builtin lookup, so
// these names get their own advice rather than "unknown function".
std::string_view unsupportedMessage(std::string_view name) {
    if (name == "printf")
        return "printf is not supported (expressions run on many threads at once): show a value "
               "by returning it";
    if (name == "sprintf")
        return "sprintf is not supported: strings appear only as map names";
    if (name == "getVar")
        return "getVar is not supported: read the variable by its name ($name)";
    return {};
}

// The given count includes a value applied with ->, so it can be one more than the arguments
// inside the parentheses.
std::string argumentCountMessage(const std::string& name, const BuiltinFunction& row, int given) {
    const std::string accepted = row.minArgs == row.maxArgs ? std::to_string(row.minArgs)
                                                            : std::to_string(row.minArgs) + " to " +
                                                                  std::to_string(row.maxArgs);
    return name + " takes " + accepted + " argument(s), got " + std::to_string(given);
}

constexpr std::string_view curveShapeMessage =
    "curve takes (t, position, value, interpolation, ...) as SeExpr: keys of three, the "
    "interpolation 0 (none), 1 (linear), 2 (smooth), 3 (spline) or 4 (monotone spline)";

// The indexes match the numeric channels parseMapCall accepts, so "g" and 1 select the same
// channel. Matching is case-sensitive, and -1 means the name is unknown.
int mapChannelOfName(std::string_view name) {
    if (name == "r")
        return 0;
    if (name == "g")
        return 1;
    if (name == "b")
        return 2;
    if (name == "a")
        return 3;
    if (name == "luminance" || name == "lum" || name == "l")
        return 4;
    return -1;
}

} // namespace

// Expects the position just past the opening parenthesis. An applied value must already be the
// last code in the list, because it becomes the first argument and the others are compiled after
// it.
ValueType ExpressionParser::parseCall(const std::string& name,
                                      std::optional<AppliedValue> applied) {
    // A script's own calls are tried first; without a result, the name is looked up among the
    // shared builtins.
    if (script_)
        if (const std::optional<ValueType> type = parseScriptCall(name, applied))
            return *type;
    const std::string_view canonical = canonicalFunctionName(name);
    if (const std::string_view message = unsupportedMessage(canonical); !message.empty())
        fail(message);
    std::int32_t id = builtinId(canonical);
    if (id < 0)
        fail("unknown function '" + name + "'");
    // This must come before the argument loop: a quoted name is not an expression, so
    // parseApplication could not read it.
    if (builtinEntry(id).kind == BuiltinMap) {
        if (applied)
            fail(name + " takes a map's name in quotes; -> can't give it one");
        return parseMapCall(id, name);
    }

    std::vector<CallArgument> arguments;
    if (applied)
        arguments.push_back({applied->start, applied->type, code_->size()});
    skipSpace();
    if (peek() != ')') {
        for (;;) {
            const std::size_t start = code_->size();
            const ValueType type = parseApplication();
            arguments.push_back({start, type, code_->size()});
            skipSpace();
            if (peek() != ',')
                break;
            ++position_;
        }
    }
    if (peek() != ')')
        fail("expected ')' after the arguments of " + name);
    ++position_;
    // From here the count alone often picks the overload, and id may change before the table row
    // is read.
    const int n = static_cast<int>(arguments.size());

    switch (id) {
    case BuiltinNoise: {
        if (n == 1) {
            id = BuiltinPointNoise;
            break;
        }
        // With no arguments this starts out false, so noise() also gets the message below.
        bool numbers = n >= 2 && n <= 4;
        for (const CallArgument& argument : arguments)
            numbers = numbers && argument.type == ValueType::Number;
        if (!numbers)
            fail("noise takes a point, noise(p), or 2 to 4 numbers, noise(x, y, z, w)");
        // Two numbers are noise at z = 0: noise(0.5, 2) pushes 0.5, 2, 0 and calls with a count of
        // 3. Appending works because z is the last argument.
        if (n == 2)
            append(pushConstant(0.0f));
        const bool fourth = n == 4;
        append({.op = Opcode::Call,
                .arg = static_cast<std::uint8_t>(fourth ? BuiltinNoise4 : BuiltinNoise),
                .count = static_cast<std::uint8_t>(fourth ? 4 : 3),
                .width = 1});
        return ValueType::Number;
    }
    case BuiltinRand:
        // Without arguments there is nothing to call: the value is read as a variable.
        if (n == 0) {
            append({.op = Opcode::PushVariable, .arg = randVariable});
            return ValueType::Number;
        }
        if (n == 2 || n == 3)
            id = BuiltinRandRange;
        break;
    case BuiltinWchoose:
        // A valid count is t plus pairs, hence odd. A lone t passes this test and is left to the
        // row's count check.
        if (n % 2 == 0)
            fail("wchoose takes (t, value, weight, value, weight, ...)");
        break;
    case BuiltinCurveKeys:
        // Both forms can have seven arguments, so the interpolation places decide. curve(t, 0, 0,
        // 0.5, 1, 1, 0) has 0.5 where the first interpolation would be, so it is read as the pairs
        // (0, 0), (0.5, 1), (1, 0).
        if (!isKeyedCurve(arguments)) {
            if (n % 2 == 0 || n < 3)
                fail(curveShapeMessage);
            id = BuiltinCurvePairs;
        }
        break;
    default:
        break;
    }

    // Looked up only now, since the switch above may have replaced id with an overload that has
    // other limits and another kind.
    const BuiltinFunction& row = builtinEntry(id);
    if (n < row.minArgs || n > row.maxArgs)
        fail(argumentCountMessage(name, row, n));
    if ((id == BuiltinSmoothstep || id == BuiltinLinearstep) && n == 3)
        rotateArguments(arguments);

    switch (row.kind) {
    case BuiltinMath:
        return emitMathCall(id, name, arguments);
    case BuiltinRandom:
        // The call's count is the number of arguments, which equals the number of floats on the
        // stack only while no argument is a vector.
        for (const CallArgument& argument : arguments)
            if (argument.type == ValueType::Vector)
                fail(name + "'s arguments are numbers");
        append({.op = Opcode::Call,
                .arg = static_cast<std::uint8_t>(id),
                .count = static_cast<std::uint8_t>(n),
                .width = 1});
        return ValueType::Number;
    case BuiltinTyped:
        return emitTypedCall(id, name, arguments);
    default:
        return parseCallArguments(id, name, arguments);
    }
}

// Applies a scalar function once, or per component as soon as one argument is a vector. For max(v,
// 2) the 2 is widened to 2, 2, 2, and the call takes 6 floats and gives 3.
ValueType ExpressionParser::emitMathCall(std::int32_t id, const std::string& name,
                                         const std::vector<CallArgument>& arguments) {
    const auto n = static_cast<int>(arguments.size());
    bool anyVector = false;
    for (const CallArgument& argument : arguments)
        anyVector = anyVector || argument.type == ValueType::Vector;
    if (!anyVector) {
        append({.op = Opcode::Call,
                .arg = static_cast<std::uint8_t>(id),
                .count = static_cast<std::uint8_t>(n),
                .width = 1});
        return ValueType::Number;
    }
    // Each argument will occupy three floats once widened, so the limit is tested on 3 * n before
    // any code is changed.
    if (3 * n > maxStackFloats)
        fail(name + " takes too many vectors");
    // From the last argument, so the positions of those before stay valid.
    for (int i = n - 1; i >= 0; --i)
        if (arguments[i].type == ValueType::Number)
            insertInstruction(arguments[i].end, {.op = Opcode::Splat});
    append({.op = Opcode::CallEach,
            .arg = static_cast<std::uint8_t>(id),
            .count = static_cast<std::uint8_t>(3 * n),
            .width = 3});
    return ValueType::Vector;
}

// Fits the arguments to the row's signature, one letter per parameter: 's' takes a number only,
// 'v' repeats a number in all three components, and 'p' makes a number the x of a point. Relies on
// parseCall having checked the count, since the signature is indexed by argument.
ValueType ExpressionParser::emitTypedCall(std::int32_t id, const std::string& name,
                                          const std::vector<CallArgument>& arguments) {
    const BuiltinFunction& row = builtinEntry(id);
    const auto n = static_cast<int>(arguments.size());
    // Runs backwards because insertions shift all later code while the stored ranges are not
    // updated.
    for (int i = n - 1; i >= 0; --i) {
        const char letter = row.signature[static_cast<std::size_t>(i)];
        const CallArgument& argument = arguments[static_cast<std::size_t>(i)];
        if (letter == 's' && argument.type == ValueType::Vector)
            fail("argument " + std::to_string(i + 1) + " of " + name +
                 " is a number, not a vector");
        if (letter == 'v' && argument.type == ValueType::Number) {
            insertInstruction(argument.end, {.op = Opcode::Splat});
        } else if (letter == 'p' && argument.type == ValueType::Number) {
            // Both zeros go in right after the number, so 3 becomes the point 3, 0, 0.
            insertInstruction(argument.end, pushConstant(0.0f));
            insertInstruction(argument.end, pushConstant(0.0f));
        }
    }
    // Counts floats from the signature, which is right only because the loop above has widened the
    // given arguments. With signature "vs" and just the vector given, the default is pushed and
    // the count is 3 + 1 = 4.
    int floats = 0;
    for (int parameter = 0; parameter < row.maxArgs; ++parameter) {
        const bool number = row.signature[static_cast<std::size_t>(parameter)] == 's';
        floats += number ? 1 : 3;
        if (parameter < n)
            continue;
        // The defaults start at the second parameter, so a typed row must require at least one
        // argument. A vector parameter repeats its single default three times.
        const float value = row.defaults[parameter - 1];
        for (int k = 0; k < (number ? 1 : 3); ++k)
            append(pushConstant(value));
    }
    append({.op = Opcode::Call,
            .arg = static_cast<std::uint8_t>(id),
            .count = static_cast<std::uint8_t>(floats),
            .width = static_cast<std::uint8_t>(row.resultWidth)});
    return row.resultWidth == 3 ? ValueType::Vector : ValueType::Number;
}

// Accepts either quote mark and ends at the next one of the same kind, so the other kind may
// appear inside. There are no escapes, and an empty name is returned for the caller to judge.
std::string ExpressionParser::readQuoted() {
    skipSpace();
    const char quote = peek();
    if (atEnd() || (quote != '"' && quote != '\''))
        fail("expected a name in quotes");
    const std::size_t close = text_.find(quote, position_ + 1);
    if (close == std::string::npos)
        fail("the quotes are not closed");
    std::string quoted = text_.substr(position_ + 1, close - position_ - 1);
    position_ = close + 1;
    return quoted;
}

// Pushes no arguments: the map becomes a slot and the channel travels in the instruction's value,
// so both must be known while compiling.
ValueType ExpressionParser::parseMapCall(std::int32_t id, const std::string& name) {
    const bool colour = id == BuiltinColorMapRead;
    const std::string quoted = readQuoted();
    const std::string mapName = mapNameFromPath(quoted);
    // The name is looked up literally during compilation, so one that still holds substitution
    // characters is refused here.
    if (mapName.empty() || mapName.find_first_of("${}%") != std::string::npos)
        fail(name + "('" + quoted + "'): give the name of one of the groom's maps, map(\"name\")");

    // Luminance is the default, so map("name") and map("name", 4) compile to the same instruction.
    int channel = 4;
    skipSpace();
    if (peek() == ',') {
        if (colour)
            fail(name + " takes the map's name alone (it gives r, g, b)");
        ++position_;
        skipSpace();
        if (peek() == '"' || peek() == '\'') {
            channel = mapChannelOfName(readQuoted());
            if (channel < 0)
                fail("a map's channel is \"r\", \"g\", \"b\", \"a\" or \"luminance\"");
        } else {
            // The channel is a literal, not an expression: in map("a", 1+1) the 1 is read and the
            // plus then fails the test for ')'. The range test is written so that NaN fails it
            // too, which keeps the later cast exact.
            double value = 0.0;
            const std::size_t length = readNumberC(text_.c_str() + position_, value);
            if (length == 0 || !(value >= 0.0 && value <= 4.0) || value != std::floor(value))
                fail("a map's channel is 0 (r), 1 (g), 2 (b), 3 (a) or 4 (luminance)");
            position_ += length;
            channel = static_cast<int>(value);
        }
    }
    skipSpace();
    if (peek() != ')')
        fail("expected ')' after the arguments of " + name);
    ++position_;

    std::uint16_t slot = 0;
    // Keyed by the reduced name, so two paths that reduce to the same name share one slot and the
    // resolver is asked once.
    if (const auto found = mapSlots_.find(mapName); found != mapSlots_.end()) {
        slot = found->second;
    } else {
        std::shared_ptr<const ExpressionMap> map;
        // Without a resolver the map stays null and compilation succeeds with just the name
        // recorded; with one, a missing map is an error.
        if (environment_ && environment_->resolveMap) {
            map = environment_->resolveMap(mapName);
            if (!map && mapName != quoted)
                fail(name + "('" + quoted +
                     "'): XGen's paint maps do not carry over; Velloran reads the groom's own "
                     "maps by name, here '" +
                     mapName +
                     "', and the groom has none of that name (paint one in Maps > Paint, or "
                     "write map(\"name\"))");
            if (!map)
                fail("no map named '" + mapName + "' (Maps > Paint lists them)");
        }
        if (program_.mapNames.size() >= maxTableEntries)
            fail("the expression reads too many maps (65535 at most)");
        slot = static_cast<std::uint16_t>(program_.mapNames.size());
        // mapNames and maps are parallel tables indexed by the same slot, so they must grow
        // together.
        program_.mapNames.push_back(mapName);
        program_.maps.push_back(std::move(map));
        mapSlots_.emplace(mapName, slot);
    }
    append({.op = Opcode::Call,
            .arg = static_cast<std::uint8_t>(id),
            .count = 0,
            .width = static_cast<std::uint8_t>(colour ? 3 : 1),
            .slot = slot,
            .value = static_cast<float>(channel)});
    return colour ? ValueType::Vector : ValueType::Number;
}

} // namespace velloran::detail
