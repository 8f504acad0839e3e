/*
 * Links the node library to graph JSON: it converts between ids and "node:" types, turns entries
 * into params for new nodes, and fills in the definition of a node that refers to an entry by id.
 * libraryNodeToGraphNode can rescale by groom size over node size; scripts have their param values
 * multiplied directly, while compounds pass through scaleGraphText and then have their exposed
 * params refitted. expandLibraryReference never rescales, and falls back to a placeholder when the
 * library offers no usable definition.
 */
#include "graph/libraryReference.h"

#include "graph/GraphError.h"
#include "graph/detail/uniqueNames.h"
#include "graph/scaleGraphText.h"
#include "graph/unitScale.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kLibraryPrefix = "node:";

Json placeholderDefinition(const std::string& id) {
    // Without a "script" member, the placeholder makes expandLibraryReference report "Compound".
    return Json{{"vlnode", 1},
                {"id", id},
                {"inputs", Json::array({Json{{"name", "strands"}, {"type", "Strands"}}})}};
}

Json libraryDefinition(const std::string& id) {
    if (const std::optional<LibraryNode> entry = findLibraryNode(id)) {
        Json definition = Json::parse(entry->definitionText, nullptr, false);
        // A definition text that does not parse falls through to the placeholder, just like an
        // unknown id.
        if (!definition.is_discarded())
            return definition;
    }
    return placeholderDefinition(id);
}

// A definition may be embedded as an object or held as a string of JSON text; both forms are
// recognized.
bool holdsScript(const Json& definition) {
    if (definition.is_object())
        return definition.contains("script");
    return definition.is_string() && isScriptNodeText(definition.get<std::string>());
}

// The bounds that fitExposedParams multiplies. "default" is left out because that function
// replaces it with the inner value instead.
const char* const kRangeMembers[] = {"min", "max", "softMin", "softMax"};

void scaleScriptParams(Json& definition, double f) {
    const auto params = definition.find("params");
    if (params == definition.end() || !params->is_array())
        return;
    for (Json& param : *params) {
        if (!param.is_object())
            continue;
        // A param without a type counts as a number.
        const std::string type = param.value("type", std::string("number"));
        if (type != "number" && type != "length")
            continue;
        // A "length" param is scaled as a length whatever its "unit" says; a number goes by its
        // "unit", empty when missing.
        const std::string unit = type == "length" ? type : param.value("unit", std::string());
        const std::optional<double> scale = unitScale(unit, f);
        // Without a scale for the unit, the values stay as they are.
        if (!scale || *scale == 1.0)
            continue;
        for (const char* key : {"default", "min", "max", "softMin", "softMax"}) {
            const auto value = param.find(key);
            if (value != param.end() && value->is_number())
                *value = value->get<double>() * *scale;
        }
    }
}

// The inner node's value of the exposed target, or null.
const Json* innerValue(const Json& definition, const std::string& target) {
    // Splits at the first dot: "clump.size.x" means param "size.x" of node "clump".
    const std::size_t dot = target.find('.');
    if (dot == std::string::npos)
        return nullptr;
    const std::string node = target.substr(0, dot);
    const std::string param = target.substr(dot + 1);
    const Json* found = nullptr;
    const auto graph = definition.find("graph");
    if (graph == definition.end() || !graph->is_object() || !graph->contains("nodes") ||
        !(*graph)["nodes"].is_array())
        return nullptr;
    for (const Json& inner : (*graph)["nodes"]) {
        // A node with the right name but without the param does not end the search; a later node
        // of the same name can still supply it.
        if (!inner.is_object() || inner.value("name", Json()) != node)
            continue;
        const auto params = inner.find("params");
        if (params != inner.end() && params->is_object() && params->contains(param)) {
            found = &(*params)[param];
            break;
        }
    }
    return found;
}

// Exposed defaults and their ranges follow the rescaled inner values.
void fitExposedParams(Json& definition) {
    // scaledCompound calls this even when the factor is too close to 1 to scale, so exposed
    // defaults take the inner values in that case too.
    const auto params = definition.find("params");
    if (params == definition.end() || !params->is_array())
        return;
    for (Json& entry : *params) {
        if (!entry.is_object() || !entry.contains("target") || !entry["target"].is_string())
            continue;
        const Json* value = innerValue(definition, entry["target"].get<std::string>());
        if (!value)
            continue;
        const auto given = entry.find("default");
        if (given != entry.end() && given->is_number() && value->is_number() &&
            given->get<double>() != 0.0) {
            // The bounds keep their proportion to the default: with a default of 2, an inner value
            // of 5 and a max of 10, the ratio is 2.5 and the max becomes 25. A zero default allows
            // no ratio, and a negative or zero ratio would reverse or collapse the range, so the
            // bounds then stay put.
            const double ratio = value->get<double>() / given->get<double>();
            if (ratio > 0)
                for (const char* key : kRangeMembers) {
                    const auto bound = entry.find(key);
                    if (bound != entry.end() && bound->is_number())
                        *bound = bound->get<double>() * ratio;
                }
        }
        // Must come after the ratio, which needs the old default. The inner value is copied
        // whatever its JSON type, but an entry without a default gains none.
        if (given != entry.end())
            *given = *value;
    }
}

// nodeSize must be above 0, which the caller checks. A node of size 10 in a groom of size 30 gives
// a factor of 3.
Json scaledCompound(Json definition, double nodeSize, double groomSize) {
    const double f = groomSize / nodeSize;
    // The graph scaling's rule: closer to 1 than this leaves the values as they are.
    if (std::fabs(f - 1.0) >= 1e-6) {
        // scaleGraphText works on the text of a whole graph, so the definition is wrapped as the
        // only node of a temporary one and taken back out of the same place afterwards.
        const Json graph{{"version", 1},
                         {"size", nodeSize},
                         {"nodes", Json::array({Json{{"name", "n"},
                                                     {"type", "Compound"},
                                                     {"params", {{"definition", definition}}}}})},
                         {"connections", Json::array()},
                         {"output", "n"}};
        Json scaled = Json::parse(scaleGraphText(graph.dump(), f));
        definition = std::move(scaled["nodes"][0]["params"]["definition"]);
    }
    fitExposedParams(definition);
    return definition;
}

} // namespace

std::string libraryTypeOf(const std::string& id) { return std::string(kLibraryPrefix) + id; }

std::string libraryIdOf(const std::string& type) {
    if (type.size() < kLibraryPrefix.size() ||
        type.compare(0, kLibraryPrefix.size(), kLibraryPrefix) != 0)
        return {};
    return type.substr(kLibraryPrefix.size());
}

bool isScriptNodeText(const std::string& text) {
    // Text that does not parse gives a discarded value, which is not an object, so the answer is
    // false without an exception.
    const Json value = Json::parse(text, nullptr, false);
    return value.is_object() && value.contains("script");
}

std::optional<LibraryNode> findLibraryNode(const std::string& id) {
    for (LibraryNode& entry : nodeLibrary())
        if (entry.id == id && entry.error.empty())
            return std::move(entry);
    return std::nullopt;
}

std::string nodeNameFromLabel(const std::string& label) {
    std::string name;
    bool capitalizeNext = false;
    for (const char c : label) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) {
            // Separators before the first kept character capitalize nothing. A digit uses up the
            // pending capital: "a 2b" gives "a2b", while "2 big-hair" gives "2BigHair" and, with
            // the prefix below, "node2BigHair".
            capitalizeNext = !name.empty();
            continue;
        }
        name += capitalizeNext && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        capitalizeNext = false;
    }
    if (name.empty() || (name.front() >= '0' && name.front() <= '9'))
        name = "node" + name;
    return detail::lowerFirstLetter(std::move(name));
}

std::string libraryNodeToGraphNode(const LibraryNode& entry, std::optional<double> groomSize) {
    if (!entry.error.empty() || entry.definitionText.empty())
        throw GraphError("library node '" + entry.id + "': " + entry.error);
    Json definition = Json::parse(entry.definitionText);
    const auto size = definition.find("size");
    // A groom size of 0 or below, or not finite, counts as none: it would scale by 0 or infinity.
    if (groomSize && std::isfinite(*groomSize) && *groomSize > 0 && size != definition.end() &&
        size->is_number() && size->get<double>() > 0) {
        // Copied out before the definition is moved or edited, since the iterator cannot be relied
        // on after that.
        const double nodeSize = size->get<double>();
        if (definition.contains("script"))
            scaleScriptParams(definition, *groomSize / nodeSize);
        else
            definition = scaledCompound(std::move(definition), nodeSize, *groomSize);
        // Records the size the values now fit, so a later rescale starts from the right base.
        definition["size"] = *groomSize;
    }
    return Json{{"definition", std::move(definition)}}.dump();
}

std::string expandLibraryReference(const std::string& id, const std::string& params,
                                   std::string* type) {
    Json object = Json::parse(params.empty() ? std::string("{}") : params, nullptr, false);
    // Covers text that failed to parse as well as valid JSON of another kind.
    if (!object.is_object())
        object = Json::object();
    // A definition already in the params wins over the library's.
    if (!object.contains("definition"))
        object["definition"] = libraryDefinition(id);
    // Decided from the definition finally in place, so one supplied by the caller also sets the
    // type.
    if (type)
        *type = holdsScript(object["definition"]) ? "Script" : "Compound";
    return object.dump();
}

} // namespace velloran
