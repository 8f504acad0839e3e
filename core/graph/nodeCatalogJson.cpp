#include "graph/nodeCatalogJson.h"

#include "graph/detail/jsonText.h"
#include "graph/operatorDescriptions.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <unordered_map>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

// The catalogue with an index over it: a graph scaling looks up a type and a param for every
// param of every node, and the insertion-ordered object only searches linearly.
struct IndexedCatalog {
    struct TypeEntry {
        const Json* description = nullptr;
        // The first description of each param name.
        std::unordered_map<std::string_view, const Json*> params;
    };

    Json catalog = Json::object();
    std::unordered_map<std::string_view, TypeEntry> types;

    IndexedCatalog() {
        for (Json& description : Json::parse(operatorDescriptionsJson())) {
            std::string type(detail::jsonText(description, "type"));
            catalog[std::move(type)] = std::move(description);
        }
        // Indexed only once the catalogue is complete: the views and pointers point into it.
        for (auto it = catalog.cbegin(); it != catalog.cend(); ++it) {
            const Json& description = it.value();
            TypeEntry& entry = types[it.key()];
            entry.description = &description;
            const auto params = description.find("params");
            if (params == description.end() || !params->is_array())
                continue;
            for (const Json& spec : *params)
                if (spec.is_object())
                    entry.params.try_emplace(detail::jsonText(spec, "name"), &spec);
        }
    }

    const TypeEntry* find(const std::string& type) const {
        const auto it = types.find(type);
        return it == types.end() ? nullptr : &it->second;
    }
};

const IndexedCatalog& indexedCatalog() {
    static const IndexedCatalog catalog;
    return catalog;
}

} // namespace

const Json& nodeCatalogJson() { return indexedCatalog().catalog; }

const Json* nodeTypeDescription(const std::string& type) {
    const IndexedCatalog::TypeEntry* entry = indexedCatalog().find(type);
    return entry ? entry->description : nullptr;
}

std::string nodeTypeRole(const std::string& type) {
    const Json* description = nodeTypeDescription(type);
    if (description == nullptr || !description->is_object())
        return {};
    const auto role = description->find("role");
    return role != description->end() && role->is_string() ? role->get<std::string>()
                                                           : std::string();
}

const Json* catalogParamSpec(const std::string& type, const std::string& param) {
    const IndexedCatalog::TypeEntry* entry = indexedCatalog().find(type);
    if (entry == nullptr)
        return nullptr;
    const auto it = entry->params.find(param);
    return it == entry->params.end() ? nullptr : it->second;
}

} // namespace velloran
