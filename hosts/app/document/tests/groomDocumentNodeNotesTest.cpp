/*
 * Checks the notes a document gives about its nodes: instance meshes the groom lacks, attributes
 * read that no node upstream writes, and notes from the nodes themselves. Grooms are opened with
 * extra nodes and prototype meshes, and nodeNotes() is compared as a list of node and text pairs.
 * Mesh notes follow from the graph and the prototypes alone, while the attribute notes come from a
 * report, which the last test hands to attributeReadNotes directly.
 */
#include "app/document/GroomDocument.h"

#include "app/document/attributeReadNotes.h"
#include "documentFixtures.h"
#include "noteProbe.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using namespace documenttest;
using nlohmann::json;
using Notes = std::vector<std::pair<std::string, std::string>>;

// The shared end of the mesh notes; a test puts "no mesh named" and the missing names before it.
const std::string meshNote = " in the groom: its instances do not draw or render";

std::string readNote(const std::string& attribute, const std::string& param) {
    return "reads the attribute " + attribute + " (" + param +
           "), which no node upstream writes: it is ignored";
}

// A single triangle's corners with the given indices. Without indices the mesh is present but not
// valid, and the notes must treat it like one that is missing.
InstancePrototype prototype(std::vector<uint32_t> indices) {
    InstancePrototype mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.indices = std::move(indices);
    mesh.valid = !mesh.indices.empty();
    return mesh;
}

// The test groom with the nodes appended and the prototype meshes.
std::unique_ptr<GroomDocument>
openNotedGroom(const TemporaryFolder& folder, const json& nodes,
               const std::map<std::string, InstancePrototype>& prototypes = {}) {
    // Comes before the groom is opened, since the nodes added to its graph may be of the type
    // NoteProbe, which has to be known by then.
    registerNoteProbe();
    return openTestGroom(folder, [&](GroomFile& file) {
        json graph = json::parse(file.graph);
        for (const json& node : nodes)
            graph["nodes"].push_back(node);
        file.graph = graph.dump();
        file.prototypes = prototypes;
    });
}

TEST(GroomDocumentNodeNotes, ACleanGraphHasNone) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    EXPECT_EQ(document->nodeNotes(), Notes());
}

TEST(GroomDocumentNodeNotes, InstanceMeshesTheGroomLacks) {
    // One text with everything a name list may hold: commas, spaces, a tab and a line break as
    // separators, "leaf" three times, and a built-in "velloran:" name. It comes down to leaf and
    // petal, each reported once and only if the groom lacks it.
    const json leafText = {{"prototype", "leaf, leaf  petal\tvelloran:scale,\r\nleaf"}};
    const struct {
        const char* name;
        json node;
        std::map<std::string, InstancePrototype> prototypes;
        Notes notes;
    } cases[] = {
        {"no prototype",
         {{"name", "inst"}, {"type", "Instance"}},
         {},
         {{"inst", "no mesh named instance" + meshNote}}},
        {"petal held",
         {{"name", "inst"}, {"type", "Instance"}, {"params", leafText}},
         {{"petal", prototype({0, 1, 2})}},
         {{"inst", "no mesh named leaf" + meshNote}}},
        {"petal missing",
         {{"name", "inst"}, {"type", "Instance"}, {"params", leafText}},
         {},
         {{"inst", "no mesh named leaf, petal" + meshNote}}},
        {"petal without triangles",
         {{"name", "inst"}, {"type", "Instance"}, {"params", leafText}},
         {{"petal", prototype({})}, {"leaf", prototype({0, 1, 2})}},
         {{"inst", "no mesh named petal" + meshNote}}},
        {"built-in scales",
         {{"name", "sc"}, {"type", "Scales"}, {"params", {{"prototype", "velloran:scaleRound"}}}},
         {},
         {}},
        {"held instance",
         {{"name", "inst"}, {"type", "Instance"}},
         {{"instance", prototype({0, 1, 2})}},
         {}},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document =
            openNotedGroom(folder, json::array({c.node}), c.prototypes);
        EXPECT_EQ(document->nodeNotes(), c.notes) << c.name;
    }
}

// The parameter is left unset, so the type's default counts. The one for Instance is "instance", a
// mesh this groom does not hold, while the one for Scales leads to no note.
TEST(GroomDocumentNodeNotes, ANodeAddedWithoutAPrototypeReadsItsTypesDefault) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    ASSERT_EQ(document->addNode("Scales", 0, 0, nullptr, "sc"), "");
    ASSERT_EQ(document->addNode("Instance", 0, 0, nullptr, "inst"), "");
    EXPECT_EQ(document->nodeNotes(), Notes({{"inst", "no mesh named instance" + meshNote}}));
    // A prototype that is no text reads as none, without throwing.
    (*document->node("inst"))["params"]["prototype"] = 5;
    EXPECT_EQ(document->nodeNotes(), Notes({{"inst", "no mesh named instance" + meshNote}}));
}

TEST(GroomDocumentNodeNotes, NotesOfANodeAreJoinedInOrderAndNodesSortByName) {
    TemporaryFolder folder;
    const json nodes = {
        {{"name", "a"},
         {"type", "NoteProbe"},
         {"params", {{"note", "thin"}, {"amount", {{"attribute", "fuzz"}}}}}},
        {{"name", "B"}, {"type", "Instance"}, {"params", {{"prototype", "leaf"}}}},
    };
    std::unique_ptr<GroomDocument> document = openNotedGroom(folder, nodes);
    // Makes the probe the output so that evaluating a frame runs it; its own note and its
    // attribute reads are known only after that. The Instance feeds nothing and is noted all the
    // same.
    document->graphJson["output"] = "a";
    ASSERT_EQ(document->applyGraph(), "");
    document->session().evaluateFrame({});
    // Names sort by character code, so the capital "B" comes before "a". The two notes of "a"
    // become one text joined by "; ", its own note first.
    EXPECT_EQ(document->nodeNotes(), Notes({{"B", "no mesh named leaf" + meshNote},
                                            {"a", "thin; " + readNote("fuzz", "amount")}}));
}

// A read is noted when it neither reaches a writer nor is optional. Of the four under "a", "y"
// reaches one and "z" is optional, which leaves "x" and "w"; "w" has neither member, and absent
// counts as false.
TEST(GroomDocumentNodeNotes, OnlyReadsNothingWritesAndNothingMakesOptionalCount) {
    const json report = {
        {"a",
         {{"reads",
           {{{"name", "x"}, {"param", "p"}, {"reaches", false}, {"optional", false}},
            {{"name", "y"}, {"param", "q"}, {"reaches", true}, {"optional", false}},
            {{"name", "z"}, {"param", "r"}, {"reaches", false}, {"optional", true}},
            {{"name", "w"}, {"param", "s"}}}}}},
        // Members of other types read as absent.
        {"b",
         {{"reads",
           {5, "read", {{"name", 7}, {"param", "p"}, {"reaches", "yes"}, {"optional", 1}}}}}},
        {"c", {{"reads", "none"}}},
        {"d", 4},
    };
    // Under "b" the 5 and the text "read" are no objects and are passed over. The third entry
    // stays: its name 7 reads as empty, and "yes" and 1 are not booleans, so both count as false.
    // "c" and "d" hold no list of reads and give nothing.
    EXPECT_EQ(
        attributeReadNotes(report),
        Notes({{"a", readNote("x", "p")}, {"a", readNote("w", "s")}, {"b", readNote("", "p")}}));
    EXPECT_EQ(attributeReadNotes(json::array()), Notes());
}

} // namespace
} // namespace velloran::app
