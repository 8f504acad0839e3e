/*
 * Checks how a Compound inside a graph is written out as a node file of its own. The tests pass a
 * graph text, the node's name, a header text and an optional size to saveCompoundAsNode, then
 * parse the returned text and inspect its members. Header fields come from the header argument
 * first, then from the Compound's definition, then from defaults. Bad input is refused by an
 * exception whose message is compared in full.
 */
#include "graph/saveCompoundAsNode.h"

#include "GraphTestOperators.h"
#include "LibraryListing.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

using graphtest::thrownMessage;
using Json = nlohmann::ordered_json;

// A graph of one Compound "frizz" exposing its inner Clump's amount, currently 0.7.
std::string graphWithCompound(const std::string& definitionExtra = {}) {
    // definitionExtra is placed inside the definition object after its last member, so it must
    // begin with a comma. The inner amount is 0.2 and the outer 0.7, which lets a test tell which
    // of the two was written.
    return R"({"nodes":[{"name":"frizz","type":"Compound","params":{"amount":0.7,"definition":{)"
           R"("inputs":[{"name":"strands","type":"Strands"}],)"
           R"("graph":{"nodes":[{"name":"in","type":"Input"},{"name":"clump","type":"Clump","params":{"amount":0.2}}],)"
           R"("connections":[{"from":"in","to":"clump","input":"strands"}],"output":"clump"},)"
           R"("expose":{"amount":"clump.amount"})" +
           definitionExtra + "}}}]}";
}

TEST(SaveCompoundAsNode, WritesTheHeaderTheExposedParamsAndTheBakedGraph) {
    // With an empty header the id and label are made from the node's name: "frizz" gives
    // "my.frizz" and "Frizz".
    const Json file = Json::parse(saveCompoundAsNode(graphWithCompound(), "frizz", "", 12.5));
    EXPECT_EQ(file["vlnode"].dump() + file["id"].dump() + file["version"].dump(),
              R"(1"my.frizz"1)");
    EXPECT_EQ(file["label"], "Frizz");
    EXPECT_EQ(file["category"], "");
    EXPECT_EQ(file["description"], "");
    for (const char* absent : {"author", "license", "icon"})
        EXPECT_FALSE(file.contains(absent)) << absent;
    // The order of members can be checked because Json here is ordered_json, which keeps them as
    // written; the default json type would sort them.
    std::string keys;
    for (const auto& member : file.items())
        keys += member.key() + " ";
    EXPECT_EQ(keys,
              "vlnode id version label category description size inputs output params graph ");
    EXPECT_EQ(file["size"].dump(), "12.5");
    EXPECT_EQ(file["output"].dump(), R"({"name":"out","type":"Strands"})");
    ASSERT_EQ(file["params"].size(), 1u);
    const Json& param = file["params"][0];
    EXPECT_EQ(param["name"], "amount");
    EXPECT_EQ(param["target"], "clump.amount");
    // The node's current value becomes the default, not the 0.2 stored inside.
    EXPECT_EQ(param["default"].dump(), "0.7");
    EXPECT_EQ(param["description"], "How far strands pull in (mappable)")
        << "the exposed suffix is cut off";
    // Index 1 is the inner Clump. The same 0.7 is written over its 0.2, so the saved graph and the
    // param's default agree.
    EXPECT_EQ(file["graph"]["nodes"][1]["params"]["amount"].dump(), "0.7");
}

TEST(SaveCompoundAsNode, HeadersOverrideAndVersionsFollowTheLibrary) {
    // A named object, so the listing lasts until the end of the test; the version expected first
    // depends on it.
    const testkit::LibraryListing listing({testkit::entry("me.frizz", "{}")});
    const Json over = Json::parse(
        saveCompoundAsNode(graphWithCompound(), "frizz",
                           R"({"id":"me.frizz","author":" Ann ","license":"MIT","icon":"",)"
                           R"("paramInfo":{"amount":{"label":" Pull ","min":"0","max":0.9}}})",
                           std::nullopt));
    EXPECT_EQ(over["version"], 3) << "the listed version 2, plus one";
    EXPECT_EQ(over["author"], "Ann");
    EXPECT_EQ(over["license"], "MIT");
    // An empty header text counts as not given, so the member is left out instead of written
    // blank.
    EXPECT_FALSE(over.contains("icon"));
    EXPECT_FALSE(over.contains("size"));
    EXPECT_EQ(over["params"][0]["label"], "Pull");
    EXPECT_EQ(over["params"][0]["max"].dump(), "0.9");
    EXPECT_EQ(over["params"][0]["min"].dump(), "0.0") << "a text min in paramInfo is ignored";
    const Json pinned = Json::parse(saveCompoundAsNode(
        graphWithCompound(), "frizz", R"({"id":"me.frizz","version":2})", std::nullopt));
    // A version stated in the header is taken as it is, even when it equals the listed one.
    EXPECT_EQ(pinned["version"], 2);
    // Here the definition itself carries header fields. With no header argument and no size
    // passed, its label and size are kept.
    const Json fromLibrary = Json::parse(saveCompoundAsNode(
        graphWithCompound(R"(,"vlnode":1,"id":"me.frizz","label":"Old","size":4)"), "frizz", "",
        std::nullopt));
    EXPECT_EQ(fromLibrary["label"], "Old");
    EXPECT_EQ(fromLibrary["size"], 4);
}

TEST(SaveCompoundAsNode, RefusesWithTheFirstProblem) {
    const std::string graph = graphWithCompound();
    // The id rows each break one rule: a character that is not allowed, an empty part, and too few
    // parts. "ab" has allowed characters but just one part, where two are needed.
    const struct {
        std::string graph;
        std::string node;
        std::string header;
        std::string message;
    } cases[] = {
        {"[]", "frizz", "", "the graph is not a JSON object"},
        {graph, "ghost", "", "no node named 'ghost'"},
        {R"({"nodes":[{"name":"c","type":"Clump"}]})", "c", "", "c is not a Compound"},
        {graph, "frizz", "[]", "the node's header is not a JSON object"},
        {R"({"nodes":[{"name":"c","type":"Compound","params":{"definition":"{}"}}]})", "c", "",
         "c has no subgraph to save"},
        {graph, "frizz", R"({"label":3})", "\"label\" must be text"},
        {graph, "frizz", R"({"id":"My.x"})",
         "the id 'My.x' may hold only a-z, 0-9, _ and - between dots"},
        {graph, "frizz", R"({"id":"a..b"})", "the id 'a..b' has an empty part between dots"},
        {graph, "frizz", R"({"id":"ab"})",
         "the id 'ab' needs two parts or more joined by dots (like \"yourname.soft_frizz\")"},
        {graph, "frizz", R"({"params":["amount","ghost"]})",
         "'ghost' is not a param frizz exposes"},
        {graph, "frizz", R"({"params":[3]})", "'3' is not a param frizz exposes"},
    };
    // Graph and header are streamed because the rows share one assertion.
    for (const auto& c : cases)
        EXPECT_EQ(
            thrownMessage([&] { saveCompoundAsNode(c.graph, c.node, c.header, std::nullopt); }),
            c.message)
            << c.graph << " " << c.header;
}

} // namespace
} // namespace velloran
