/*
 * Follows a library node from its reference in a graph to the node it becomes. libraryIdOf cuts
 * the id out of a type, findLibraryNode looks the id up, and expandLibraryReference writes the
 * found definition, or a placeholder, into the node's params. libraryNodeToGraphNode builds a node
 * from an entry and rescales its values from the size it was made at to the size of the groom.
 * Tests that look ids up first put a LibraryListing in scope, which supplies the entries.
 */
#include "graph/libraryReference.h"

#include "GraphTestOperators.h"
#include "LibraryListing.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using nlohmann::json;
using testkit::entry;
using testkit::LibraryListing;

// The definition expected for an id that the library does not have. It carries the id itself, so
// this text fits ghost.none alone, and it has neither a script nor a graph.
const char* const kPlaceholder =
    R"({"vlnode":1,"id":"ghost.none","inputs":[{"name":"strands","type":"Strands"}]})";

TEST(LibraryReference, OnlyTheExactPrefixNamesALibraryNode) {
    struct Case {
        const char* type;
        const char* id;
    };
    // The prefix must stand at the very start and in lower case, and it is removed once, so
    // "node:node:x" gives "node:x". An empty id means both "no library node" and a prefix with
    // nothing after it.
    const Case cases[] = {{"node:yourname.soft_frizz", "yourname.soft_frizz"},
                          {"node:", ""},
                          {"node", ""},
                          {"Node:x", ""},
                          {"Clump", ""},
                          {" node:x", ""},
                          {"node:node:x", "node:x"}};
    for (const Case& c : cases)
        EXPECT_EQ(libraryIdOf(c.type), c.id) << c.type;
}

TEST(LibraryReference, ScriptTextsHoldAScriptMember) {
    // The member's presence counts, not its content, so an empty script is still a script.
    EXPECT_TRUE(isScriptNodeText(R"({"script": ""})"));
    EXPECT_FALSE(isScriptNodeText(R"({"graph": {}})"));
    EXPECT_FALSE(isScriptNodeText(R"(["script"])"));
    // The closing brace is absent, so the text does not parse; the answer is false, not an
    // exception.
    EXPECT_FALSE(isScriptNodeText(R"({"script": 1)"));
    EXPECT_FALSE(isScriptNodeText(""));
}

TEST(LibraryReference, FindingSkipsEntriesThatFailed) {
    // Three entries share the id "a". The first carries an error and is passed over, the second is
    // the first usable one and wins, and the third is never reached.
    const LibraryListing listing({entry("a", "", "node file version 2 is newer"),
                                  entry("b", R"({"graph":{}})"), entry("a", R"({"script":"x"})"),
                                  entry("a", R"({"graph":{}})")});
    const std::optional<LibraryNode> found = findLibraryNode("a");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->definitionText, R"({"script":"x"})");
    EXPECT_EQ(found->version, 2);
    // Ids are compared with their case.
    EXPECT_FALSE(findLibraryNode("A"));
    EXPECT_FALSE(findLibraryNode(""));
}

TEST(LibraryReference, ExpandingAddsADefinitionAndTellsTheType) {
    const LibraryListing listing({entry("lib.script", R"({"script":"run","inputs":[]})"),
                                  entry("lib.compound", R"({"graph":{"output":"x"}})")});
    struct Case {
        const char* id;
        const char* params;
        // Null stands for params that hold the placeholder definition and nothing else. That is
        // the result when the given params are empty, an array or not JSON: they are replaced, not
        // reported.
        const char* expected;
        const char* type;
    };
    // A definition already in the params wins over the library's and is left alone, even if it is
    // a number. The type then follows that definition and not the entry: lib.script with a graph
    // inside reads as Compound, and lib.compound with a script written as JSON text reads as
    // Script.
    const Case cases[] = {
        {"ghost.none", R"({"amount":2})",
         R"({"amount":2,"definition":{"vlnode":1,"id":"ghost.none","inputs":[{"name":"strands","type":"Strands"}]}})",
         "Compound"},
        {"ghost.none", "", nullptr, "Compound"},
        {"ghost.none", "[1]", nullptr, "Compound"},
        {"ghost.none", "not json", nullptr, "Compound"},
        {"lib.script", "{}", R"({"definition":{"script":"run","inputs":[]}})", "Script"},
        {"lib.compound", R"({"seed": 3})", R"({"seed":3,"definition":{"graph":{"output":"x"}}})",
         "Compound"},
        {"lib.script", R"({"definition":{"graph":{}}})", R"({"definition":{"graph":{}}})",
         "Compound"},
        {"lib.compound", R"({"definition":"{\"script\":\"s\"}"})",
         R"({"definition":"{\"script\":\"s\"}"})", "Script"},
        {"lib.compound", R"({"definition":5})", R"({"definition":5})", "Compound"},
    };
    for (const Case& c : cases) {
        std::string type;
        const std::string params = expandLibraryReference(c.id, c.params, &type);
        const std::string expected = c.expected
                                         ? std::string(c.expected)
                                         : std::string(R"({"definition":)") + kPlaceholder + "}";
        // Compares text, so the order of members counts: the params given come first and the
        // definition is added last. Spaces in the given params are not kept.
        EXPECT_EQ(params, expected) << c.id << " " << c.params;
        EXPECT_EQ(type, c.type) << c.id << " " << c.params;
    }
    // The type is optional; a null pointer must leave the params the same.
    EXPECT_EQ(expandLibraryReference("lib.script", "{}", nullptr),
              R"({"definition":{"script":"run","inputs":[]}})");
}

TEST(LibraryReference, ADefinitionThatIsNotJsonReadsAsThePlaceholder) {
    // The entry is found and has no error, but its text cannot be parsed. The placeholder then
    // takes the id that was asked for.
    const LibraryListing listing({entry("broken", "{not json")});
    std::string type;
    const json params = json::parse(expandLibraryReference("broken", "{}", &type));
    EXPECT_EQ(params.at("definition").at("id"), "broken");
    EXPECT_EQ(type, "Compound");
}

TEST(LibraryReference, NodeNamesComeFromLabels) {
    struct Case {
        const char* label;
        const char* name;
    };
    // Characters other than ASCII letters and digits separate words and are dropped. The first
    // word starts in lower case, later words in upper case, and the other letters stay: "ABC def"
    // gives "aBCDef". The two bytes of the accented letter also act as a separator, hence
    // "cafNoir". A name may not start with a digit, so "3D curls" gets "node" in front, and a
    // label with nothing usable is just "node".
    const Case cases[] = {{"Soft Frizz", "softFrizz"},
                          {"soft_frizz", "softFrizz"},
                          {"  leading space", "leadingSpace"},
                          {"Hair Clump 2", "hairClump2"},
                          {"ABC def", "aBCDef"},
                          {"3D curls", "node3DCurls"},
                          {"!!!", "node"},
                          {"", "node"},
                          {"caf\xC3\xA9 noir", "cafNoir"},
                          {"x--y", "xY"}};
    for (const Case& c : cases)
        EXPECT_EQ(nodeNameFromLabel(c.label), c.name) << c.label;
}

// The definition a script entry of size 10 gets at the groom size, for one param.
json rescaledScriptParam(const std::string& param, std::optional<double> groomSize,
                         const std::string& size = "10") {
    // The size and the param are pasted in as raw JSON, so a caller can also pass null or a quoted
    // string as the size.
    const LibraryNode script = entry("me.push", R"({"vlnode":1,"id":"me.push","size":)" + size +
                                                    R"(,"script":"s","params":[)" + param + "]}");
    return json::parse(libraryNodeToGraphNode(script, groomSize)).at("definition");
}

TEST(LibraryReference, ScriptEntriesRescaleTheirParamsByUnit) {
    struct Case {
        const char* param;
        const char* expected;
    };
    // The factor is 20 / 10 = 2. Lengths and widths are multiplied by 2, perLength is divided by
    // 2, and density, a count per area, is divided by 4, so 1 becomes 0.25. A type of "length"
    // works like the unit. A param without a unit and an int param keep their numbers, even when
    // the int has a length unit.
    const Case cases[] = {
        {R"({"name":"a","unit":"length","default":1,"min":0,"softMax":3})",
         R"({"name":"a","unit":"length","default":2.0,"min":0.0,"softMax":6.0})"},
        {R"({"name":"a","type":"length","default":1,"max":4})",
         R"({"name":"a","type":"length","default":2.0,"max":8.0})"},
        {R"({"name":"a","unit":"density","default":1})",
         R"({"name":"a","unit":"density","default":0.25})"},
        {R"({"name":"a","unit":"perLength","default":1})",
         R"({"name":"a","unit":"perLength","default":0.5})"},
        {R"({"name":"a","unit":"width","default":1})",
         R"({"name":"a","unit":"width","default":2.0})"},
        {R"({"name":"a","default":1,"min":0})", R"({"name":"a","default":1,"min":0})"},
        {R"({"name":"a","type":"int","unit":"length","default":1})",
         R"({"name":"a","type":"int","unit":"length","default":1})"},
    };
    for (const Case& c : cases) {
        const json definition = rescaledScriptParam(c.param, 20.0);
        // Dumps are compared because 2 and 2.0 are equal as JSON values but differ as text. This
        // shows that scaled numbers become floating point and untouched ones stay integers.
        // Parsing the expected text first makes the order of its members irrelevant.
        EXPECT_EQ(definition.at("params").at(0).dump(), json::parse(c.expected).dump()) << c.param;
        // The size is updated along with the values; if it stayed 10, a later rescale would apply
        // the factor again.
        EXPECT_EQ(definition.at("size").dump(), "20.0");
    }
}

TEST(LibraryReference, WithoutBothSizesNothingIsRescaled) {
    const std::string param = R"({"name":"a","unit":"length","default":1})";
    struct Case {
        std::optional<double> groomSize;
        const char* nodeSize;
        const char* keptSize;
    };
    // Each row spoils one of the two sizes: absent, zero, negative, null or text. No factor can be
    // formed from these, so the default stays the integer 1 and the node's own size is kept just
    // as it was written.
    const Case cases[] = {{std::nullopt, "10", "10"}, {20.0, "0", "0"},  {20.0, "null", "null"},
                          {20.0, R"("x")", R"("x")"}, {0.0, "10", "10"}, {-5.0, "10", "10"}};
    for (const Case& c : cases) {
        const json definition = rescaledScriptParam(param, c.groomSize, c.nodeSize);
        EXPECT_EQ(definition.at("params").at(0).at("default").dump(), "1") << c.nodeSize;
        EXPECT_EQ(definition.at("size").dump(), c.keptSize) << c.nodeSize;
    }
}

TEST(LibraryReference, CompoundEntriesRescaleInnerValuesAndExposedParamsFollow) {
    // The text names no units, so what to scale has to come from the UnitProbe type of the inner
    // node. The exposed params point at inner values through their targets and must end up
    // agreeing with them: with a factor of 2, length goes from 1.5 to 3.0, and the default, min
    // and softMax of reach double with it.
    const LibraryNode compound = entry(
        "me.probe",
        R"({"vlnode":1,"id":"me.probe","size":10,"params":[)"
        R"({"name":"reach","target":"probe.length","default":1.5,"min":0.5,"softMax":3},)"
        R"({"name":"zero","target":"probe.zeroLength","default":0,"min":0,"max":2},)"
        R"({"name":"plain","target":"probe.plain","default":5,"max":10}],)"
        R"("graph":{"nodes":[{"name":"probe","type":"UnitProbe","params":{"length":1.5,"zeroLength":0,"plain":5}}],"output":"probe"},)"
        R"("expose":{"reach":"probe.length","zero":"probe.zeroLength","plain":"probe.plain"}})");
    const json definition = json::parse(libraryNodeToGraphNode(compound, 20.0)).at("definition");
    EXPECT_EQ(definition.at("graph").at("nodes").at(0).at("params").at("length"), 3.0);
    const json& params = definition.at("params");
    EXPECT_EQ(params[0].at("default"), 3.0);
    EXPECT_EQ(params[0].at("min"), 1.0);
    EXPECT_EQ(params[0].at("softMax"), 6.0);
    EXPECT_EQ(params[1].at("default"), 0.0) << "the inner value after scaling";
    EXPECT_EQ(params[1].at("max"), 2) << "a default of 0 keeps the ranges";
    // The inner value of plain does not scale, so its default and range stay too.
    EXPECT_EQ(params[2].at("default"), 5);
    EXPECT_EQ(params[2].at("max"), 10);
    EXPECT_EQ(definition.at("size").dump(), "20.0");
    EXPECT_EQ(json::parse(libraryNodeToGraphNode(compound, 10.0)).at("definition").at("params"),
              json::parse(compound.definitionText).at("params"))
        << "the same size changes nothing";
}

TEST(LibraryReference, FailedEntriesMakeNoGraphNode) {
    // An entry that carries an error throws it, with the id in front so that the user can tell
    // which node failed.
    const std::string failed = graphtest::thrownMessage([] {
        libraryNodeToGraphNode(entry("me.new", "", "node file version 2 is newer"), std::nullopt);
    });
    EXPECT_EQ(failed, "library node 'me.new': node file version 2 is newer");
    // An entry without any definition text throws as well, even with no error to quote, so the
    // message ends after the colon.
    EXPECT_EQ(graphtest::thrownMessage([] { libraryNodeToGraphNode(entry("me.empty", ""), 20.0); }),
              "library node 'me.empty': ");
}

} // namespace
} // namespace velloran
