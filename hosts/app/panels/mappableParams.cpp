/*
 * Joins the graph's nodes with the catalogue by type, so two nodes of one type each yield their
 * own entries. Whatever doesn't fit is skipped without an error: no node array, an unknown type,
 * or params that aren't an array.
 */
#include "app/panels/mappableParams.h"

#include "app/document/GroomDocument.h"
#include "brush/graphJsonObject.h"

#include <nlohmann/json.hpp>

namespace velloran::app {

std::vector<MappableParam> mappableParams(const GroomDocument& document) {
    std::vector<MappableParam> found;
    const auto nodes = document.graphJson.find("nodes");
    if (nodes == document.graphJson.end() || !nodes->is_array())
        return found;
    for (const nlohmann::json& node : *nodes) {
        const std::shared_ptr<const nlohmann::json> entry =
            document.catalogEntry(velloran::detail::textMemberOrEmpty(node, "type"));
        if (!entry || !entry->is_object())
            continue;
        const auto params = entry->find("params");
        if (params == entry->end() || !params->is_array())
            continue;
        const std::string name = velloran::detail::textMemberOrEmpty(node, "name");
        for (const nlohmann::json& param : *params) {
            const auto mappable = param.find("mappable");
            // The type is tested first because get<bool>() throws on anything else; a "mappable"
            // of 1 or "true" counts as unmarked.
            if (mappable == param.end() || !mappable->is_boolean() || !mappable->get<bool>())
                continue;
            found.push_back({name, velloran::detail::textMemberOrEmpty(param, "name"),
                             velloran::detail::textMemberOrEmpty(param, "description")});
        }
    }
    return found;
}

} // namespace velloran::app
