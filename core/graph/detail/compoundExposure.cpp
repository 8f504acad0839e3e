#include "graph/detail/compoundExposure.h"

#include "graph/graphNodeLookups.h"

#include <nlohmann/json.hpp>

namespace velloran::detail {

using Json = nlohmann::ordered_json;

const Json* objectMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? &*it : nullptr;
}

Json* definitionGraph(Json& compound) {
    const auto params = compound.find("params");
    if (params == compound.end() || !params->is_object())
        return nullptr;
    const auto definition = params->find("definition");
    if (definition == params->end() || !definition->is_object())
        return nullptr;
    const auto graph = definition->find("graph");
    return graph == definition->end() ? nullptr : &*graph;
}

CompoundExposure compoundExposure(const Json& compound, const std::string& param) {
    const Json* params = objectMember(compound, "params");
    const Json* definition = params ? objectMember(*params, "definition") : nullptr;
    const Json* expose = definition ? objectMember(*definition, "expose") : nullptr;
    if (expose == nullptr)
        return {};
    const auto entry = expose->find(param);
    if (entry == expose->end() || !entry->is_string())
        return {};
    const std::string& target = entry->get_ref<const std::string&>();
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
