/*
 * Covers the commands that change a groom's node graph: adding, copying, renaming, connecting,
 * removing, and upgrading nodes or updating them from a library. A command answers with an empty
 * string when it worked and with a reason otherwise, and the tests then look at the graph, the
 * sculpt edits stored under node paths, and the undo steps. The rule running through them is that
 * one successful command is one step with a label of its own, and that a refused one leaves no
 * trace. Commands that also report a name do so under rules the tests spell out.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "refusalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran::app {
namespace {

using namespace documenttest;
using nlohmann::json;

// A member of a node of the document's graph, null when either is missing.
json memberOfNode(const GroomDocument& document, const std::string& node, const char* key) {
    // The lookup goes through a const node, where reading an absent key with brackets is not
    // allowed, so the key is tested first. The result is a copy: changing it does not touch the
    // graph.
    const json* found = document.node(node);
    return found && found->contains(key) ? found->at(key) : json();
}

// The default of an operator's parameter as the catalogue lists it.
json catalogDefault(const GroomDocument& document, const std::string& type,
                    const std::string& param) {
    // Gives null both for a parameter the operator does not have and for one without a default, so
    // a test that depends on the value has to check its type first. The type itself must be in the
    // catalogue.
    for (const json& spec : document.catalogEntry(type)->at("params"))
        if (spec.value("name", "") == param)
            return spec.value("default", json());
    return nullptr;
}

// Puts a node at a place through an edit of its own.
void placeNode(GroomDocument& document, const std::string& node, json ui) {
    // Leaves an undo step, which callers that count steps have to allow for. The assertion returns
    // from this helper only, which is why it is void and why a failure here does not stop the
    // calling test.
    ASSERT_EQ(document.edit("place " + node,
                            [&](json& graph) {
                                for (json& entry : graph["nodes"])
                                    if (entry["name"] == node)
                                        entry["ui"] = ui;
                            }),
              "");
}

// Names come from the operator's type, or from the label for library nodes, and get the first free
// number. A name given by the caller is not altered to fit: it is accepted or refused.
TEST(GroomDocumentNodes, NewNodesAreNamedAfterTheirTypeOrLabelAndFreeNames) {
    UserNodeFolder library;
    library.write("user/braids.vlnode", libraryScriptFile("x.braids", "3 Braids"));
    library.write("user/hair.vlnode", libraryScriptFile("x.hair", "hair clump"));
    std::unique_ptr<GroomDocument> document = newSquareGroom();

    struct Added {
        std::string type;
        std::string name;
    };
    // The label "3 Braids" would begin with a digit, so "node" goes before it and gives
    // "node3Braids". "hair clump" loses its space and the next word takes a capital: "hairClump".
    // The second and third Clump get 1 and 2 because "clump" is in use.
    const Added added[] = {{"Clump", "clump"},
                           {"Clump", "clump1"},
                           {"Clump", "clump2"},
                           {"node:x.braids", "node3Braids"},
                           {"node:x.hair", "hairClump"}};
    for (const Added& node : added) {
        std::string created;
        EXPECT_EQ(document->addNode(node.type, 10.0f, 20.0f, &created), "") << node.type;
        EXPECT_EQ(created, node.name);
        EXPECT_EQ(document->undoText(), "Undo add " + node.name);
        EXPECT_EQ(memberOfNode(*document, node.name, "ui"), (json{{"x", 10.0}, {"y", 20.0}}));
    }
    // The "node:" prefix is a way to ask for a library entry and is not kept as the type. The node
    // becomes a Script that carries the library's definition, recognisable by its id.
    EXPECT_EQ(memberOfNode(*document, "hairClump", "type"), "Script");
    EXPECT_EQ(memberOfNode(*document, "hairClump", "params")["definition"]["id"], "x.hair");

    const std::size_t steps = document->undoSteps().size();
    std::string created;
    EXPECT_EQ(document->addNode("Clump", 0.0f, 0.0f, &created, "clump"),
              "a node named 'clump' exists");
    // The name asked for is reported even though the node was refused, so a caller must go by the
    // returned message and not by this output.
    EXPECT_EQ(created, "clump");
    EXPECT_EQ(document->addNode("X", 0.0f, 0.0f), "no operator 'X'");
    // Both characters have a meaning in paths: "sculpt/inner" is a node inside another, and
    // "clump.centers" is an input of a node. A name containing them could not be told from such a
    // path.
    for (const char* name : {"b/c", "a.b"}) {
        EXPECT_EQ(document->addNode("Clump", 0.0f, 0.0f, nullptr, name),
                  "a node's name cannot hold '/' or '.'");
        EXPECT_EQ(document->renameNode("clump", name), "a node's name cannot hold '/' or '.'");
    }
    EXPECT_EQ(document->undoSteps().size(), steps);
    EXPECT_NE(document->node("clump"), nullptr);
}

// Sculpt edits are stored under the path of their node. Renaming "sculpt" to "b" therefore has to
// move the entry of the node and the one of the node inside it, from "sculpt/inner" to "b/inner".
TEST(GroomDocumentNodes, ARenameThatWouldLoseTheSculptEditsIsRefused) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    SculptData edits = sculptDataOf(*document);
    EXPECT_EQ(document->renameNode("sculpt", "b/c"), "a node's name cannot hold '/' or '.'");
    EXPECT_EQ(sculptDataOf(*document), edits);
    EXPECT_TRUE(document->undoSteps().empty());
    ASSERT_EQ(document->renameNode("sculpt", "b"), "");
    EXPECT_EQ(sculptDataOf(*document).at("b"), edits.at("sculpt"));
    EXPECT_EQ(sculptDataOf(*document).at("b/inner"), edits.at("sculpt/inner"));
}

// Two copies with the same seed would draw the same noise, so a copy gets a seed not yet in use:
// the default if no other Noise draws with it, otherwise one above the largest.
TEST(GroomDocumentNodes, ACopySitsBesideItsNodeWithASeedOfItsOwn) {
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    const json defaultSeed = catalogDefault(*document, "Noise", "seed");
    ASSERT_TRUE(defaultSeed.is_number_integer());
    placeNode(*document, "noise", {{"x", 100.0}, {"y", 50.0}});
    // Moves the source away from the default seed, which leaves the default free for the first
    // copy. Were it left alone, the first copy would already take default + 1.
    ASSERT_EQ(document->setParam("noise", "seed", defaultSeed.get<int64_t>() + 7, true), "");

    // No Noise draws with the default seed: the copy takes it.
    std::string created;
    ASSERT_EQ(document->duplicateNode("noise", &created), "");
    EXPECT_EQ(created, "noise1");
    EXPECT_EQ(document->undoText(), "Undo duplicate noise");
    // A copy sits 40 to the right and 60 below its source: 100 and 50 become 140 and 110. The copy
    // of the copy moves by the same amount again, to 180 and 170.
    EXPECT_EQ(memberOfNode(*document, "noise1", "ui"), (json{{"x", 140.0}, {"y", 110.0}}));
    json source = memberOfNode(*document, "noise", "params");
    json copy = memberOfNode(*document, "noise1", "params");
    EXPECT_EQ(copy["seed"], defaultSeed);
    // The seed is the one parameter meant to differ, so it is taken out of both before the rest is
    // compared.
    source.erase("seed");
    copy.erase("seed");
    EXPECT_EQ(copy, source);

    // The copy now draws with the default: a copy of it takes the largest seed + 1.
    ASSERT_EQ(document->duplicateNode("noise1", &created), "");
    EXPECT_EQ(created, "noise2");
    // The seeds in use are default + 7 on "noise" and the default on "noise1". The largest counts,
    // not that of the node being copied, so the result is default + 8.
    EXPECT_EQ(memberOfNode(*document, "noise2", "params")["seed"], defaultSeed.get<int64_t>() + 8);
    EXPECT_EQ(memberOfNode(*document, "noise2", "ui"), (json{{"x", 180.0}, {"y", 170.0}}));

    // Without a position the graph model places it right of the rightmost node.
    ASSERT_EQ(document->duplicateNode("length", &created), "");
    // The 420 is 240 to the right of "noise2", which the copy before put at 180.
    EXPECT_EQ(memberOfNode(*document, created, "ui"), (json{{"x", 420.0}, {"y", 0.0}}));

    const std::size_t steps = document->undoSteps().size();
    // A copy refused before it got a name leaves the output as it was. A refusal by the session
    // comes later, when the name is already chosen, and then the name is reported.
    created = "kept";
    EXPECT_EQ(document->duplicateNode("output", &created), "the output node is one of a kind");
    EXPECT_EQ(document->duplicateNode("nobody"), "no node 'nobody'");
    EXPECT_EQ(created, "kept");
    EXPECT_EQ(document->undoSteps().size(), steps);
}

// A node whose params are not an object must still copy without throwing. The copy starts from no
// params and is filled with the operator's defaults, so it is a proper node even if its source is
// not.
TEST(GroomDocumentNodes, ParamsOfAnotherKindDuplicateAsNone) {
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    // Only a graph written without a command holds such a node.
    (*document->node("noise"))["params"] = 5;
    std::string created;
    ASSERT_EQ(document->duplicateNode("noise", &created), "");
    json copy = memberOfNode(*document, created, "params");
    ASSERT_TRUE(copy.is_object()) << copy;
    EXPECT_EQ(copy["amplitude"], catalogDefault(*document, "Noise", "amplitude"));
    // The source draws with the default seed, so the copy takes the next.
    EXPECT_EQ(copy["seed"], catalogDefault(*document, "Noise", "seed").get<int64_t>() + 1);
}

// A copied node would look different from its source if the sculpt edits under its path stayed
// behind. They are copied for the node and for nodes nested in it, and they belong to the same
// undo step as the node.
TEST(GroomDocumentNodes, ACopiedSculptOrCompoundTakesACopyOfTheEdits) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openCommandGroom(folder);
    const SculptData original = sculptDataOf(*document);
    std::string created;
    ASSERT_EQ(document->duplicateNode("sculpt", &created), "");
    EXPECT_EQ(created, "sculpt1");
    ASSERT_EQ(document->duplicateNode("group", &created), "");
    // The copy of "group" is named after its type and not after its source, unlike the copy of
    // "sculpt", whose name matches its type anyway.
    EXPECT_EQ(created, "compound");
    SculptData edits = sculptDataOf(*document);
    for (const auto& [node, copy] :
         std::vector<std::pair<std::string, std::string>>{{"sculpt", "sculpt1"},
                                                          {"sculpt/inner", "sculpt1/inner"},
                                                          {"group/sculpt", "compound/sculpt"}}) {
        EXPECT_EQ(edits.at(node), original.at(node)) << node;
        EXPECT_EQ(edits.at(copy), original.at(node)) << copy;
    }
    // Three entries are added, one for each pair above, and none of the originals is moved or
    // lost.
    EXPECT_EQ(edits.size(), original.size() + 3);
    ASSERT_EQ(document->undo(), "");
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(sculptDataOf(*document), original);
}

// Both ways of finding the copy's name have to fill the output before the session is asked, so
// that a refused copy can still be spoken of by name.
TEST(GroomDocumentNodes, ACopysNameIsReportedAlsoWhenTheSessionRefusesIt) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const DocumentState before = stateOf(*document);
    ScopedRefusalLimit refusing(0.25);
    // A Sculpt's copy is named before the edit, any other's by the graph model inside it.
    for (const auto& [source, copy] : std::vector<std::pair<std::string, std::string>>{
             {"sculpt", "sculpt1"}, {"clump", "clump1"}}) {
        std::string created;
        EXPECT_EQ(document->duplicateNode(source, &created), refusalMessage);
        EXPECT_EQ(created, copy);
    }
    expectState(*document, before);
}

// Goes from refusals, which record nothing, to a connection made and undone by command, and on to
// a list of connections that is malformed or absent.
TEST(GroomDocumentNodes, ConnectionsAreTypeCheckedAndListed) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    std::vector<NodeConnection> listed = document->connections();
    const std::size_t connected = listed.size();
    EXPECT_NE(
        std::find(listed.begin(), listed.end(), NodeConnection{"scalp", "", "scatter", "scalp"}),
        listed.end());

    EXPECT_EQ(document->disconnectInput("clump", "guides"), "nothing feeds clump.guides");
    EXPECT_EQ(document->connectNodes("noise", "", "length", "strands"),
              "connecting noise to length would create a cycle");
    EXPECT_TRUE(document->undoSteps().empty());

    ASSERT_EQ(document->connectNodes("guides", "", "clump", "centers"), "");
    EXPECT_EQ(document->undoText(), "Undo connect guides to clump");
    // Connecting points to this input also switches the parameter that says where the centers come
    // from. The wire alone would be there but not be read.
    EXPECT_EQ(memberOfNode(*document, "clump", "params")["centersFrom"], "inputPoints");
    EXPECT_EQ(document->connections().back(), (NodeConnection{"guides", "", "clump", "centers"}));
    ASSERT_EQ(document->disconnectInput("clump", "centers"), "");
    EXPECT_EQ(document->undoText(), "Undo disconnect clump.centers");
    EXPECT_EQ(document->connections().size(), connected);

    // Written past the commands, since none would produce this. Each entry still gives a row: a
    // member that is not text reads as empty, so "from" 4 is lost and "to" is kept, and an entry
    // that is no object gives four empty fields.
    document->graphJson["connections"] = {{{"to", "clump"}, {"from", 4}}, "stray"};
    EXPECT_EQ(document->connections(),
              (std::vector<NodeConnection>{{"", "", "clump", ""}, {"", "", "", ""}}));
    // Without the member there are no connections, which is not an error.
    document->graphJson.erase("connections");
    EXPECT_TRUE(document->connections().empty());
}

// Adding and wiring are two edits of the graph but one action, so a single undo must take out the
// node and its connection together.
TEST(GroomDocumentNodes, ANodeAddedAfterAnotherComesWiredAsOneStep) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const json before = document->graphJson;
    std::string created;
    ASSERT_EQ(document->addNodeAfter("Twist", 300.0f, 40.0f, "clump", "strands", &created), "");
    EXPECT_EQ(created, "twist");
    EXPECT_EQ(document->undoSteps().size(), 1u);
    EXPECT_EQ(document->undoText(), "Undo add twist");
    EXPECT_EQ(memberOfNode(*document, "twist", "ui"), (json{{"x", 300.0}, {"y", 40.0}}));
    EXPECT_EQ(document->connections().back(), (NodeConnection{"clump", "", "twist", "strands"}));
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->graphJson, before);
}

// A failed connection does not cancel the node: it stays in the graph without a wire, and the
// message tells why the wire is missing. A caller that gets a message here must therefore not
// conclude that nothing was added.
TEST(GroomDocumentNodes, ANodeWhoseWiringIsRefusedStaysUnconnectedAsAStepOfItsOwn) {
    // A Mesh output into a Curves input, and a node that is not there.
    for (const char* from : {"scalp", "nowhere"}) {
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document = openTestGroom(folder);
        const json before = document->graphJson;
        const std::size_t wires = document->connections().size();
        std::string created;
        const std::string message =
            document->addNodeAfter("Twist", 300.0f, 40.0f, from, "strands", &created);
        EXPECT_EQ(created, "twist") << from;
        EXPECT_NE(document->node("twist"), nullptr) << from;
        EXPECT_EQ(document->connections().size(), wires) << from;
        EXPECT_EQ(document->undoSteps().size(), 1u) << from;
        EXPECT_EQ(document->undoText(), "Undo add twist") << from;
        // The node is still unconnected, so trying the same connection by hand meets the same
        // refusal and gives the text to compare with. This attempt adds no step, and one undo
        // afterwards is enough to return to the start.
        EXPECT_EQ(message, document->connectNodes(from, "", "twist", "strands")) << from;
        EXPECT_FALSE(message.empty()) << from;
        ASSERT_EQ(document->undo(), "");
        EXPECT_EQ(document->graphJson, before) << from;
    }
}

// Here the node itself cannot be added, in contrast to a refusal of its wire, and so nothing may
// remain in the graph.
TEST(GroomDocumentNodes, ANodeRefusedWithItsWiringLeavesTheGroomAsItWas) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const DocumentState before = stateOf(*document);
    std::string created;
    EXPECT_EQ(document->addNodeAfter("X", 0.0f, 0.0f, "clump", "strands", &created),
              "no operator 'X'");
    // An unknown operator is refused before there is a name to report. The session's refusal below
    // comes after the naming, so that one reports "twist" although no such node exists afterwards.
    EXPECT_EQ(created, "");
    ScopedRefusalLimit refusing(0.25);
    EXPECT_EQ(document->addNodeAfter("Twist", 0.0f, 0.0f, "clump", "strands", &created),
              refusalMessage);
    EXPECT_EQ(created, "twist");
    expectState(*document, before);
}

// The label counts the nodes that really went, not the names passed in, and one node alone is
// given by name.
TEST(GroomDocumentNodes, RemovingKeepsTheOutputAndCountsWhatWent) {
    struct Removal {
        std::vector<std::string> names;
        std::string message;
        std::string label;
    };
    // Names that are repeated, missing or the output's are passed over as long as another node can
    // go: "clump" twice and "sculpt" make 2 nodes. When nothing can go the call is refused, and
    // only a single missing name gets the message that names it.
    const Removal removals[] = {
        {{"clump", "clump", "sculpt"}, "", "remove 2 nodes"},
        {{"clump", "missing"}, "", "remove clump"},
        {{"output", "clump", "noise"}, "", "remove 2 nodes"},
        {{}, "the output node stays", ""},
        {{"x", "y"}, "the output node stays", ""},
        {{"output"}, "the output node stays", ""},
        {{"x"}, "no node 'x'", ""},
    };
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    for (const Removal& removal : removals) {
        SCOPED_TRACE(removal.label + removal.message);
        EXPECT_EQ(document->removeNodes(removal.names), removal.message);
        // A refused case must find no step at all. That holds because each successful case is
        // undone before the next one begins.
        EXPECT_EQ(document->undoText(), removal.label.empty() ? "" : "Undo " + removal.label);
        if (!removal.message.empty())
            continue;
        // Compares two truths at once: a listed node has to be gone, unless it is the output,
        // which has to be there still.
        for (const std::string& name : removal.names)
            EXPECT_EQ(document->node(name) == nullptr, name != "output") << name;
        ASSERT_EQ(document->undo(), "");
    }
}

// Setting something to the value it already has succeeds without a step, and a real change gives
// one step whose label says what was set.
TEST(GroomDocumentNodes, StateCommandsChangeOnlyWhatTheyName) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    EXPECT_EQ(document->renameNode("clump", "clump"), "");
    EXPECT_EQ(document->setOutputNode("output"), "");
    EXPECT_EQ(document->setEvaluation("noise", "always"), "");
    // The value is judged before the node: "nobody" does not exist either, but the message is
    // about "Always". Values are matched with their case, so the capital letter is enough to be
    // refused.
    EXPECT_EQ(document->setEvaluation("nobody", "Always"),
              "unknown evaluation 'Always' (always, viewportOnly or renderOnly)");
    EXPECT_EQ(document->setEvaluation("nobody", "always"), "no node 'nobody'");
    EXPECT_TRUE(document->undoSteps().empty());

    ASSERT_EQ(document->setEvaluation("noise", "viewportOnly"), "");
    EXPECT_EQ(document->undoText(), "Undo noise: Evaluate in the Viewport Only");
    EXPECT_EQ(memberOfNode(*document, "noise", "evaluation"), "viewportOnly");
    ASSERT_EQ(document->setEvaluation("noise", "renderOnly"), "");
    EXPECT_EQ(document->undoText(), "Undo noise: Evaluate in Renders Only");
    ASSERT_EQ(document->setEvaluation("noise", "always"), "");
    EXPECT_EQ(document->undoText(), "Undo noise: Evaluate Always");
    // "always" is what a node does when nothing is stated, so the member is removed and not
    // written. A node set back to it looks as if it had never been changed.
    EXPECT_FALSE(document->node("noise")->contains("evaluation"));

    ASSERT_EQ(document->setOutputNode("resample"), "");
    EXPECT_EQ(document->graphJson["output"], "resample");
    EXPECT_EQ(document->undoText(), "Undo output resample");

    // Gives two nodes a position, so that the tidying has something to remove. The expected graph
    // is copied after this and differs from the current one in the positions alone.
    placeNode(*document, "clump", {{"x", 5.0}, {"y", 6.0}});
    placeNode(*document, "noise", {{"x", 7.0}, {"y", 8.0}});
    json expected = document->graphJson;
    for (json& node : expected["nodes"])
        node.erase("ui");
    ASSERT_EQ(document->tidyLayout(), "");
    EXPECT_EQ(document->graphJson, expected);
    EXPECT_EQ(document->undoText(), "Undo tidy layout");
}

// Nodes keep the version of the operator they were made with until they are upgraded, so a groom
// does not change its look by itself. A node without a version counts as up to date.
TEST(GroomDocumentNodes, UpgradesOnlyNodesOlderThanTheirOperator) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openCommandGroom(folder);
    // Read as up to date: nothing is edited, so the session never sees it.
    document->node("noise")->erase("version");
    EXPECT_EQ(document->upgradeNode("noise"), "noise has its operator's newest behaviour");
    EXPECT_EQ(document->upgradeNode("nobody"), "no node 'nobody'");
    EXPECT_TRUE(document->undoSteps().empty());
    // The pair is the node's version and the operator's newest. Upgrading goes from 1 straight to
    // 3 in one step, without a stop at 2.
    ASSERT_EQ(document->nodeVersion("probe"), (std::pair<int, int>{1, 3}));
    ASSERT_EQ(document->upgradeNode("probe"), "");
    EXPECT_EQ(document->nodeVersion("probe"), (std::pair<int, int>{3, 3}));
    EXPECT_EQ(document->undoText(), "Undo upgrade probe");
}

// A Script holds a copy of its library definition, which an update replaces. A second argument
// picks the library node to take; without it the node is compared with the library entry it
// already holds, and an identical copy is reported instead of being written again.
TEST(GroomDocumentNodes, LibraryUpdatesSayWhenTheNodeIsTheLibrarysCopy) {
    UserNodeFolder library;
    library.write("user/braids.vlnode", libraryScriptFile("x.braids", "3 Braids"));
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openCommandGroom(folder);
    ASSERT_EQ(document->updateLibraryNode("script", "x.braids"), "");
    EXPECT_EQ(memberOfNode(*document, "script", "params")["definition"]["id"], "x.braids");
    EXPECT_EQ(document->updateLibraryNode("script"), "script has the library's copy already");
    EXPECT_EQ(document->undoText(), "Undo update script");
    EXPECT_EQ(document->undoSteps().size(), 2u);
    EXPECT_EQ(document->updateLibraryNode("clump"), "clump is not a Compound or a Script node");
    EXPECT_EQ(document->updateLibraryNode("script", "x.none"),
              "no library node 'x.none' in the node folders");
    EXPECT_EQ(document->updateLibraryNode("nobody"), "no node 'nobody'");
    EXPECT_EQ(document->undoSteps().size(), 2u);
}

} // namespace
} // namespace velloran::app
