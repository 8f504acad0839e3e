/*
 * Checks the warnings about nodes of one type that share a seed, and the two lookups beside them:
 * the seeds of a type and a param's description by name. The helpers build small node lists as
 * JSON, and clashesOf sends them through text and parseGraphJson, so a graph is read as it would
 * be from a file.
 */
#include "GraphTestOperators.h"
#include "graph/GraphJson.h"
#include "graph/operatorCatalogue.h"
#include "graph/paramSpecs.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using graphtest::thrownMessage;
using nlohmann::json;
using Warnings = std::vector<std::string>;

// Nodes of the type named "<prefix><i>" with these seeds; null leaves the seed unset.
json seeded(const std::string& type, const std::string& prefix, const std::vector<json>& seeds) {
    // Names count from 1, so the prefix "fly" with three seeds gives fly1, fly2 and fly3.
    json nodes = json::array();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        json node = {{"name", prefix + std::to_string(i + 1)}, {"type", type}};
        if (!seeds[i].is_null())
            node["params"] = {{"seed", seeds[i]}};
        nodes.push_back(std::move(node));
    }
    return nodes;
}

Warnings clashesOf(const json& nodes) {
    return parseGraphJson(json{{"nodes", nodes}}.dump()).seedClashes();
}

// Puts the nodes of several lists into one flat array, keeping their order.
json joined(std::initializer_list<json> parts) {
    json all = json::array();
    for (const json& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(SeedClashes, OneWarningPerSharedSeedOfOneType) {
    struct Case {
        json nodes;
        Warnings expected;
    };
    // An unset seed counts as the default 0 and so clashes with a written 0. Equal seeds in
    // different types do not clash, and neither do 2, 2.0 and "2", since only whole numbers are
    // compared. Warnings are ordered by type name and then by seed, so -1 comes before 5 and
    // Flyaway before Scales and Scatter, whatever the node order. The two Noise nodes share seed 1
    // without a warning.
    const Case cases[] = {
        {seeded("Scatter", "scatter", {nullptr, nullptr}),
         {"scatter1 and scatter2 share seed 0: their strands coincide (same roots and IDs); give "
          "each its own seed"}},
        {seeded("Scatter", "scatter", {0, nullptr}),
         {"scatter1 and scatter2 share seed 0: their strands coincide (same roots and IDs); give "
          "each its own seed"}},
        {seeded("Flyaway", "fly", {7, 7, 7}),
         {"fly1 and fly2 and fly3 share seed 7: they pick the same strays; give each its own "
          "seed"}},
        {joined({seeded("Scatter", "s", {3}), seeded("Instance", "i", {3})}), {}},
        {seeded("Scales", "scales", {2, 2.0, "2"}), {}},
        {seeded("Instance", "inst", {5, -1, 5, -1}),
         {"inst2 and inst4 share seed -1: they pick the same strands; give each its own seed",
          "inst1 and inst3 share seed 5: they pick the same strands; give each its own seed"}},
        {joined({seeded("Scatter", "s", {1, 1}), seeded("Scales", "c", {4, 4}),
                 seeded("Flyaway", "f", {9, 9}), seeded("Noise", "n", {1, 1})}),
         {"f1 and f2 share seed 9: they pick the same strays; give each its own seed",
          "c1 and c2 share seed 4: their scales vary alike; give each its own seed",
          "s1 and s2 share seed 1: their strands coincide (same roots and IDs); give each its own "
          "seed"}},
        {seeded("Scatter", "s", {1, 2, 3}), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clashesOf(c.nodes), c.expected) << c.nodes.dump();
}

TEST(SeedClashes, SeedsOfATypeAreWholeNumbersInNodeOrder) {
    // The third Scatter has seed 1.5, which is no whole number, so only two records are left; the
    // unset seed is listed with its default.
    GraphJson graph = parseGraphJson(json{
        {"nodes", joined({seeded("Scatter", "s", {4, nullptr, 1.5}), seeded("Noise", "n", {9})})}}
                                         .dump());
    const std::vector<GraphJson::SeedRecord> seeds = graph.seedsOfType("Scatter");
    ASSERT_EQ(seeds.size(), 2u);
    EXPECT_EQ(seeds[0].name, "s1");
    EXPECT_EQ(seeds[0].seed, 4);
    EXPECT_EQ(seeds[1].name, "s2");
    EXPECT_EQ(seeds[1].seed, 0) << "the type's default";
    // A known type without nodes gives an empty list, while an unknown type throws.
    EXPECT_TRUE(graph.seedsOfType("Clump").empty());
    EXPECT_EQ(thrownMessage([&] { graph.seedsOfType("Nope"); }), "unknown operator type 'Nope'");
}

TEST(SeedClashes, ParamDescriptionsAreFoundByName) {
    const json& scatter = operatorDescription("Scatter");
    ASSERT_NE(findParamSpec(scatter, "seed"), nullptr);
    // Compares addresses: the pointer leads into the description passed in, so it is valid only as
    // long as that object is.
    EXPECT_EQ(findParamSpec(scatter, "seed"), &scatter.at("params").at(1)) << "a reference into it";
    EXPECT_EQ(findParamSpec(scatter, "nope"), nullptr);
    // Params that are no list, missing params and a description that is no object give null
    // instead of throwing.
    EXPECT_EQ(findParamSpec(json{{"params", 3}}, "seed"), nullptr);
    EXPECT_EQ(findParamSpec(json::object(), "seed"), nullptr);
    EXPECT_EQ(findParamSpec(json::array(), "seed"), nullptr);
    // The number and the entry without a name are skipped, so the match is found at index 2.
    const json mixed = {{"params", {5, {{"default", 1}}, {{"name", "seed"}, {"default", 1}}}}};
    EXPECT_EQ(findParamSpec(mixed, "seed"), &mixed.at("params").at(2));
}

} // namespace
} // namespace velloran
