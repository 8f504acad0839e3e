/*
 * Converts parameter values between their variant form and JSON. Reading dispatches on the JSON
 * type and uses the specification's default just to settle numbers and nulls; objects become ramps
 * or map references, and arrays become vectors or ramps. Writing visits the variant and produces
 * forms that the reading side recognises by shape. The two name tables serve both directions, so
 * their order ties the text to the stored numbers. The ramp text parser and the object writer at
 * the end are thin layers over these two conversions.
 */
#include "graph/ParamValueJson.h"

#include "graph/GraphError.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace velloran {

namespace {

using nlohmann::json;

// The position in this table is the MapSource number: readMapRef casts the index to the enum and
// mapSourceName indexes with the enum, so both orders must agree.
constexpr std::array<const char*, 5> kMapSources = {"texture", "colorSet", "attribute",
                                                    "expression", "guide"};
// The position is the component number kept in MapRef, so "luminance" is stored as 4.
constexpr std::array<const char*, 5> kComponents = {"r", "g", "b", "a", "luminance"};

// 2^63: the first double past every 64-bit signed integer.
constexpr double kIntegerLimit = 9223372036854775808.0;

[[noreturn]] void throwUnsupported(const std::string& name) {
    throw GraphError("unsupported value for param '" + name + "'");
}

[[noreturn]] void throwOutOfRange(const json& value, const std::string& name) {
    throw GraphError("param '" + name + "': " + value.dump() + " is out of range for an integer");
}

bool isKeyPair(const json& key) {
    return key.is_array() && key.size() == 2 && key[0].is_number() && key[1].is_number();
}

// The size is tested before the elements are indexed, since indexing a const JSON array past its
// end is undefined. The caller must pass an array.
bool isVector(const json& value) {
    return value.size() == 3 && value[0].is_number() && value[1].is_number() &&
           value[2].is_number();
}

float narrowed(const json& number) { return static_cast<float>(number.get<double>()); }

// A JSON integer as a 64-bit signed value; an unsigned one past that range must not wrap.
long long integerOf(const json& value, const std::string& name) {
    // The library keeps non-negative parsed integers as unsigned, so 9223372036854775807 passes
    // here while 9223372036854775808 throws instead of turning negative.
    if (value.is_number_unsigned() &&
        value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        throwOutOfRange(value, name);
    return value.get<long long>();
}

// Fractions are cut toward zero, 2.9 to 2 and -2.9 to -2. Integers skip the trip through double,
// which would lose digits beyond 2^53.
long long truncatedInteger(const json& value, const std::string& name) {
    if (!value.is_number_float())
        return integerOf(value, name);
    const double truncated = std::trunc(value.get<double>());
    // The limits are uneven because -2^63 fits a 64-bit signed integer and 2^63 does not. Written
    // as a negated range test, the condition also throws for NaN, whose comparisons are false; the
    // cast below would be undefined for such values.
    if (!(truncated >= -kIntegerLimit && truncated < kIntegerLimit))
        throwOutOfRange(value, name);
    return static_cast<long long>(truncated);
}

// Expects keys already checked with isKeyPair. The keys may come in any order and are sorted here;
// the linear flag is left for the caller to set.
Ramp readRampKeys(const json& keys) {
    Ramp ramp;
    ramp.keys.reserve(keys.size());
    for (const json& key : keys)
        ramp.keys.push_back(RampKey{narrowed(key[0]), narrowed(key[1])});
    ramp.sortKeys();
    return ramp;
}

MapRef readMapRef(const json& value, const std::string& name) {
    MapRef ref;
    int found = 0;
    // The loop does not stop at the first match, so that an object naming two sources is counted
    // as 2 and refused below rather than resolved by table order.
    for (std::size_t source = 0; source < kMapSources.size(); ++source) {
        const auto member = value.find(kMapSources[source]);
        if (member == value.end())
            continue;
        ref.source = member->get<std::string>();
        ref.kind = static_cast<MapSource>(source);
        ++found;
    }
    if (found != 1)
        throw GraphError("map for param '" + name +
                         "' needs exactly one of texture, colorSet, attribute, expression, guide");
    const std::string component = value.value("component", std::string("r"));
    // Marks "not found" until a name matches, because 0 is already the valid component "r".
    ref.component = -1;
    for (std::size_t c = 0; c < kComponents.size(); ++c)
        if (component == kComponents[c])
            ref.component = static_cast<int>(c);
    if (ref.component < 0)
        throw GraphError("map for param '" + name + "': unknown component '" + component + "'");
    const auto min = value.find("min");
    const auto max = value.find("max");
    ref.min = min == value.end() ? 0.0f : narrowed(*min);
    ref.max = max == value.end() ? 1.0f : narrowed(*max);
    return ref;
}

ParamValue readArray(const json& value, const std::string& name) {
    // The vector test comes first: [1, 2, 3] is a vector, while [[0, 1], [0.5, 2], [1, 3]] also
    // has three elements but they are arrays, so it goes on to be read as ramp keys.
    if (isVector(value))
        return Vec3f{narrowed(value[0]), narrowed(value[1]), narrowed(value[2])};
    // Without this check an empty array would pass the loop below and become a ramp without keys.
    if (value.empty())
        throwUnsupported(name);
    for (const json& key : value)
        if (!isKeyPair(key))
            throwUnsupported(name);
    return readRampKeys(value);
}

// The default's kind wins over the way the number is spelled. With an integer default 3.7 gives 3,
// and with a double default 3 gives 3.0. With no default, or one of another kind, 3 stays an
// integer and 3.0 a double.
ParamValue readNumber(const json& value, const ParamValue* specDefault, const std::string& name) {
    if (specDefault && std::holds_alternative<long long>(*specDefault))
        return truncatedInteger(value, name);
    if (specDefault && std::holds_alternative<double>(*specDefault))
        return value.get<double>();
    if (value.is_number_float())
        return value.get<double>();
    return integerOf(value, name);
}

bool expectsNumber(const ParamValue* specDefault) {
    return specDefault && (std::holds_alternative<long long>(*specDefault) ||
                           std::holds_alternative<double>(*specDefault));
}

json writeRamp(const Ramp& ramp) {
    json keys = json::array();
    for (const RampKey& key : ramp.keys)
        keys.push_back(
            json::array({static_cast<double>(key.position), static_cast<double>(key.value)}));
    if (!ramp.linear)
        return keys;
    return json{{"keys", std::move(keys)}, {"linear", true}};
}

json writeMapRef(const MapRef& ref) {
    // A component outside the table is written as "r", which keeps the index inside kComponents.
    const bool knownComponent = ref.component >= 0 && ref.component < 5;
    return json{{mapSourceName(ref.kind), ref.source},
                {"component", knownComponent ? kComponents[ref.component] : kComponents[0]},
                {"min", static_cast<double>(ref.min)},
                {"max", static_cast<double>(ref.max)}};
}

} // namespace

ParamValue readParamValue(const json& value, const ParamValue* specDefault,
                          const std::string& name) {
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::string:
        return value.get<std::string>();
    case json::value_t::object: {
        const auto keys = value.find("keys");
        // The "keys" member alone separates a ramp object from a map reference, so an object with
        // neither "keys" nor a source fails in readMapRef with the map message.
        if (keys == value.end())
            return readMapRef(value, name);
        // Reads the inner value by the general rules, so "keys" can also yield something that is
        // not a ramp: [1, 2, 3] gives a vector, which the test below turns into an error.
        ParamValue read = readParamValue(*keys, specDefault, name);
        Ramp* ramp = std::get_if<Ramp>(&read);
        if (!ramp)
            throw GraphError("ramp for param '" + name + "' needs keys [[position, value], ...]");
        ramp->linear = value.value("linear", false);
        return read;
    }
    case json::value_t::array:
        return readArray(value, name);
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return readNumber(value, specDefault, name);
    case json::value_t::null:
        if (expectsNumber(specDefault))
            return *specDefault;
        throwUnsupported(name);
    default:
        throwUnsupported(name);
    }
}

json writeParamValue(const ParamValue& value) {
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Vec3f>)
                return json::array(
                    {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)});
            else if constexpr (std::is_same_v<T, Ramp>)
                return writeRamp(v);
            else if constexpr (std::is_same_v<T, MapRef>)
                return writeMapRef(v);
            else
                return json(v);
        },
        value);
}

Ramp parseRampJson(const std::string& text) {
    // With exceptions switched off, the library reports bad syntax as a discarded value, which is
    // turned into a GraphError here.
    const json value = json::parse(text, nullptr, false);
    if (value.is_discarded())
        throw GraphError("ramp: malformed JSON");
    // There is no default to fall back on, so the text "null" throws as unsupported.
    ParamValue read = readParamValue(value, nullptr, "ramp");
    Ramp* ramp = std::get_if<Ramp>(&read);
    if (!ramp)
        throw GraphError("ramp: needs keys [[position, value], ...]");
    // The explicit move is needed because the ramp is reached through a pointer into the variant;
    // returning *ramp would copy its keys.
    return std::move(*ramp);
}

std::string paramValuesJson(const std::map<std::string, ParamValue>& values) {
    json object = json::object();
    for (const auto& [name, value] : values)
        object[name] = writeParamValue(value);
    return object.dump();
}

const char* mapSourceName(MapSource source) {
    const int index = static_cast<int>(source);
    return index >= 0 && index < static_cast<int>(kMapSources.size()) ? kMapSources[index]
                                                                      : kMapSources[0];
}

} // namespace velloran
