#include "graph/libraryReference.h"

#include "graph/GraphError.h"
#include "graph/detail/uniqueNames.h"
#include "graph/scaleGraphText.h"
#include "graph/unitScale.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace velloran {

namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kLibraryPrefix = "node:";

json placeholderDefinition(const std::string& id) {
    return json{{"vlnode", 1},
                {"id", id},
                {"inputs", json::array({json{{"name", "strands"}, {"type", "Strands"}}})}};
}

json libraryDefinition(const std::string& id) {
    if (const std::optional<LibraryNode> entry = findLibraryNode(id)) {
        json definition = json::parse(entry->definitionText, nullptr, false);
        if (!definition.is_discarded())
            return definition;
    }
    return placeholderDefinition(id);
}

bool holdsScript(const json& definition) {
    if (definition.is_object())
        return definition.contains("script");
    return definition.is_string() && isScriptNodeText(definition.get<std::string>());
}

const char* const kRangeMembers[] = {"min", "max", "softMin", "softMax"};

void scaleScriptParams(json& definition, double f) {
    const auto params = definition.find("params");
    if (params == definition.end() || !params->is_array())
        return;
    for (json& param : *params) {
        if (!param.is_object())
            continue;
        const std::string type = param.value("type", std::string("number"));
        if (type != "number" && type != "length")
            continue;
        const std::string unit = type == "length" ? type : param.value("unit", std::string());
        const std::optional<double> scale = unitScale(unit, f);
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
const json* innerValue(const json& definition, const std::string& target) {
    const std::size_t dot = target.find('.');
    if (dot == std::string::npos)
        return nullptr;
    const std::string node = target.substr(0, dot);
    const std::string param = target.substr(dot + 1);
    const json* found = nullptr;
    const auto graph = definition.find("graph");
    if (graph == definition.end() || !graph->is_object() || !graph->contains("nodes") ||
        !(*graph)["nodes"].is_array())
        return nullptr;
    for (const json& inner : (*graph)["nodes"]) {
        if (!inner.is_object() || inner.value("name", json()) != node)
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
void fitExposedParams(json& definition) {
    const auto params = definition.find("params");
    if (params == definition.end() || !params->is_array())
        return;
    for (json& entry : *params) {
        if (!entry.is_object() || !entry.contains("target") || !entry["target"].is_string())
            continue;
        const json* value = innerValue(definition, entry["target"].get<std::string>());
        if (!value)
            continue;
        const auto given = entry.find("default");
        if (given != entry.end() && given->is_number() && value->is_number() &&
            given->get<double>() != 0.0) {
            const double ratio = value->get<double>() / given->get<double>();
            if (ratio > 0)
                for (const char* key : kRangeMembers) {
                    const auto bound = entry.find(key);
                    if (bound != entry.end() && bound->is_number())
                        *bound = bound->get<double>() * ratio;
                }
        }
        if (given != entry.end())
            *given = *value;
    }
}

json scaledCompound(json definition, double nodeSize, double groomSize) {
    const double f = groomSize / nodeSize;
    // The graph scaling's rule: closer to 1 than this leaves the values as they are.
    if (std::fabs(f - 1.0) >= 1e-6) {
        const json graph{{"version", 1},
                         {"size", nodeSize},
                         {"nodes", json::array({json{{"name", "n"},
                                                     {"type", "Compound"},
                                                     {"params", {{"definition", definition}}}}})},
                         {"connections", json::array()},
                         {"output", "n"}};
        json scaled = json::parse(scaleGraphText(graph.dump(), f));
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
    const json value = json::parse(text, nullptr, false);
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
    json definition = json::parse(entry.definitionText);
    const auto size = definition.find("size");
    // A groom size of 0 or below, or not finite, counts as none: it would scale by 0 or infinity.
    if (groomSize && std::isfinite(*groomSize) && *groomSize > 0 && size != definition.end() &&
        size->is_number() && size->get<double>() > 0) {
        const double nodeSize = size->get<double>();
        if (definition.contains("script"))
            scaleScriptParams(definition, *groomSize / nodeSize);
        else
            definition = scaledCompound(std::move(definition), nodeSize, *groomSize);
        definition["size"] = *groomSize;
    }
    return json{{"definition", std::move(definition)}}.dump();
}

std::string expandLibraryReference(const std::string& id, const std::string& params,
                                   std::string* type) {
    json object = json::parse(params.empty() ? std::string("{}") : params, nullptr, false);
    if (!object.is_object())
        object = json::object();
    if (!object.contains("definition"))
        object["definition"] = libraryDefinition(id);
    if (type)
        *type = holdsScript(object["definition"]) ? "Script" : "Compound";
    return object.dump();
}

} // namespace velloran
