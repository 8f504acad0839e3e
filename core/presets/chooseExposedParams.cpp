/*
 * Decides which params of a look's inner nodes appear on its Compound, and under which names.
 * chooseExposedParams takes either the preset's own list, filtered by listedParams, or an
 * automatic pick, where automaticCandidates orders the nodes and firstExposable finds one param on
 * each. Both ways name their results through uniqueExposedName, which records each name in the
 * shared taken set, so earlier results get the plainer names.
 */
#include "presets/chooseExposedParams.h"

#include "graph/nodeCatalogJson.h"
#include "presets/detail/jsonTextString.h"
#include "strands/asciiText.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t automaticLimit = 6;

// The member, or a shared empty value of the wanted kind when it is missing.
const Json& memberOr(const Json& object, const char* key, const Json& fallback) {
    const auto it = object.find(key);
    return it == object.end() ? fallback : *it;
}

// Keeps the list's order and drops elements that are no object, name no exposable node, or name a
// param the node type's catalogue entry lacks.
std::vector<ExposedParam> listedParams(const Json& listed, const Json& innerNodes,
                                       std::set<std::string>& taken) {
    std::vector<ExposedParam> result;
    std::set<std::string> met;
    for (const Json& element : listed) {
        if (!element.is_object())
            continue;
        const std::string node = detail::jsonTextString(element, "node");
        const std::string param = detail::jsonTextString(element, "param");
        const Json* inner = findExposableNode(innerNodes, node);
        if (inner == nullptr ||
            catalogParamSpec(detail::jsonTextString(*inner, "type"), param) == nullptr)
            continue;
        // A repeated node and param pair is dropped before naming, so it uses up no name. The same
        // param on two nodes, such as a.size and b.size, counts as two.
        if (!met.insert(node + "." + param).second)
            continue;
        const auto name = element.find("name");
        // A missing or non-text name falls back to the param's; an empty text passes through and
        // is replaced in uniqueExposedName.
        const std::string wanted =
            name != element.end() && name->is_string() ? name->get<std::string>() : param;
        result.push_back({uniqueExposedName(wanted, node, param, taken), node, param});
    }
    return result;
}

bool isLookType(const std::string& type) {
    const std::vector<std::string>& types = lookNodeTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The pointers lead into innerNodes, which must stay unchanged while they are used. A node that is
// no object is skipped.
std::vector<const Json*> automaticCandidates(const Json& innerNodes) {
    std::vector<const Json*> candidates;
    if (!innerNodes.is_array())
        return candidates;
    // Types form the outer loop so that their order wins over the array's: Width, Clump, Curl in
    // the array come out as Clump, Curl, Width.
    for (const std::string& type : lookNodeTypes())
        for (const Json& node : innerNodes)
            if (node.is_object() && detail::jsonTextString(node, "type") == type)
                candidates.push_back(&node);
    for (const Json& node : innerNodes) {
        if (!node.is_object())
            continue;
        const std::string type = detail::jsonTextString(node, "type");
        const std::string role = nodeTypeRole(type);
        // The look types were added by the first pass; without this test they would be listed
        // twice.
        if (type != "Input" && type != "Compound" && role != "field" && role != "utility" &&
            !isLookType(type))
            candidates.push_back(&node);
    }
    return candidates;
}

// Whether a catalogue param can be offered as a plain number on this node: int or float, not
// advanced, and not driven from elsewhere.
bool qualifies(const Json& spec, const Json& params, const Json& paramInputs,
               const Json& paramControls, const std::string& name) {
    const std::string kind = detail::jsonTextString(spec, "kind");
    if (kind != "float" && kind != "int")
        return false;
    const auto advanced = spec.find("advanced");
    if ((advanced != spec.end() && advanced->is_boolean() && advanced->get<bool>()) ||
        detail::jsonTextString(spec, "group") == "Advanced")
        return false;
    // A param the node does not set passes, since its default applies; a stored value that is no
    // number rules it out.
    if (params.is_object())
        if (const auto value = params.find(name); value != params.end() && !value->is_number())
            return false;
    if (paramInputs.is_array() &&
        std::find(paramInputs.begin(), paramInputs.end(), Json(name)) != paramInputs.end())
        return false;
    return !(paramControls.is_object() && paramControls.contains(name));
}

// The name of the node's first param worth exposing, empty when none.
std::string firstExposable(const Json& node, const Json& entry) {
    // Static because memberOr returns a reference to its fallback, which has to outlive that call.
    static const Json emptyObject = Json::object();
    static const Json emptyArray = Json::array();
    const Json& params = memberOr(node, "params", emptyObject);
    const Json& paramInputs = memberOr(node, "paramInputs", emptyArray);
    const Json& paramControls = memberOr(node, "paramControls", emptyObject);
    const Json& specs = memberOr(entry, "params", emptyArray);
    if (!specs.is_array())
        return {};
    for (const Json& spec : specs) {
        if (!spec.is_object())
            continue;
        const std::string name = detail::jsonTextString(spec, "name");
        if (qualifies(spec, params, paramInputs, paramControls, name))
            return name;
    }
    return {};
}

std::vector<ExposedParam> automaticParams(const Json& innerNodes, std::set<std::string>& taken) {
    std::vector<ExposedParam> result;
    for (const Json* node : automaticCandidates(innerNodes)) {
        // The limit counts results, not candidates: nodes without a catalogue entry or a fitting
        // param are passed over and use up none of the six.
        if (result.size() >= automaticLimit)
            break;
        const Json* entry = nodeTypeDescription(detail::jsonTextString(*node, "type"));
        if (entry == nullptr)
            continue;
        const std::string param = firstExposable(*node, *entry);
        if (param.empty())
            continue;
        const std::string name = detail::jsonTextString(*node, "name");
        result.push_back({uniqueExposedName(param, name, param, taken), name, param});
    }
    return result;
}

} // namespace

const std::vector<std::string>& lookNodeTypes() {
    static const std::vector<std::string> types{"Clump", "Wet",    "Curl",      "Noise",
                                                "Braid", "Tangle", "Flyaway",   "Gravity",
                                                "Bend",  "Length", "HairColor", "Width"};
    return types;
}

// The result points into the array and is valid while the array is unchanged.
const Json* findExposableNode(const Json& nodes, const std::string& name) {
    if (!nodes.is_array())
        return nullptr;
    for (const Json& node : nodes)
        if (node.is_object() && detail::jsonTextString(node, "name") == name &&
            detail::jsonTextString(node, "type") != "Input")
            return &node;
    return nullptr;
}

std::string uniqueExposedName(const std::string& wanted, const std::string& node,
                              const std::string& param, std::set<std::string>& taken) {
    std::string name = wanted;
    // With amount taken, node Curl and param amount give CurlAmount, then CurlAmount2, CurlAmount3
    // and so on until one is free.
    if (name.empty() || taken.count(name) != 0) {
        std::string base = param;
        if (!base.empty())
            base.front() = asciiUpper(base.front());
        base = node + base;
        name = base;
        for (int suffix = 2; taken.count(name) != 0; ++suffix)
            name = base + std::to_string(suffix);
    }
    taken.insert(name);
    return name;
}

std::vector<ExposedParam> chooseExposedParams(const Json& preset, const Json& innerNodes,
                                              std::set<std::string> taken) {
    const auto listed = preset.find("exposed");
    // An array decides even when empty or when none of its elements fit; a missing or non-array
    // member leads to the automatic choice.
    if (listed != preset.end() && listed->is_array())
        return listedParams(*listed, innerNodes, taken);
    return automaticParams(innerNodes, taken);
}

} // namespace velloran
