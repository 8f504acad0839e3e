/*
 * Finds the description of a node's param by trying the catalogue, then the node's own script
 * declaration, then the inner node that a compound exposes. The pointers returned refer into the
 * catalogue or the given node and own nothing.
 */
#include "graph/nodeParamSpec.h"

#include "graph/detail/compoundExposure.h"
#include "graph/detail/jsonText.h"
#include "graph/nodeCatalogJson.h"

#include <nlohmann/json.hpp>

namespace velloran {

using Json = nlohmann::ordered_json;

const Json* scriptParamSpec(const Json& node, const std::string& param) {
    if (detail::jsonText(node, "type") != "Script")
        return nullptr;
    const Json* definition = detail::compoundDefinition(node);
    if (definition == nullptr)
        return nullptr;
    const auto declarations = definition->find("params");
    if (declarations == definition->end() || !declarations->is_array())
        return nullptr;
    for (const Json& declaration : *declarations)
        if (declaration.is_object() && detail::jsonText(declaration, "name") == param)
            return &declaration;
    return nullptr;
}

const Json* nodeParamSpec(const Json& node, const std::string& param, int depth) {
    const std::string type(detail::jsonText(node, "type"));
    // The catalogue goes first, so a param it describes for the type hides a declaration of the
    // same name in the node.
    if (const Json* spec = catalogParamSpec(type, param))
        return spec;
    if (const Json* spec = scriptParamSpec(node, param))
        return spec;
    // The limit ends the recursion for deeply nested compounds. A call at depth 16 may still
    // descend; at 17 only the catalogue and the script declaration are tried.
    if (type != "Compound" || depth > 16)
        return nullptr;
    const detail::CompoundExposure exposure = detail::compoundExposure(node, param);
    return exposure.node ? nodeParamSpec(*exposure.node, exposure.param, depth + 1) : nullptr;
}

std::string nodeParamKind(const Json& node, const std::string& param) {
    const Json* spec = nodeParamSpec(node, param, 0);
    return spec ? std::string(detail::jsonText(*spec, "kind")) : std::string();
}

} // namespace velloran
