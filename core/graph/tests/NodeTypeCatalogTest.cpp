/*
 * Checks the node catalog: its lists of types and categories, the sort positions looked up in
 * them, and the labels made from type names. The order tests rest on the list sizes, since a name
 * that isn't listed sorts at the size itself. Labels also depend on the process-wide
 * OperatorRegistry, so the label test adds two types there before it asks for any.
 */
#include "graph/NodeTypeCatalog.h"
#include "graph/OperatorRegistry.h"
#include "graph/tests/TestOperator.h"

#include <gtest/gtest.h>

#include <set>

namespace velloran {
namespace {

TEST(NodeTypeCatalog, ListsEveryTypeAndCategoryOnce) {
    const auto& types = nodeTypeCatalog();
    EXPECT_EQ(types.size(), 69u);
    // A set drops repeats, so equal sizes mean that no name is listed twice.
    EXPECT_EQ(std::set<std::string>(types.begin(), types.end()).size(), types.size());
    const auto& categories = nodeCategories();
    ASSERT_EQ(categories.size(), 13u);
    EXPECT_EQ(categories[10], (std::pair<std::string, std::string>{"field", "Fields & Curves"}));
    EXPECT_EQ(categories[0].second, "Sources");
}

TEST(NodeTypeCatalog, OrdersPutUnlistedNamesLast) {
    struct Case {
        const char* type;
        int order;
    };
    // The 69 types fill positions 0 to 68, so "clump" and the empty name both get 69.
    const Case types[] = {
        {"Scalp", 0},   {"ImportCurves", 3}, {"SelfCollide", 26}, {"ToStrands", 50},
        {"Script", 67}, {"Cards", 68},       {"clump", 69},       {"", 69}};
    for (const Case& c : types)
        EXPECT_EQ(nodeTypeOrder(c.type), c.order) << c.type;
    // The lookup is case-sensitive: "games" is the last of 13 at 12, while "Games" counts as
    // unlisted and gets 13.
    const Case categories[] = {
        {"source", 0}, {"collide", 4}, {"games", 12}, {"Games", 13}, {"misc", 13}};
    for (const Case& c : categories)
        EXPECT_EQ(categoryOrder(c.type), c.order) << c.type;
}

TEST(NodeTypeCatalog, LabelsSplitWordsUnlessOneIsRegistered) {
    // A label given at registration replaces the split name. An empty one, as for CatalogPlain,
    // leaves the splitting in force.
    OperatorRegistry::instance().add(
        "CatalogLabelled", OperatorInfo{"source", "", "", "Linked Groom", false},
        [] { return std::make_unique<testkit::TestOperator>("CatalogLabelled"); });
    OperatorRegistry::instance().add("CatalogPlain", OperatorInfo{"source", "", "", "", false}, [] {
        return std::make_unique<testkit::TestOperator>("CatalogPlain");
    });
    struct Case {
        const char* type;
        const char* label;
    };
    // A space goes between a lower-case letter and the capital after it. "ABCDef" has no such
    // place, and in "noise2D" a digit stands before the capital, so both stay whole.
    const Case cases[] = {{"SelfCollide", "Self Collide"},
                          {"HairColor", "Hair Color"},
                          {"BlendNeighbors", "Blend Neighbors"},
                          {"ABCDef", "ABCDef"},
                          {"ToGuides", "To Guides"},
                          {"noise2D", "noise2D"},
                          {"CatalogLabelled", "Linked Groom"},
                          {"CatalogPlain", "Catalog Plain"},
                          {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(nodeTypeLabel(c.type), c.label) << c.type;
    EXPECT_TRUE(operatorInfo("CatalogPlain"));
}

} // namespace
} // namespace velloran
