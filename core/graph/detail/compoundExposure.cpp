/*
 * Finds which inner node and param a Compound's exposed param stands for, walking from the node's
 * params to its definition and on to the graph and expose entries inside it. A missing step yields
 * null or an empty exposure instead of an error.
 */
#include "graph/detail/compoundExposure.h"

#include "graph/graphNodeLookups.h"

#include <nlohmann/json.hpp>

namespace velloran::detail {

using Json = nlohmann::ordered_json;

const Json* objectMember(const Json& object, const char* key) {
    // On a value that is not an object find gives end, so callers need not check the kind first.
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? &*it : nullptr;
}

const Json* compoundDefinition(const Json& node) {
    const Json* params = objectMember(node, "params");
    return params ? objectMember(*params, "definition") : nullptr;
}

Json* definitionGraph(Json& compound) {
    const Json* definition = compoundDefinition(compound);
    if (definition == nullptr)
        return nullptr;
    const auto graph = definition->find("graph");
    // The compound is ours to change, and so is its graph.
    return graph == definition->end() ? nullptr : const_cast<Json*>(&*graph);
}

CompoundExposure compoundExposure(const Json& compound, const std::string& param) {
    const Json* definition = compoundDefinition(compound);
    const Json* expose = definition ? objectMember(*definition, "expose") : nullptr;
    if (expose == nullptr)
        return {};
    const auto entry = expose->find(param);
    if (entry == expose->end() || !entry->is_string())
        return {};
    const std::string& target = entry->get_ref<const std::string&>();
    // Splits at the first point: noise.scale.x gives node noise and param scale.x. Without a point
    // the whole text names the node, and param stays empty.
    const std::size_t dot = target.find('.');
    const auto graph = definition->find("graph");
    if (graph == definition->end())
        return {};
    CompoundExposure exposure;
    exposure.node = findGraphNode(*graph, target.substr(0, dot));
    exposure.hasDot = dot != std::string::npos;
    if (exposure.hasDot)
        exposure.param = target.substr(dot + 1);
    return exposure;
}

} // namespace velloran::detail
