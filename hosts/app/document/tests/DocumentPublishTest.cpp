/*
 * Checks how a document writes its nodes into the user's node library, with saveLibraryNode for a
 * Compound and saveScriptNode for a script. The tests work against a temporary library folder and
 * read the result through the path the call hands back. An empty string returned means success,
 * any other text is the refusal. For scripts the version and the undo steps matter too, since a
 * save may have to change the groom itself.
 */
#include "app/document/GroomDocument.h"

#include "cardsGroom.h"
#include "documentFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace velloran::app::documenttest {
namespace {

using nlohmann::json;

json nodeFileJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

// Uses at() all the way down, so a node without a stored definition throws instead of giving an
// empty id.
std::string scriptId(const GroomDocument& document) {
    return document.node("script")->at("params").at("definition").at("id");
}

TEST(DocumentPublish, ACompoundIsWrittenSizedAndLinkedOnce) {
    UserNodeFolder library;
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openCommandGroom(folder);
    std::string written;
    ASSERT_EQ(document->saveLibraryNode("group", json{{"label", "My Group"}}, &written), "");
    ASSERT_TRUE(std::filesystem::exists(written));
    const json file = nodeFileJson(written);
    EXPECT_EQ(file["label"], "My Group");
    EXPECT_DOUBLE_EQ(file["size"].get<double>(), 1.0); // the unit square's extent
    // Published again, the node matches its library copy already.
    EXPECT_EQ(document->saveLibraryNode("group", json{{"label", "My Group"}}), "");
}

TEST(DocumentPublish, AGroomWithoutAScalpPublishesNoSize) {
    UserNodeFolder library;
    TemporaryFolder folder;
    GroomFile file = openCommandGroom(folder)->currentFile();
    // The scalp is what the size is measured on, so without one the key has to be missing, not 0.
    file.scalp = nullptr;
    file.maps.clear();
    GroomDocument document(std::move(file), folder.file("test.groom"));
    std::string written;
    ASSERT_EQ(document.saveLibraryNode("group", json{{"label", "My Group"}}, &written), "");
    const json node = nodeFileJson(written);
    EXPECT_EQ(node["label"], "My Group");
    EXPECT_FALSE(node.contains("size")) << node.dump();
}

TEST(DocumentPublish, OnlyACompoundIsPublished) {
    UserNodeFolder library;
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openCommandGroom(folder);
    EXPECT_EQ(document->saveLibraryNode("nobody", json::object()), "no node 'nobody'");
    const std::string message = document->saveLibraryNode("clump", json::object());
    // Only the end is compared, so the test does not depend on how the message names the node.
    EXPECT_TRUE(message.ends_with(" is not a Compound")) << message;
    // Neither refusal may leave a file behind.
    EXPECT_TRUE(entriesUnder(library.file("user")).empty());
}

TEST(DocumentPublish, ANewScriptNodeNeedsAnIdTheLibraryLacks) {
    UserNodeFolder library;
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openCommandGroom(folder);
    const std::string id = scriptId(*document);
    // The library entry has the script's id but another file name and label, so the clash can only
    // be found by the id.
    library.write("user/taken.vlnode", libraryScriptFile(id, "Taken"));
    EXPECT_EQ(document->saveScriptNode("script", true),
              "the library has a node " + id + " already: give the new node another id");
    // The folder holds just the file written above: the refused save added none.
    EXPECT_EQ(entriesUnder(library.file("user")), std::vector<std::string>{"taken.vlnode"});
    EXPECT_EQ(document->saveScriptNode("clump", true), "clump is not a script node");
}

TEST(DocumentPublish, AStoredScriptGoesPastTheLibrarysVersionInOneStep) {
    UserNodeFolder library;
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openCommandGroom(folder);
    const std::string id = scriptId(*document);
    json definition = document->node("script")->at("params").at("definition");
    // The groom's copy is at 3 and the library's at 5. Storing must go past the higher one, so
    // both the written file and the groom end at 6.
    definition["version"] = 3;
    ASSERT_EQ(document->setScriptDefinition("script", definition), "");
    json libraryCopy = json::parse(libraryScriptFile(id, "Older"));
    libraryCopy["version"] = 5;
    library.write("user/older.vlnode", libraryCopy.dump());
    // Counted after setScriptDefinition, so that the edit's own step is not taken for one of the
    // save.
    const std::size_t steps = document->undoSteps().size();

    std::string written;
    ASSERT_EQ(document->saveScriptNode("script", false, &written), "");
    EXPECT_EQ(nodeFileJson(written)["version"], 6);
    EXPECT_EQ(document->node("script")->at("params").at("definition").at("version"), 6);
    EXPECT_EQ(document->undoSteps().size(), steps + 1);
}

TEST(DocumentPublish, AScriptTheLibraryLacksIsWrittenWithoutAStep) {
    UserNodeFolder library;
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openCommandGroom(folder);
    const json before = document->node("script")->at("params").at("definition");
    const std::size_t steps = document->undoSteps().size();
    std::string written;
    ASSERT_EQ(document->saveScriptNode("script", false, &written), "");
    EXPECT_TRUE(std::filesystem::exists(written));
    EXPECT_EQ(nodeFileJson(written)["id"], before["id"]);
    // With no library copy to go past, the groom's definition needs no new version, and the undo
    // history must not grow.
    EXPECT_EQ(document->undoSteps().size(), steps);
}

} // namespace
} // namespace velloran::app::documenttest
