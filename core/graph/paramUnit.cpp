/*
 * Finds what a param measures by asking sources in a fixed order: the catalogue specification,
 * then a Script declaration, then, for a Compound, the inner param its "expose" entry points at.
 * That last step calls paramUnit again on the inner node, so the two functions recurse through
 * nested compounds and carry the depth along. A catalogue unit may hang on another param of the
 * same node, which unitWhenHolds reads through effectiveParamValue.
 */
#include "graph/paramUnit.h"

#include "graph/detail/compoundExposure.h"
#include "graph/detail/jsonText.h"
#include "graph/nodeCatalogJson.h"
#include "graph/nodeParamSpec.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

// A declaration without "type" counts as a number; a kind other than length and number gives empty
// text.
std::string scriptDeclarationUnit(const Json& declaration) {
    const auto type = declaration.find("type");
    const std::string_view kind = type == declaration.end()
                                      ? std::string_view("number")
                                      : std::string_view(type->get_ref<const std::string&>());
    if (kind == "length")
        return "length";
    if (kind == "number")
        return std::string(detail::jsonText(declaration, "unit"));
    return {};
}

// The unit of the inner param a Compound's "expose" entry names; empty when any step is
// missing or mistyped, or the entry holds no ".".
std::string exposedParamUnit(const Json& node, const std::string& name, int depth) {
    const detail::CompoundExposure exposure = detail::compoundExposure(node, name);
    if (exposure.node == nullptr || !exposure.hasDot)
        return {};
    return paramUnit(*exposure.node, exposure.param, depth + 1);
}

} // namespace

Json effectiveParamValue(const Json& node, const std::string& name) {
    if (const Json* params = detail::objectMember(node, "params")) {
        // The key's presence decides: a stored null is returned as it is and does not fall back to
        // the default.
        const auto it = params->find(name);
        if (it != params->end())
            return *it;
    }
    if (const Json* spec = nodeParamSpec(node, name, 0)) {
        const auto value = spec->find("default");
        return value == spec->end() ? Json() : *value;
    }
    return Json();
}

bool unitWhenHolds(const Json& node, const Json& condition) {
    if (!condition.is_object())
        return true;
    const std::string param(detail::jsonText(condition, "param"));
    if (param.empty())
        return true;
    const Json value = effectiveParamValue(node, param);
    // Texts compare without their quotes and other values by their dump, so true matches "true"
    // and 2 matches "2".
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    const auto in = condition.find("in");
    if (in == condition.end() || !in->is_array())
        return false;
    for (const Json& allowed : *in)
        if (allowed.is_string() && allowed.get_ref<const std::string&>() == text)
            return true;
    return false;
}

std::string paramUnit(const Json& node, const std::string& name, int depth) {
    // Bounds the recursion, so a long chain of exposures ends without a unit instead of growing
    // the stack.
    if (depth > 16)
        return {};
    const std::string type(detail::jsonText(node, "type"));
    const Json* spec = catalogParamSpec(type, name);
    if (spec == nullptr) {
        if (const Json* declaration = scriptParamSpec(node, name))
            return scriptDeclarationUnit(*declaration);
        if (type == "Compound")
            return exposedParamUnit(node, name, depth);
        return {};
    }
    const auto condition = spec->find("unitWhen");
    if (condition != spec->end() && !unitWhenHolds(node, *condition))
        return {};
    return std::string(detail::jsonText(*spec, "unit"));
}

} // namespace velloran
