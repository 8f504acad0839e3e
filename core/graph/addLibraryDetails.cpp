/*
 * Copies display text from a library node's definition into its description and compares the
 * definition's version with the one findLibraryNode reports for the same id. Header fields of the
 * wrong JSON type count as missing instead of throwing; only the id is mandatory.
 */
#include "graph/addLibraryDetails.h"

#include "graph/libraryReference.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace velloran {

namespace {

using nlohmann::json;

int64_t definitionVersion(const json& definition) {
    const auto version = definition.find("version");
    if (version == definition.end())
        return 0;
    // An unsigned version above the int64_t maximum is clamped to it, since a plain cast would
    // turn it negative and make it look older than any release.
    if (version->is_number_unsigned())
        return static_cast<int64_t>(
            std::min<uint64_t>(version->get<uint64_t>(), std::numeric_limits<int64_t>::max()));
    return version->is_number_integer() ? version->get<int64_t>() : 0;
}

std::string textOr(const json& object, const char* key, const std::string& fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

} // namespace

void addLibraryDetails(json& description, const json& definition) {
    const std::string id = definition.at("id").get<std::string>();
    const int64_t version = definitionVersion(definition);
    const std::optional<LibraryNode> entry = findLibraryNode(id);
    const int64_t latest = entry ? entry->version : 0;

    std::string label = textOr(definition, "label", id);
    // A label that is present but empty also gives way to the id.
    description["label"] = label.empty() ? id : label;
    if (const auto text = definition.find("description");
        text != definition.end() && text->is_string())
        description["description"] = *text;

    // With no library entry, latest is 0 and updateAvailable is false whatever the version; with
    // an entry, version 2 against latest 3 gives true.
    json library = {{"id", id},
                    {"version", version},
                    {"latest", latest},
                    {"updateAvailable", entry && version < latest},
                    {"embedded", definition.contains("graph") || definition.contains("script")},
                    {"kind", definition.contains("script") ? "script" : "compound"}};
    for (const char* key : {"category", "author", "license", "icon"})
        library[key] = textOr(definition, key, std::string());
    description["library"] = std::move(library);
}

} // namespace velloran
