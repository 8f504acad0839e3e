/*
 * These tests follow user node files from a folder on disk into the document's catalogue and its
 * graph. A node file with id x.plain appears in the catalogue under the key "node:x.plain", beside
 * types such as "Clump" that carry no prefix. The tests cover reading the folder, refreshing after
 * a file is gone, importing a file from elsewhere, and telling a Compound node that came from the
 * library from one that did not. UserNodeFolder is set up before the document in the tests that
 * use it, since the catalogue is built from its files.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "graph/nodeLibraryJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace velloran::app {
namespace {

using namespace documenttest;
using nlohmann::json;

std::string scriptNode(const std::string& id, const std::string& extra = {}) {
    // The extra text is spliced in straight after the label, so it has to begin with a comma, as
    // in ,"output":{...}; otherwise the result is not valid JSON.
    return R"({"vlnode":1,"id":")" + id + R"(","version":1,"label":"Script )" + id + "\"" + extra +
           R"(,"script":"per point { }"})";
}

const json groupNodeFile = json::parse(
    R"({"vlnode":1,"id":"x.group","version":1,"label":"Group","description":"Noise in a group",
        "graph":{"nodes":[{"name":"in","type":"Input"},{"name":"n","type":"Noise"}],
                 "connections":[{"from":"in","to":"n","input":"strands"}],"output":"n"},
        "inputs":[{"name":"strands"}]})");

TEST(GroomDocumentLibrary, RowsMirrorTheListingAndFollowItsFiles) {
    UserNodeFolder nodes;
    // Both files are written before the document is made, so its first catalogue holds them
    // without a refresh.
    nodes.write("user/plain.vlnode", scriptNode("x.plain"));
    nodes.write("user/shaped.vlnode",
                scriptNode("x.shaped", R"(,"output":{"name":"shaped","type":"Strands"})"));
    std::unique_ptr<GroomDocument> document = newSquareGroom();

    json listing = json::parse(nodeLibraryJson());
    ASSERT_EQ(listing["nodes"].size(), 2u);
    for (const json& entry : listing["nodes"]) {
        std::shared_ptr<const json> row = document->catalogEntry(entry["type"]);
        ASSERT_NE(row, nullptr) << entry["type"];
        // A row is the listing's entry plus three fields: empty params, hidden set to false, and
        // the single output wrapped in an array, the form that also fits nodes with several
        // outputs.
        json expected = entry;
        expected["params"] = json::array();
        expected["hidden"] = false;
        expected["outputs"] = json::array({entry["output"]});
        EXPECT_EQ(*row, expected);
    }
    EXPECT_EQ((*document->catalogEntry("node:x.shaped"))["outputs"],
              json::parse(R"([{"name":"shaped","type":"Strands"}])"));
    std::vector<std::string> keys = document->catalog();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "node:x.plain"), keys.end());

    // Deleting the file does not touch the document, so the refresh is called by hand. It has to
    // drop this one row and keep both the other user node and the "Clump" type.
    std::filesystem::remove(nodes.file("user/plain.vlnode"));
    document->refreshLibraryCatalog();
    EXPECT_EQ(document->catalogEntry("node:x.plain"), nullptr);
    EXPECT_NE(document->catalogEntry("node:x.shaped"), nullptr);
    EXPECT_NE(document->catalogEntry("Clump"), nullptr);
}

TEST(GroomDocumentLibrary, ImportsCheckedNodeFilesIntoTheUserFolder) {
    UserNodeFolder nodes;
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    // This is valid JSON but no node file. The message must start with the file's name, which
    // rfind with position 0 tests as a prefix, and nothing may be left in the user folder.
    std::string notes = nodes.write("notes.txt", R"({"id":"x.notes"})");
    std::string message = document->importLibraryNode(notes);
    EXPECT_EQ(message.rfind("notes.txt: ", 0), 0u) << message;
    EXPECT_TRUE(std::filesystem::is_empty(nodes.file("user")));

    std::string good = nodes.write("group.vlnode", groupNodeFile.dump());
    // The second pass imports the same id again. It must succeed and replace the first, leaving
    // one catalogue key. The stored file is named after the id, so group.vlnode becomes
    // x.group.vlnode.
    for (int i = 0; i < 2; ++i) {
        std::string id;
        ASSERT_EQ(document->importLibraryNode(good, &id), "");
        EXPECT_EQ(id, "x.group");
    }
    EXPECT_TRUE(std::filesystem::exists(nodes.file("user/x.group.vlnode")));
    std::vector<std::string> keys = document->catalog();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "node:x.group"), 1);
}

TEST(GroomDocumentLibrary, OnlyANodePlacedFromTheLibraryHasAnEntry) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // The two definitions differ in the "vlnode" mark alone, so that mark is what decides whether
    // a Compound has a library entry.
    json grouped = groupNodeFile;
    grouped.erase("vlnode");
    ASSERT_EQ(document->edit("place",
                             [&](json& graph) {
                                 graph["nodes"].push_back(
                                     {{"name", "placed"},
                                      {"type", "Compound"},
                                      {"params", {{"definition", groupNodeFile}}}});
                                 graph["nodes"].push_back({{"name", "grouped"},
                                                           {"type", "Compound"},
                                                           {"params", {{"definition", grouped}}}});
                             }),
              "");
    json entry = document->libraryEntry("placed");
    ASSERT_TRUE(entry.is_object()) << entry.dump();
    EXPECT_EQ(entry["id"], "x.group");
    EXPECT_EQ(entry["kind"], "compound");
    EXPECT_EQ(entry["label"], "Group");
    EXPECT_EQ(entry["description"], "Noise in a group");
    // A missing entry is a null JSON value rather than an error, also for a name that no node has.
    EXPECT_EQ(document->libraryEntry("grouped"), nullptr);
    EXPECT_EQ(document->libraryEntry("clump"), nullptr);
    EXPECT_EQ(document->libraryEntry("nobody"), nullptr);
}

} // namespace
} // namespace velloran::app
