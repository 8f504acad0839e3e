/*
 * Warns when several nodes of one type use the same seed, for a fixed table of types. seedsOfType
 * collects the names and effective seeds of a type's nodes, and seedClashes groups them by seed
 * and turns each group of two or more into one message. Seeds are compared within a type only, so
 * a Flyaway and a Scatter with equal seeds raise nothing.
 */
#include "graph/GraphJson.h"
#include "graph/detail/joinTexts.h"
#include "graph/detail/textMember.h"
#include "graph/operatorCatalogue.h"
#include "graph/paramSpecs.h"

#include <nlohmann/json.hpp>

#include <map>

namespace velloran {

namespace {

using nlohmann::json;

// The reason lands in the middle of the warning sentence, so it is a clause without a capital or
// full stop.
struct SeededType {
    const char* type;
    const char* reason;
};

// Warned about in this order.
constexpr SeededType kSeededTypes[] = {
    {"Flyaway", "they pick the same strays"},
    {"Instance", "they pick the same strands"},
    {"Scales", "their scales vary alike"},
    {"Scatter", "their strands coincide (same roots and IDs)"},
};

} // namespace

std::vector<GraphJson::SeedRecord> GraphJson::seedsOfType(const std::string& type) const {
    const json* seedSpec = findParamSpec(operatorDescription(type), "seed");
    std::vector<SeedRecord> seeds;
    for (const json& node : nodesView()) {
        if (!node.is_object() || !detail::textMemberIs(node, "type", type))
            continue;
        const json* seed = nullptr;
        if (const auto params = node.find("params"); params != node.end() && params->is_object())
            if (const auto own = params->find("seed"); own != params->end())
                seed = &*own;
        // The type's default counts only when the node has no seed of its own. An own seed that is
        // no integer is not replaced by it; the node is left out instead.
        if (!seed && seedSpec)
            if (const auto fallback = seedSpec->find("default"); fallback != seedSpec->end())
                seed = &*fallback;
        // A seed written with a fraction or exponent draws differently: it does not count.
        if (seed && seed->is_number_integer())
            seeds.push_back(SeedRecord{node.value("name", std::string()), seed->get<int64_t>()});
    }
    return seeds;
}

std::vector<std::string> GraphJson::seedClashes() const {
    std::vector<std::string> warnings;
    for (const SeededType& seeded : kSeededTypes) {
        // The ordered map yields the warnings of a type by ascending seed, while the names in a
        // group keep the order of the nodes.
        std::map<int64_t, std::vector<std::string>> namesBySeed;
        for (SeedRecord& record : seedsOfType(seeded.type))
            namesBySeed[record.seed].push_back(std::move(record.name));
        for (const auto& [seed, names] : namesBySeed)
            if (names.size() > 1)
                warnings.push_back(detail::joinTexts(names, " and ") + " share seed " +
                                   std::to_string(seed) + ": " + seeded.reason +
                                   "; give each its own seed");
    }
    return warnings;
}

} // namespace velloran
