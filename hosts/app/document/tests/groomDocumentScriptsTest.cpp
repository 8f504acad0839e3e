/*
 * Drives script nodes through the document's commands: adding one, giving it a new definition, and
 * being refused. The commands answer an empty string on success and a message otherwise, which is
 * why setup steps are asserted to equal "". A new definition has to bring the node's stored
 * params, its exposed ports and the wires into them in line with the new param list. For refusals
 * the state is captured beforehand and compared afterwards, so a half-applied change would show.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "graph/scriptNodeTemplate.h"
#include "refusalProbe.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using namespace documenttest;
using nlohmann::json;

// One entry of a definition's params list; fallback is the value a node holds until the user sets
// another.
json numberParam(const std::string& name, double fallback) {
    return {{"name", name}, {"type", "number"}, {"default", fallback}};
}

// The template's definition with these params and a script that reads none of them.
json definitionWith(json params) {
    // Starting from the template keeps the remaining fields as a new script node has them, so a
    // test varies only the params.
    json definition = json::parse(scriptNodeTemplate("My Script", ""));
    definition["params"] = std::move(params);
    definition["script"] = "per point { }\n";
    return definition;
}

// Returns a copy, so a result kept in a variable still holds the old values after a later edit.
// The node must exist, as the pointer is not checked.
json scriptParams(const GroomDocument& document, const std::string& node) {
    return document.node(node)->at("params");
}

TEST(GroomDocumentScripts, NewScriptNodesTakeFreeNamesAndLibraryIds) {
    UserNodeFolder library;
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    std::string created;
    ASSERT_EQ(document->addScriptNode(10.0f, 20.0f, &created), "");
    EXPECT_EQ(created, "myScript");
    EXPECT_EQ(document->undoText(), "Undo add myScript");
    EXPECT_EQ(document->node("myScript")->at("type"), "Script");
    EXPECT_EQ(document->node("myScript")->at("ui"), (json{{"x", 10.0}, {"y", 20.0}}));
    EXPECT_EQ(scriptParams(*document, "myScript")["definition"]["id"], "my.my_script");
    ASSERT_EQ(document->addScriptNode(0.0f, 0.0f, &created), "");
    EXPECT_EQ(created, "myScript1");

    // Node names and library ids are numbered apart. The graph holds myScript and myScript1, so
    // the next name is myScript2; the library holds my.my_script and my.my_script2, so the next id
    // ends in 3.
    library.write("user/a.vlnode", libraryScriptFile("my.my_script", "Mine"));
    library.write("user/b.vlnode", libraryScriptFile("my.my_script2", "Mine too"));
    ASSERT_EQ(document->addScriptNode(0.0f, 0.0f, &created), "");
    EXPECT_EQ(created, "myScript2");
    EXPECT_EQ(scriptParams(*document, "myScript2")["definition"]["id"], "my.my_script3");
}

TEST(GroomDocumentScripts, ANameChosenBeforeARefusedAddStays) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const DocumentState before = stateOf(*document);
    // Set up after the document is opened and its state captured, so that only the add below is
    // refused.
    ScopedRefusalLimit refusing(0.25);
    std::string created;
    EXPECT_EQ(document->addScriptNode(0.0f, 0.0f, &created), refusalMessage);
    // The name is written before the add is tried, so a filled name does not mean that a node
    // exists; only the returned message tells.
    EXPECT_EQ(created, "myScript");
    expectState(*document, before);
}

// A stored value equal to the old default moves to the new default, and any other value stays. So
// amount goes from 0.1 to 0.2, user keeps the 0.5 set by hand, whole goes from 1 to 2.0, and
// fresh, which is new, starts at its default 3.0.
TEST(GroomDocumentScripts, ValuesLeftAtTheirDefaultFollowTheNewDefinition) {
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    std::string script;
    ASSERT_EQ(document->addScriptNode(0.0f, 0.0f, &script), "");
    ASSERT_EQ(document->setScriptDefinition(
                  script, definitionWith({numberParam("amount", 0.1), numberParam("user", 0.1),
                                          numberParam("whole", 1.0)})),
              "");
    EXPECT_EQ(document->undoText(), "Undo edit " + script);
    EXPECT_EQ(scriptParams(*document, script)["amount"], 0.1);
    ASSERT_EQ(document->setParam(script, "user", 0.5, true), "");
    // Stored as a whole number, equal to the default 1.0 all the same.
    ASSERT_EQ(document->edit("whole",
                             [&](json& graph) {
                                 for (json& node : graph["nodes"])
                                     if (node["name"] == script)
                                         node["params"]["whole"] = 1;
                             }),
              "");

    const json changed = definitionWith({numberParam("amount", 0.2), numberParam("user", 0.2),
                                         numberParam("whole", 2.0), numberParam("fresh", 3.0)});
    ASSERT_EQ(document->setScriptDefinition(script, changed), "");
    json params = scriptParams(*document, script);
    EXPECT_EQ(params["amount"], 0.2);
    EXPECT_EQ(params["user"], 0.5);
    EXPECT_EQ(params["whole"], 2.0);
    EXPECT_EQ(params["fresh"], 3.0);
    EXPECT_EQ(params["definition"], changed);

    // The same definition again: a step that changes no value.
    const std::size_t steps = document->undoSteps().size();
    // Setting an equal definition is not skipped: it still adds an undo step, so callers should
    // not expect the history to stay as it was.
    ASSERT_EQ(document->setScriptDefinition(script, changed), "");
    EXPECT_EQ(document->undoSteps().size(), steps + 1);
    EXPECT_EQ(scriptParams(*document, script), params);
}

TEST(GroomDocumentScripts, ADroppedParamTakesItsPortAndWireAlong) {
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    std::string script;
    ASSERT_EQ(document->addScriptNode(0.0f, 0.0f, &script), "");
    ASSERT_EQ(document->setScriptDefinition(
                  script, definitionWith({numberParam("amount", 0.1), numberParam("other", 0.3)})),
              "");
    // Both params are exposed as input ports before anything is wired to them, so that the node
    // has an amount port to lose.
    ASSERT_EQ(document->edit("expose",
                             [&](json& graph) {
                                 for (json& node : graph["nodes"])
                                     if (node["name"] == script)
                                         node["paramInputs"] = {"amount", "other"};
                             }),
              "");
    // Two Value nodes added without a name become value and value1, the names used for the wires
    // below.
    ASSERT_EQ(document->addNode("Value", 0.0f, 0.0f), "");
    ASSERT_EQ(document->addNode("Value", 0.0f, 0.0f), "");
    ASSERT_EQ(document->connectNodes("value", "", script, "amount"), "");
    ASSERT_EQ(document->connectNodes("value1", "", script, "other"), "");
    ASSERT_EQ(document->connectNodes("noise", "", script, "strands"), "");
    std::vector<NodeConnection> kept;
    // The expected wires are the present ones minus those into amount, in the same order. This
    // also covers the strands wire and the wires that were in the graph from the start.
    for (const NodeConnection& connection : document->connections())
        if (connection.input != "amount")
            kept.push_back(connection);

    ASSERT_EQ(document->setScriptDefinition(script, definitionWith({numberParam("other", 0.3)})),
              "");
    const json* node = document->node(script);
    EXPECT_FALSE(node->at("params").contains("amount"));
    EXPECT_EQ(node->at("params")["other"], 0.3);
    // With one string in braces, nlohmann's json makes an array of one element, not a plain
    // string, so this expects the list to have shrunk to other.
    EXPECT_EQ(node->at("paramInputs"), (json{"other"}));
    EXPECT_EQ(document->connections(), kept);
}

TEST(GroomDocumentScripts, OnlyACheckedDefinitionReachesAScriptNode) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openCommandGroom(folder);
    const DocumentState before = stateOf(*document);
    const json definition = definitionWith({numberParam("amount", 0.1)});
    // An existing node of another type and a name that no node has get the same answer.
    EXPECT_EQ(document->setScriptDefinition("clump", definition), "clump is not a script node");
    EXPECT_EQ(document->setScriptDefinition("nobody", definition), "nobody is not a script node");
    json broken = definition;
    // The broken statement stands on the script's second line, so the message has to point there.
    broken["script"] = "per point {\n  P += ;\n}\n";
    std::string message = document->setScriptDefinition("script", broken);
    // rfind with position 0 is a prefix test: it yields 0 only when the message starts with this
    // text. The column and the wording after it are left open.
    EXPECT_EQ(message.rfind("line 2, column ", 0), 0u) << message;
    // No JSON text can be written for it: answered, not thrown.
    json notText = definition;
    // The byte 0xff never occurs in UTF-8, and nlohmann's dump throws on such a string by default.
    // The command has to turn that into a message, as its callers look at the answer and do not
    // catch.
    notText["label"] = std::string("\xff");
    EXPECT_NE(document->setScriptDefinition("script", notText), "");
    // One comparison at the end covers all four refusals, since none of them may leave a trace.
    expectState(*document, before);
}

} // namespace
} // namespace velloran::app
