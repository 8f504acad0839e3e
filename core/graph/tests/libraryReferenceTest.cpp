#include "graph/libraryReference.h"

#include "LibraryListing.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using nlohmann::json;
using testing::entry;
using testing::LibraryListing;

const char* const kPlaceholder =
    R"({"id":"ghost.none","inputs":[{"name":"strands","type":"Strands"}],"vlnode":1})";

TEST(LibraryReference, OnlyTheExactPrefixNamesALibraryNode) {
    struct Case {
        const char* type;
        const char* id;
    };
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
    EXPECT_TRUE(isScriptNodeText(R"({"script": ""})"));
    EXPECT_FALSE(isScriptNodeText(R"({"graph": {}})"));
    EXPECT_FALSE(isScriptNodeText(R"(["script"])"));
    EXPECT_FALSE(isScriptNodeText(R"({"script": 1)"));
    EXPECT_FALSE(isScriptNodeText(""));
}

TEST(LibraryReference, FindingSkipsEntriesThatFailed) {
    const LibraryListing listing({entry("a", "", "node file version 2 is newer"),
                                  entry("b", R"({"graph":{}})"), entry("a", R"({"script":"x"})"),
                                  entry("a", R"({"graph":{}})")});
    const std::optional<LibraryNode> found = findLibraryNode("a");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->definitionText, R"({"script":"x"})");
    EXPECT_EQ(found->version, 2);
    EXPECT_FALSE(findLibraryNode("A"));
    EXPECT_FALSE(findLibraryNode(""));
}

TEST(LibraryReference, ExpandingAddsADefinitionAndTellsTheType) {
    const LibraryListing listing({entry("lib.script", R"({"script":"run","inputs":[]})"),
                                  entry("lib.compound", R"({"graph":{"output":"x"}})")});
    struct Case {
        const char* id;
        const char* params;
        const char* expected;
        const char* type;
    };
    const Case cases[] = {
        {"ghost.none", R"({"amount":2})",
         R"({"amount":2,"definition":{"id":"ghost.none","inputs":[{"name":"strands","type":"Strands"}],"vlnode":1}})",
         "Compound"},
        {"ghost.none", "", nullptr, "Compound"},
        {"ghost.none", "[1]", nullptr, "Compound"},
        {"ghost.none", "not json", nullptr, "Compound"},
        {"lib.script", "{}", R"({"definition":{"inputs":[],"script":"run"}})", "Script"},
        {"lib.compound", R"({"seed": 3})", R"({"definition":{"graph":{"output":"x"}},"seed":3})",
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
        EXPECT_EQ(params, expected) << c.id << " " << c.params;
        EXPECT_EQ(type, c.type) << c.id << " " << c.params;
    }
    EXPECT_EQ(expandLibraryReference("lib.script", "{}", nullptr),
              R"({"definition":{"inputs":[],"script":"run"}})");
}

TEST(LibraryReference, ADefinitionThatIsNotJsonReadsAsThePlaceholder) {
    const LibraryListing listing({entry("broken", "{not json")});
    std::string type;
    const json params = json::parse(expandLibraryReference("broken", "{}", &type));
    EXPECT_EQ(params.at("definition").at("id"), "broken");
    EXPECT_EQ(type, "Compound");
}

} // namespace
} // namespace velloran
