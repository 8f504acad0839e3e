/*
 * Checks the document's read-only queries against graphs that are incomplete, badly typed or out
 * of date. Such graphs are assigned to the document directly, and the queries have to answer with
 * defaults, nulls or false instead of failing. Descriptions come from the catalogue or, for
 * compounds, from the content of the node, and are handed out as shared pointers, so tests compare
 * pointers to tell which source answered. The last test reads sections that belong to the session.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "graph/defaultGraphText.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using namespace documenttest;
using nlohmann::json;

// A new groom whose graph is put in by hand, before anything was asked of it: graphs no
// command would take, for the queries to read.
std::unique_ptr<GroomDocument> documentWithGraph(json graph) {
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    // A plain assignment: no command checks the graph and the session is not given it, so the
    // session still holds its former one.
    document->graphJson = std::move(graph);
    return document;
}

json compound(const std::string& name, int inner) {
    // The inner node's name carries the number, so compounds with different numbers have different
    // definitions: 5 gives a node "in5", which is also the output.
    json nodes = json::array({{{"name", "in" + std::to_string(inner)}, {"type", "Noise"}}});
    return {{"name", name},
            {"type", "Compound"},
            {"params",
             {{"definition",
               {{"graph",
                 {{"version", 1},
                  {"nodes", nodes},
                  {"connections", json::array()},
                  {"output", "in" + std::to_string(inner)}}},
                {"inputs", json::array()},
                {"expose", json::array()}}}}}};
}

TEST(GroomDocumentQueries, AGraphWithoutNodesAnswersNothing) {
    std::unique_ptr<GroomDocument> document = documentWithGraph(json::object());
    EXPECT_TRUE(document->nodes().empty());
    EXPECT_EQ(document->node("noise"), nullptr);
    EXPECT_EQ(document->nodeSpec("noise"), nullptr);
    // The pair is the node's version and the newest known one; a missing node gives zeros, unlike
    // an unknown type, which gives ones.
    EXPECT_EQ(document->nodeVersion("noise"), (std::pair<int, int>{0, 0}));
    // A value that can be recognised afterwards: a failed query must not write to it. The null
    // pointer shows that a caller may leave out a coordinate.
    float x = 7.0f;
    EXPECT_FALSE(document->nodePosition("noise", &x, nullptr));
    EXPECT_EQ(x, 7.0f);
}

TEST(GroomDocumentQueries, MembersOfTheWrongTypeReadAsAbsent) {
    std::unique_ptr<GroomDocument> document = documentWithGraph(
        {{"nodes", json::array({{{"name", "a"},
                                 {"type", "Noise"},
                                 {"bypass", "yes"},
                                 {"evaluation", 3},
                                 {"ui", {{"x", 1.0}}},
                                 {"version", "2"},
                                 {"params", 5}},
                                {{"name", "b"}, {"type", 4}, {"ui", {{"x", "1"}, {"y", 2}}}},
                                {{"name", "c"},
                                 {"type", "Noise"},
                                 {"ui", {{"x", 3}, {"y", -2.5}}},
                                 {"bypass", true},
                                 {"evaluation", "renderOnly"},
                                 {"version", 1}},
                                {{"name", 9}},
                                "not a node"})}});
    // Five elements give five summaries, even for the plain text at the end. A member of the wrong
    // type falls back by itself: "b" keeps its name although its type is a number.
    EXPECT_EQ(document->nodes(), (std::vector<NodeSummary>{{"a", "Noise", false, "always"},
                                                           {"b", "", false, "always"},
                                                           {"c", "Noise", true, "renderOnly"},
                                                           {"", "", false, "always"},
                                                           {"", "", false, "always"}}));
    float x = 0.0f;
    float y = 0.0f;
    // Both coordinates must be numbers: "a" lacks y and "b" has x as text, so neither has a
    // position. Whole numbers are fine, as the 3 of "c" shows.
    EXPECT_FALSE(document->nodePosition("a", &x, &y));
    EXPECT_FALSE(document->nodePosition("b", &x, &y));
    ASSERT_TRUE(document->nodePosition("c", &x, &y));
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, -2.5f);

    int newest = document->catalogEntry("Noise")->value("version", 1);
    // The text "2" is no version, so "a" reads as the newest one, exactly as if the key were
    // absent.
    EXPECT_EQ(document->nodeVersion("a"), (std::pair<int, int>{newest, newest}));
    EXPECT_EQ(document->nodeVersion("c"), (std::pair<int, int>{1, newest}));
    EXPECT_EQ(document->nodeSpec("b"), nullptr);
    // The same pointer, not just an equal description.
    EXPECT_EQ(document->nodeSpec("a"), document->catalogEntry("Noise"));
    // The params of "a" are a number, so there is nothing to look in and the answer is null.
    EXPECT_EQ(document->param("a", "amplitude"), nullptr);
}

TEST(GroomDocumentQueries, VersionsCompareWithTheCataloguesNewest) {
    std::unique_ptr<GroomDocument> document = documentWithGraph(
        {{"nodes", json::array({{{"name", "new"}, {"type", "RefusalProbe"}},
                                {{"name", "old"}, {"type", "RefusalProbe"}, {"version", 1}},
                                {{"name", "text"}, {"type", "RefusalProbe"}, {"version", "1"}},
                                {{"name", "u"}, {"type", "Unknown"}}})}});
    // Without a version the node counts as the newest, here 3; a stored 1 stays 1 beside it.
    EXPECT_EQ(document->nodeVersion("new"), (std::pair<int, int>{3, 3}));
    EXPECT_EQ(document->nodeVersion("old"), (std::pair<int, int>{1, 3}));
    EXPECT_EQ(document->nodeVersion("text"), (std::pair<int, int>{3, 3}));
    EXPECT_EQ(document->nodeVersion("u"), (std::pair<int, int>{1, 1}));
}

TEST(GroomDocumentQueries, CompoundDescriptionsComeFromTheirContentOrFallBack) {
    json graph = json::parse(defaultGraphText());
    graph["nodes"].push_back(compound("group", 0));
    graph["nodes"].push_back({{"name", "broken"},
                              {"type", "Compound"},
                              {"params", {{"definition", {{"graph", "nonsense"}}}}}});
    std::unique_ptr<GroomDocument> document = documentWithGraph(graph);
    std::shared_ptr<const json> spec = document->nodeSpec("group");
    ASSERT_NE(spec, nullptr);
    // A pointer other than the general entry shows that the description was built from the
    // compound's own graph.
    EXPECT_NE(spec, document->catalogEntry("Compound"));
    // Asking again without a change gives the same object, so the description is kept and not
    // rebuilt.
    EXPECT_EQ(document->nodeSpec("group"), spec);
    // Its definition holds a text where a graph belongs, so the general entry answers instead of a
    // null.
    EXPECT_EQ(document->nodeSpec("broken"), document->catalogEntry("Compound"));
}

TEST(GroomDocumentQueries, DescriptionsHeldOutliveTheCacheAndARefresh) {
    json nodes = json::array();
    // Seventy different definitions, so 69 more descriptions are built while the first is still
    // held.
    for (int i = 0; i < 70; ++i)
        nodes.push_back(compound("c" + std::to_string(i), i));
    std::unique_ptr<GroomDocument> document = documentWithGraph({{"nodes", nodes}});
    std::shared_ptr<const json> first = document->nodeSpec("c0");
    std::shared_ptr<const json> noise = document->catalogEntry("Noise");
    ASSERT_NE(first, nullptr);
    // A deep copy, to compare contents once the cache and the catalogue have moved on.
    json copy = *first;
    for (int i = 1; i < 70; ++i)
        ASSERT_NE(document->nodeSpec("c" + std::to_string(i)), nullptr);
    document->refreshLibraryCatalog();
    // Holding the shared pointer has to keep the description alive and unchanged, whatever the
    // document has dropped since.
    EXPECT_EQ(*first, copy);
    EXPECT_TRUE(noise->is_object());
}

TEST(GroomDocumentQueries, TheCatalogueIsSortedAndSectionsAreTheSessions) {
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    std::vector<std::string> keys = document->catalog();
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_NE(std::find(keys.begin(), keys.end(), "Clump"), keys.end());
    // Set on the session, past the document, so the next line passes only if the document reads
    // the section from there.
    document->session().setShotLayer("sculpt");
    EXPECT_EQ(document->sectionText(StrokeSection::shotLayer), "sculpt");
    EXPECT_EQ(document->sectionText(StrokeSection::graph), document->session().groom().graph);
    EXPECT_TRUE(document->messages().empty());
}

} // namespace
} // namespace velloran::app
