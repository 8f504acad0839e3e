/*
 * Adds a node to the graph from a type, an optional name and JSON params. A library type is first
 * turned into a Script or Compound node carrying its definition, then goes through the same
 * function once more as an ordinary type. An ordinary node gets its name, scaled defaults, seed
 * and position on a local JSON object, which is completed and only then appended, so a throw
 * before that leaves the node list as it was.
 */
#include "graph/GraphError.h"
#include "graph/GraphJson.h"
#include "graph/applyNodeParamsJson.h"
#include "graph/completeNode.h"
#include "graph/libraryReference.h"
#include "graph/operatorCatalogue.h"
#include "graph/paramSpecs.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace velloran {

namespace {

using nlohmann::json;

// New nodes go this far right of the rightmost node.
constexpr double kNodeSpacing = 240.0;

json paramsObject(const std::string& params) {
    // Parsing with exceptions off yields a discarded value for malformed text. That is not an
    // object either, so the one check below covers both cases.
    json object = params.empty() ? json::object() : json::parse(params, nullptr, false);
    if (!object.is_object())
        throw GraphError("a node's params are a JSON object");
    return object;
}

// The largest stored x, a node without a "ui" object counting as 0, plus the spacing; 0 for an
// empty graph.
double nextX(const json& nodes) {
    if (nodes.empty())
        return 0.0;
    // Starting at minus infinity keeps graphs lying wholly at negative x correct: a rightmost node
    // at -500 gives -260, where a start of 0 would give 240.
    double largest = -std::numeric_limits<double>::infinity();
    for (const json& node : nodes) {
        const json ui = node.value("ui", json());
        largest = std::max(largest, ui.is_object() ? ui.value("x", 0.0) : 0.0);
    }
    return largest + kNodeSpacing;
}

// A seed above every seed of the type in use when the type's default seed is taken; the
// default (left to completion) otherwise.
void chooseSeed(const GraphJson& graph, const std::string& type, const json& description,
                json& params) {
    // A seed given by the caller is kept even when another node already uses it.
    const json* seedSpec = findParamSpec(description, "seed");
    if (!seedSpec || params.contains("seed"))
        return;
    const json fallback = seedSpec->value("default", json());
    if (!fallback.is_number_integer())
        return;
    const std::vector<GraphJson::SeedRecord> seeds = graph.seedsOfType(type);
    const int64_t taken = fallback.get<int64_t>();
    if (std::none_of(seeds.begin(), seeds.end(),
                     [&](const GraphJson::SeedRecord& seed) { return seed.seed == taken; }))
        return;
    // The list cannot be empty here, because some node holds the default. With default 1 and seeds
    // 1 and 7 in use the new seed is 8; with only 7 in use the default 1 is free and nothing is
    // stored.
    const auto largest =
        std::max_element(seeds.begin(), seeds.end(),
                         [](const GraphJson::SeedRecord& a, const GraphJson::SeedRecord& b) {
                             return a.seed < b.seed;
                         });
    // Wraps around past the largest seed instead of overflowing.
    params["seed"] = static_cast<int64_t>(static_cast<uint64_t>(largest->seed) + 1);
}

} // namespace

std::string GraphJson::addNode(const std::string& type, const std::string& name,
                               const std::string& params, std::optional<double> x,
                               std::optional<double> y, std::optional<double> scale) {
    if (const std::string id = libraryIdOf(type); !id.empty()) {
        const std::optional<LibraryNode> entry = findLibraryNode(id);
        if (!entry)
            throw GraphError("no library node " + quoted(id) + " in the node folders");
        json object = paramsObject(params);
        // The library's definition replaces any "definition" given in params, while the other
        // params pass through.
        object["definition"] = json::parse(libraryNodeToGraphNode(*entry, scale)).at("definition");
        const std::string libraryType = entry->kind == "script" ? "Script" : "Compound";
        // The definition is scaled already.
        return addNode(libraryType,
                       name.empty() ? uniqueName(nodeNameFromLabel(entry->label)) : name,
                       object.dump(), x, y, std::nullopt);
    }

    const json& description = operatorDescription(type);
    const std::string chosen = name.empty() ? uniqueName(type) : name;
    // A name given by the caller is never altered to make it unique; a clash throws instead.
    if (hasNode(chosen))
        throw GraphError("a node named " + quoted(chosen) + " exists");
    json object = paramsObject(params);
    if (scale)
        object = json::parse(applyNodeParamsJson(type, object.dump(), scale));
    // This must run before the node is appended and before completion: a "seed" already in the
    // params would end the choice early.
    chooseSeed(*this, type, description, object);

    json node = {{"name", chosen},
                 {"type", type},
                 {"version", description.value("version", 1)},
                 {"params", std::move(object)},
                 {"ui", {{"x", x ? *x : nextX(nodesView())}, {"y", y ? *y : 0.0}}}};
    completeNode(node, 0);
    nodes().push_back(std::move(node));
    return chosen;
}

} // namespace velloran
