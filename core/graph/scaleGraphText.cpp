/*
 * Multiplies the sizes stored in a graph by per-unit factors, changing the parsed JSON in place.
 * For a node with a params object, the walk first collects value pointers, factors and kinds, then
 * writes the new values, then descends into a Compound's definition, and last adds scaled defaults
 * for params the node leaves unset. That order matters: defaults added earlier would be collected
 * with the stored values and scaled twice. A unit missing from the factors leaves its value alone.
 */
#include "graph/scaleGraphText.h"

#include "graph/detail/compoundExposure.h"
#include "graph/detail/jsonText.h"
#include "graph/nodeCatalogJson.h"
#include "graph/nodeParamSpec.h"
#include "graph/paramUnit.h"
#include "graph/parseGraphOrDefault.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

// An unknown unit gives none rather than 1, so callers skip the value and an integer there is not
// rewritten as a double.
std::optional<double> factorOf(const UnitFactors& factors, std::string_view unit) {
    const auto it = factors.find(unit);
    return it == factors.end() ? std::nullopt : std::optional<double>(it->second);
}

// The product is a double even when it is whole: an integer 2 with factor 1.5 is stored as 3.0.
Json scaledNumber(const Json& number, double factor) { return number.get<double>() * factor; }

Json scaledValue(const Json& value, const std::string& kind, double factor) {
    if (value.is_object()) {
        // An object of this kind passes through whole, even when it has min or max members.
        if (kind == "vec3")
            return value;
        Json scaled = value;
        for (const char* end : {"min", "max"}) {
            const auto it = scaled.find(end);
            if (it != scaled.end() && it->is_number())
                *it = scaledNumber(*it, factor);
        }
        // Storing the factor equals scaling a max of 1: with factor 2, an object holding only min
        // 0.5 becomes min 1.0 and max 2.0. A max that is present but no number is kept and blocks
        // this step.
        if (!scaled.contains("max"))
            scaled["max"] = factor;
        return scaled;
    }
    if (value.is_array()) {
        Json scaled = value;
        // Only the top level is visited, so nested arrays and elements that are no numbers keep
        // their values.
        for (Json& element : scaled)
            if (element.is_number())
                element = scaledNumber(element, factor);
        return scaled;
    }
    if (value.is_number())
        return scaledNumber(value, factor);
    return value;
}

// The scaled variables text, or none when nothing changed.
std::optional<Json> scaledVariables(const Json& variables, const UnitFactors& factors) {
    if (!variables.is_string())
        return std::nullopt;
    // The variables are JSON inside a string, parsed here and dumped back at the end. With
    // exceptions off, malformed text gives a discarded value, which then fails the object test.
    Json parsed = Json::parse(variables.get_ref<const std::string&>(), nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    bool changed = false;
    for (Json& variable : parsed) {
        if (!variable.is_object())
            continue;
        const auto unit = variable.find("unit");
        const auto value = variable.find("value");
        if (unit == variable.end() || !unit->is_string() || value == variable.end() ||
            !value->is_number())
            continue;
        if (const std::optional<double> factor =
                factorOf(factors, unit->get_ref<const std::string&>())) {
            *value = scaledNumber(*value, *factor);
            changed = true;
        }
    }
    // Reporting none lets callers keep the original string, whose spacing a dump would lose.
    if (!changed)
        return std::nullopt;
    return Json(parsed.dump());
}

// Decides whether a default is worth writing out. A plain number counts even when it is 0, but an
// array needs a number other than 0: [0, 0, 0] stays implicit while [0, 0.5, 0] counts.
bool hasScalableDefault(const Json& value) {
    if (value.is_number())
        return true;
    if (!value.is_array())
        return false;
    for (const Json& element : value)
        if (element.is_number() && !(element.get<double>() == 0.0))
            return true;
    return false;
}

} // namespace

Json scaleParamValue(const Json& value, const std::string& kind, const std::string& unit,
                     const UnitFactors& factors) {
    const std::optional<double> factor = factorOf(factors, unit);
    return factor ? scaledValue(value, kind, *factor) : value;
}

Json scaleExpressionVariables(const Json& variables, const UnitFactors& factors) {
    std::optional<Json> scaled = scaledVariables(variables, factors);
    return scaled ? std::move(*scaled) : variables;
}

void fitNodeDefaults(Json& node, const UnitFactors& factors) {
    const Json* entry = nodeTypeDescription(std::string(detail::jsonText(node, "type")));
    if (entry == nullptr || !entry->is_object())
        return;
    const auto specs = entry->find("params");
    if (specs == entry->end() || !specs->is_array())
        return;
    // Params of another kind than an object are left alone, because the assignment by name below
    // could fail on them.
    const auto params = node.find("params");
    if (params != node.end() && !params->is_object())
        return;
    for (const Json& spec : *specs) {
        if (!spec.is_object())
            continue;
        const std::string name(detail::jsonText(spec, "name"));
        const auto defaultValue = spec.find("default");
        if (name.empty() || defaultValue == spec.end() || !hasScalableDefault(*defaultValue))
            continue;
        // Looked up afresh for each spec: the assignment below may add the params key, and an
        // ordered_json object keeps its members in a vector, so that can invalidate an earlier
        // iterator. A param that is present counts as set even when it is null.
        const auto current = node.find("params");
        if (current != node.end() && current->contains(name))
            continue;
        const std::optional<double> factor = factorOf(factors, paramUnit(node, name, 0));
        if (!factor)
            continue;
        // Creates params when the node has none. A default of 0.5 with factor 2 is stored as 1.0.
        node["params"][name] =
            scaledValue(*defaultValue, std::string(detail::jsonText(spec, "kind")), *factor);
    }
}

void scaleGraphNodes(Json& graph, const UnitFactors& factors, int depth) {
    if (!graph.is_object())
        return;
    const auto nodes = graph.find("nodes");
    if (nodes == graph.end() || !nodes->is_array())
        return;
    for (Json& node : *nodes) {
        if (!node.is_object())
            continue;
        const auto params = node.find("params");
        if (params == node.end()) {
            fitNodeDefaults(node, factors);
            continue;
        }
        if (!params->is_object())
            continue;
        const std::string type(detail::jsonText(node, "type"));
        const bool compound = type == "Compound";
        // Every unit and kind is read before the first value changes, so conditions and
        // exposures see the values as they were.
        std::vector<std::pair<Json*, std::optional<double>>> scaled;
        // Runs parallel to the scaled list; the variables text gets an empty kind so that the
        // indices stay aligned.
        std::vector<std::string> kinds;
        for (auto it = params->begin(); it != params->end(); ++it) {
            // The inner graph is left to the recursion below, where its nodes resolve their own
            // units.
            if (compound && it.key() == "definition")
                continue;
            if (type == "Expression" && it.key() == "variables") {
                // An empty factor marks the variables text, in which each variable names its own
                // unit.
                scaled.emplace_back(&it.value(), std::nullopt);
                kinds.emplace_back();
                continue;
            }
            const std::optional<double> factor = factorOf(factors, paramUnit(node, it.key(), 0));
            if (!factor)
                continue;
            scaled.emplace_back(&it.value(), factor);
            kinds.push_back(nodeParamKind(node, it.key()));
        }
        // The collected pointers are still good here, since no param has been added or removed
        // since they were taken.
        for (std::size_t i = 0; i < scaled.size(); ++i) {
            Json& value = *scaled[i].first;
            if (!scaled[i].second) {
                if (std::optional<Json> variables = scaledVariables(value, factors))
                    value = std::move(*variables);
            } else {
                value = scaledValue(value, kinds[i], *scaled[i].second);
            }
        }
        // Graphs at depths 0 to 15 descend further, so one at depth 16 is still scaled but the
        // definitions inside it are not. This bounds the recursion.
        if (compound && depth < 16)
            if (Json* inner = detail::definitionGraph(node))
                scaleGraphNodes(*inner, factors, depth + 1);
        fitNodeDefaults(node, factors);
    }
}

std::string scaleGraphText(const std::string& text, double s) {
    // Tested before parsing, so a rejected scale hands back the same bytes instead of reformatted
    // JSON.
    if (!isUsefulScale(s))
        return text;
    Json graph = parseGraphOrDefault(text);
    if (graph.is_null())
        return text;
    scaleGraphNodes(graph, unitFactors(s), 0);
    return graph.dump();
}

} // namespace velloran
