/*
 * Checks the catalogue of node types, one JSON object that maps each type name to its description,
 * and the lookups built on it. The catalogue is shared, and the lookups return pointers into it,
 * so several tests compare addresses and not just contents. Unknown names give null, or an empty
 * role, and never an exception.
 */
#include "graph/nodeCatalogJson.h"

#include "UnitProbeOperators.h"
#include "graph/operatorDescriptions.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace velloran {
namespace {

using Json = nlohmann::ordered_json;

TEST(NodeCatalogJson, KeysEveryDescriptionByItsType) {
    const Json& catalog = nodeCatalogJson();
    ASSERT_TRUE(catalog.is_object());
    ASSERT_TRUE(catalog.contains("UnitProbe"));
    for (auto it = catalog.begin(); it != catalog.end(); ++it)
        EXPECT_EQ(it.value().at("type"), it.key());
    // A second call must return the same object, or pointers handed out earlier would not belong
    // to the current catalogue.
    EXPECT_EQ(&nodeCatalogJson(), &catalog);
    EXPECT_EQ(nodeTypeDescription("UnitProbe"), &catalog.at("UnitProbe"));
    EXPECT_EQ(nodeTypeDescription("unitProbe"), nullptr);
}

TEST(NodeCatalogJson, RolesComeFromTheDescriptions) {
    // Counts the types that have a role, since the comparisons in the loop would also pass if
    // every role were empty.
    int withRole = 0;
    for (auto it = nodeCatalogJson().begin(); it != nodeCatalogJson().end(); ++it) {
        EXPECT_EQ(nodeTypeRole(it.key()), it.value().at("role")) << it.key();
        withRole += nodeTypeRole(it.key()).empty() ? 0 : 1;
    }
    EXPECT_GT(withRole, 0);
    // A type missing from the catalogue matches no role.
    EXPECT_EQ(nodeTypeRole("NoSuchType"), "");
    EXPECT_EQ(nodeTypeRole(""), "");
}

TEST(NodeCatalogJson, ParamSpecsPointIntoTheCatalogue) {
    const Json& params = nodeCatalogJson().at("UnitProbe").at("params");
    const Json* reach = catalogParamSpec("UnitProbe", "reach");
    ASSERT_NE(reach, nullptr);
    EXPECT_EQ(reach->at("unit"), "length");
    // The catalogue keeps members in the order they were added, so the text has "in" before
    // "param".
    EXPECT_EQ(reach->at("unitWhen").dump(), R"({"in":["relative"],"param":"mode"})");
    // Compares addresses, because an equal copy would pass a comparison by value.
    bool inCatalogue = false;
    for (const Json& spec : params)
        inCatalogue = inCatalogue || &spec == reach;
    EXPECT_TRUE(inCatalogue);
    EXPECT_EQ(catalogParamSpec("UnitProbe", "Reach"), nullptr);
    EXPECT_EQ(catalogParamSpec("UnitProbe", ""), nullptr);
    EXPECT_EQ(catalogParamSpec("NoSuchType", "reach"), nullptr);
}

TEST(ConcurrentNodeCatalogJson, ThreadsShareOneCatalogue) {
    // Sized before the threads start, so each thread writes only its own element and the vectors
    // need no lock.
    std::vector<const Json*> seen(4, nullptr);
    std::vector<const Json*> specs(4, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            // No call in this test comes before the threads, so when it runs alone they may be the
            // first to ask for the catalogue, all at once.
            seen[i] = &nodeCatalogJson();
            specs[i] = catalogParamSpec("UnitProbe", "length");
        });
    // Joining comes before the reads below; without it they would race with the writes.
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], &nodeCatalogJson());
        EXPECT_EQ(specs[i], catalogParamSpec("UnitProbe", "length"));
    }
}

} // namespace
} // namespace velloran
