#include "graph/libraryReference.h"

#include "graph/GraphError.h"
#include "graph/detail/uniqueNames.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

using nlohmann::json;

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

std::string libraryNodeToGraphNode(const LibraryNode& entry,
                                   [[maybe_unused]] std::optional<double> groomSize) {
    if (!entry.error.empty() || entry.definitionText.empty())
        throw GraphError("library node '" + entry.id + "': " + entry.error);
    return json{{"definition", json::parse(entry.definitionText)}}.dump();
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
