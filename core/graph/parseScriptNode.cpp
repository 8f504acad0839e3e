/*
 * Turns the JSON of a script node into a NodeDefinition and throws GraphError at the first rule it
 * breaks. Inputs, output, writes and script are read first, then the params one by one, since a
 * param's name is checked against the inputs and the params already read. For each param the type
 * decides which other members are allowed and how the default is read. The script is stored as
 * text and not compiled here.
 */
#include "graph/parseScriptNode.h"

#include "expression/BuiltinFunction.h"
#include "expression/builtinInputNames.h"
#include "graph/GraphError.h"
#include "graph/ParamValueJson.h"
#include "graph/detail/nodeFileFields.h"
#include "strands/Ramp.h"
#include "strands/asciiText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;
using detail::optionalNumber;
using detail::textField;

// Plain range tests, so the answer does not depend on the locale and bytes outside ASCII never
// count as letters.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

const char* const paramTypes[] = {"number", "length", "int", "bool", "enum", "color", "ramp"};

// Number and length share a kind, since they differ only in the unit. The -1 for an unknown type
// works because readParam takes a negative kind as the error.
std::int32_t kindOfType(const std::string& type) {
    if (type == "number" || type == "length")
        return ScriptParamNumber;
    if (type == "int")
        return ScriptParamInt;
    if (type == "bool")
        return ScriptParamBool;
    if (type == "enum")
        return ScriptParamChoice;
    if (type == "color")
        return ScriptParamColor;
    if (type == "ramp")
        return ScriptParamRamp;
    return -1;
}

// Searches the help table of the built-in functions, so a function listed there also reserves its
// name.
bool isScriptFunction(const std::string& name) {
    for (const BuiltinHelp& help : builtinHelpTable())
        if (help.name == name)
            return true;
    return false;
}

std::vector<Port> readInputs(const Json& object) {
    // The inputs used when the file gives none: a single one named "strands".
    Json inputs = Json::array({{{"name", "strands"}, {"type", "Strands"}}});
    if (const Json* given = detail::presentMember(object, "inputs"))
        inputs = *given;
    std::vector<Port> ports;
    try {
        // The list is wrapped in an object of its own because readDefinitionInputs takes text with
        // an "inputs" member.
        ports = readDefinitionInputs(Json{{"inputs", inputs}}.dump());
    } catch (const GraphError& error) {
        throw GraphError(std::string("inputs: ") + error.what());
    }
    if (ports.empty() || ports.front().type != PortType::Strands)
        throw GraphError("inputs: a script node takes strands first ({\"name\": \"strands\", "
                         "\"type\": \"Strands\"})");
    // The second input must be Guides and a third is refused whatever its type: with strands,
    // guides and one more, k = 2 throws and names the last.
    for (std::size_t k = 1; k < ports.size(); ++k)
        if (k > 1 || ports[k].type != PortType::Guides)
            throw GraphError("inputs: '" + ports[k].name +
                             "': a script node takes strands, then guides (for guidePoint) at "
                             "most");
    // At most two inputs get this far, so one comparison finds a duplicate.
    if (ports.size() == 2 && ports[1].name == ports[0].name)
        throw GraphError("inputs: two are named '" + ports[1].name + "'");
    return ports;
}

// Checks only and stores nothing: an absent output or one without a type passes, and a type that
// is given must be Strands.
void checkOutput(const Json& object) {
    const Json* output = detail::presentMember(object, "output");
    if (!output)
        return;
    if (!output->is_object())
        throw GraphError("\"output\" must be an object ({\"name\", \"type\"})");
    const std::string type = textField(*output, "type", "output: ");
    if (!type.empty() && type != "Strands")
        throw GraphError("\"output\": a script node gives Strands, not " + type);
}

bool isWritesEntry(const std::string& entry) {
    if (entry == "P" || entry == "width" || entry == "color")
        return true;
    // The prefix "channel." is 8 characters long, so "channel.wet" is judged by "wet". A bare
    // "channel." leaves an empty name, which isParamName refuses.
    return entry.rfind("channel.", 0) == 0 && isParamName(std::string_view(entry).substr(8));
}

std::vector<std::string> readWrites(const Json& object) {
    std::vector<std::string> writes;
    const Json* list = detail::presentMember(object, "writes");
    if (!list)
        return writes;
    if (!list->is_array())
        throw GraphError(
            "\"writes\" must be a list: \"P\", \"width\", \"color\", \"channel.name\"");
    for (const Json& element : *list) {
        // An element that is not text is shown by its dump, so the message for 5 reads '5'.
        const std::string shown = element.is_string() ? element.get<std::string>() : element.dump();
        if (!element.is_string() || !isWritesEntry(shown))
            throw GraphError("writes: '" + shown +
                             "' is none of \"P\", \"width\", \"color\", \"channel.name\" (a "
                             "channel's name: letters, digits and _)");
        if (std::find(writes.begin(), writes.end(), shown) != writes.end())
            throw GraphError("writes: '" + shown + "' is listed twice");
        writes.push_back(shown);
    }
    return writes;
}

// Never returns an empty list: readDefault takes the first choice when the param has no default
// and relies on there being one.
std::vector<std::string> readChoices(const Json& param, const std::string& context) {
    const Json* list = detail::presentMember(param, "choices");
    if (!list || !list->is_array() || list->empty())
        throw GraphError(context + "an enum param needs \"choices\" (a list of text)");
    std::vector<std::string> choices;
    for (const Json& choice : *list) {
        if (!choice.is_string() || choice.get<std::string>().empty())
            throw GraphError(context + "\"choices\" are text");
        const std::string text = choice.get<std::string>();
        if (std::find(choices.begin(), choices.end(), text) != choices.end())
            throw GraphError(context + "\"choices\" lists '" + text + "' twice");
        choices.push_back(text);
    }
    return choices;
}

// Whether a JSON number is a whole number a signed 64-bit integer holds; its value then.
std::optional<long long> wholeNumber(const Json& value) {
    // The library's integer test is also true for unsigned numbers, which must go on to the range
    // check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<long long>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        // 9223372036854775807 still fits; one more does not and is refused instead of wrapping to
        // a negative number.
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return std::nullopt;
        return static_cast<long long>(u);
    }
    if (!value.is_number_float())
        return std::nullopt;
    const double d = value.get<double>();
    // Within ±2^63, where the conversion is defined.
    if (d != std::floor(d) || !(std::fabs(d) < 9.2233720368547758e18))
        return std::nullopt;
    return std::llround(d);
}

// The param's default by type; throws the "is not" message for one of the wrong form.
ParamValue readDefault(const Json& param, const std::string& type,
                       const std::vector<std::string>& choices, const std::string& context) {
    const Json* value = detail::presentMember(param, "default");
    // Always throws, which is why the code after a call may use the value as checked. It
    // dereferences the default, so it may be called only when there is one.
    const auto refuse = [&](const char* expected) {
        throw GraphError(context + "\"default\" " + value->dump() + " is not " + expected);
    };
    if (type == "number" || type == "length") {
        if (!value)
            return 0.0;
        if (!value->is_number())
            refuse("a number");
        return value->get<double>();
    }
    if (type == "int") {
        // The long long literal selects the integer form of ParamValue; each branch must return
        // the form its type uses.
        if (!value)
            return 0LL;
        const std::optional<long long> whole = wholeNumber(*value);
        if (!whole)
            refuse("a whole number");
        return *whole;
    }
    if (type == "bool") {
        if (!value)
            return false;
        if (!value->is_boolean())
            refuse("true or false");
        return value->get<bool>();
    }
    if (type == "enum") {
        if (!value)
            return choices.front();
        if (!value->is_string() ||
            std::find(choices.begin(), choices.end(), value->get<std::string>()) == choices.end())
            refuse("one of the choices");
        return value->get<std::string>();
    }
    if (type == "color") {
        if (!value)
            return Vec3f{1.0f, 1.0f, 1.0f};
        if (!value->is_array() || value->size() != 3)
            refuse("a color [r, g, b]");
        // A null component keeps the 1 set here, so [0.5, null, 0] gives (0.5, 1, 0).
        float rgb[3] = {1.0f, 1.0f, 1.0f};
        for (std::size_t c = 0; c < 3; ++c) {
            const Json& component = (*value)[c];
            if (component.is_null())
                continue;
            if (!component.is_number())
                refuse("a color [r, g, b]");
            rgb[c] = component.get<float>();
        }
        return Vec3f{rgb[0], rgb[1], rgb[2]};
    }
    // The type left at this point is ramp, as readParam has refused unknown types.
    if (!value)
        return linearRamp(0.0f, 1.0f);
    try {
        return parseRampJson(value->dump());
    } catch (const std::exception&) {
        refuse("a ramp [[position, value], ...]");
    }
    // Not reached, since the try returns or refuse throws; it gives the function a return on every
    // path the compiler sees.
    return {};
}

// Validates one entry completely before adding it, so a refused param leaves the definition
// unchanged. The definition's inputs must be filled in already.
void readParam(const Json& param, std::size_t index, NodeDefinition& definition) {
    const std::string context = "params[" + std::to_string(index) + "]: ";
    if (!param.is_object())
        throw GraphError(context + "must be an object");
    const std::string name = textField(param, "name", context);
    if (!isParamName(name))
        throw GraphError(context + "\"name\" must be a word of letters, digits and _ ('" + name +
                         "')");
    // Scripts read params by name, so a param may not take the name of a built-in input or, below,
    // of a function.
    const std::vector<std::string>& builtins = builtinInputNames();
    if (std::find(builtins.begin(), builtins.end(), name) != builtins.end())
        throw GraphError(context + "'" + name +
                         "' is a name scripts read already (a built-in input): name the param "
                         "otherwise");
    if (isScriptFunction(name))
        throw GraphError(context + "'" + name +
                         "' is a script function's name: name the param otherwise");
    const bool inputName = std::any_of(definition.inputs.begin(), definition.inputs.end(),
                                       [&](const Port& port) { return port.name == name; });
    if (name == "definition" || name == "affect" || inputName)
        throw GraphError(context + "the name '" + name +
                         "' is taken (by the node itself or an input)");
    if (std::any_of(definition.params.begin(), definition.params.end(),
                    [&](const ParamSpec& spec) { return spec.name == name; }))
        throw GraphError(context + "two params are named '" + name + "'");
    // An absent type means number, so an entry with just a name is a number param with default 0.
    const std::string type =
        detail::presentMember(param, "type") ? textField(param, "type", context) : "number";
    const std::int32_t kind = kindOfType(type);
    if (kind < 0)
        throw GraphError(context + "\"type\" '" + type +
                         "' is none of number, length, int, bool, enum, color, ramp");
    const std::string label = textField(param, "label", context);
    const std::string description = textField(param, "description", context);
    const std::string unit = textField(param, "unit", context);
    const std::optional<double> min = optionalNumber(param, "min", context);
    const std::optional<double> max = optionalNumber(param, "max", context);
    const std::optional<double> softMin = optionalNumber(param, "softMin", context);
    const std::optional<double> softMax = optionalNumber(param, "softMax", context);
    // Equal limits pass: min 2 with max 2 is allowed, min 3 with max 2 is not.
    if (min && max && *min > *max)
        throw GraphError(context + "\"min\" is above \"max\"");
    const Json* mappable = detail::presentMember(param, "mappable");
    if (mappable && !mappable->is_boolean())
        throw GraphError(context + "\"mappable\" must be true or false");
    const bool isMappable = mappable && mappable->get<bool>();
    const bool isNumber = type == "number" || type == "length";
    if (isMappable && !isNumber)
        throw GraphError(context + "only number and length params are mappable");
    // One stray limit is enough to refuse a bool, enum, color or ramp param, soft limits included.
    if ((min || max || softMin || softMax) && !isNumber && type != "int")
        throw GraphError(context + "only number, length and int params have ranges");
    if (detail::presentMember(param, "unit") && type != "number")
        throw GraphError(context + "only a number param takes a \"unit\" (a length's is length)");
    const std::vector<std::string> choices =
        type == "enum" ? readChoices(param, context) : std::vector<std::string>{};

    ParamSpec spec(name, readDefault(param, type, choices, context), description);
    // The mark joins the description: "Size" becomes "Size (mappable)", and an empty description
    // becomes "(mappable)" without the leading space.
    if (isMappable)
        spec.description += description.empty() ? "(mappable)" : " (mappable)";
    // A length has a fixed unit and a number the one it declares, which may be empty; int, bool,
    // enum and ramp leave the field as it was.
    if (type == "length")
        spec.unit = "length";
    else if (type == "color")
        spec.unit = "color";
    else if (type == "number")
        spec.unit = unit;
    spec.choices = choices;
    spec.hardMin = min;
    spec.hardMax = max;
    spec.softMin = softMin;
    spec.softMax = softMax;
    // The three lists grow together, so one index means the same param in the specifications, the
    // labels and the script params.
    definition.params.push_back(std::move(spec));
    definition.paramLabels.push_back(std::string(trimBlanks(label)));
    // Only an int param hands its upper limit on to the script; for the others it stays in the
    // specification alone.
    definition.scriptParams.push_back({name, kind, kind == ScriptParamInt ? max : std::nullopt});
}

} // namespace

// The first character may not be a digit: "_a1" passes and "1a" does not. The empty test comes
// first because text[0] must exist.
bool isParamName(std::string_view text) {
    if (text.empty() || !(isAsciiLetter(text[0]) || text[0] == '_'))
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; });
}

NodeDefinition parseScriptNode(const std::string& text) {
    // With exceptions off, bad syntax gives a discarded value, which parseScriptNodeJson refuses
    // as no JSON object.
    return parseScriptNodeJson(Json::parse(text, nullptr, false));
}

NodeDefinition parseScriptNodeJson(const Json& object) {
    if (!object.is_object())
        throw GraphError("the node file is not a JSON object");
    NodeDefinition definition;
    // Must come before the params, which are checked against these names.
    definition.inputs = readInputs(object);
    checkOutput(object);
    definition.writes = readWrites(object);
    const Json* script = detail::presentMember(object, "script");
    // A script of blanks alone is refused, but the text is stored untrimmed, so positions in it
    // match the file.
    if (!script || !script->is_string() || trimBlanks(script->get<std::string>()).empty())
        throw GraphError("the node file needs a \"script\" (text): per point { ... }");
    definition.script = script->get<std::string>();
    if (const Json* params = detail::presentMember(object, "params")) {
        if (!params->is_array())
            throw GraphError("\"params\" must be a list");
        // The index goes along so that errors can name the entry.
        for (std::size_t k = 0; k < params->size(); ++k)
            readParam((*params)[k], k, definition);
    }
    return definition;
}

} // namespace velloran
