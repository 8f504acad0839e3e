/*
 * Checks how a document answers for parameter values and how exposing or hiding a parameter as a
 * port edits the node's "paramInputs" list and the wires into it. Tests open a groom in a
 * temporary folder, run commands on the document and read the result back through queries, the raw
 * graph JSON and the undo list. Several also compare the document's graph with the text the
 * session holds, since a command has to leave both in step. Commands answer with a message that is
 * empty on success, so setup steps assert on "" before later lines rely on them.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "refusalProbe.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using namespace documenttest;
using nlohmann::json;

json wire(const std::string& from, const std::string& to, const std::string& input) {
    return {{"from", from}, {"to", to}, {"input", input}};
}

// The test groom with the noise fields "f1" and "f2" and the probe "probe2"; the probe's "level"
// and "steps" and probe2's "level" are exposed, fed by f1, f2 and f1.
std::unique_ptr<GroomDocument> openExposedGroom(const TemporaryFolder& folder) {
    return openTestGroom(folder, [](GroomFile& file) {
        // The file holds its graph as text, so it is parsed, extended and dumped back before the
        // document is used.
        json graph = json::parse(file.graph);
        for (json& node : graph["nodes"])
            if (node["name"] == "probe")
                node["paramInputs"] = {"level", "steps"};
        graph["nodes"].push_back({{"name", "f1"}, {"type", "FieldNoise"}});
        graph["nodes"].push_back({{"name", "f2"}, {"type", "FieldNoise"}});
        graph["nodes"].push_back(
            {{"name", "probe2"}, {"type", "RefusalProbe"}, {"paramInputs", {"level"}}});
        for (const json& connection : {wire("f1", "probe", "level"), wire("f2", "probe", "steps"),
                                       wire("f1", "probe2", "level")})
            graph["connections"].push_back(connection);
        file.graph = graph.dump();
    });
}

json paramInputsOf(const GroomDocument& document, const std::string& node) {
    // A missing node and a missing key both give a null value, which equals no array, so a failed
    // lookup cannot pass for a list of ports.
    const json* found = document.node(node);
    return found && found->contains("paramInputs") ? (*found)["paramInputs"] : json();
}

TEST(GroomDocumentParamCommands, ValuesComeFromTheDragTheGraphOrTheDescription) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // Taking the value keeps it pending. Without a hook, setParam would write 0.75 into the graph
    // at once and the drag could not be told from the stored value.
    document->previewHook = [](const std::string&, const std::string&, const json&) {
        return true;
    };
    // A value the graph does not hold (the normal form holds them all).
    (*document->node("probe"))["params"].erase("count");
    ASSERT_EQ(document->setParam("probe", "level", 0.75, false), "");
    ASSERT_TRUE(document->pendingParam().active);
    const struct {
        const char* node;
        const char* param;
        json explicitValue;
        json value;
    } cases[] = {
        {"probe", "level", 0.75, 0.75}, // the drag's, while the graph holds 0.5
        {"probe", "count", nullptr, 3}, // no explicit value: the default
        {"probe", "steps", 2, 2},
        {"probe", "nope", nullptr, nullptr},
        {"nobody", "level", nullptr, nullptr},
    };
    // A null from param means that nothing explicit is set. paramValue falls back to the
    // description, so the erased "count" gives null from the first and 3 from the second, while an
    // unknown parameter or node gives null from both.
    for (const auto& c : cases) {
        EXPECT_EQ(document->param(c.node, c.param), c.explicitValue) << c.node << "." << c.param;
        EXPECT_EQ(document->paramValue(c.node, c.param), c.value) << c.node << "." << c.param;
    }
    EXPECT_EQ((*document->node("probe"))["params"]["level"], 0.5);
}

TEST(GroomDocumentParamCommands, ExposingKeepsTheOrderOfExposure) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    ASSERT_EQ(document->exposeParam("probe", "level", true), "");
    ASSERT_EQ(document->exposeParam("probe", "steps", true), "");
    EXPECT_EQ(paramInputsOf(*document, "probe"), json({"level", "steps"}));
    EXPECT_EQ(document->undoText(), "Undo expose probe.steps");
    ASSERT_EQ(document->exposeParam("probe", "level", false), "");
    EXPECT_EQ(document->undoText(), "Undo hide the port of probe.level");
    ASSERT_EQ(document->exposeParam("probe", "level", true), "");
    // A port exposed again goes to the end and does not return to its old place: [level, steps],
    // then [steps], then [steps, level].
    EXPECT_EQ(paramInputsOf(*document, "probe"), json({"steps", "level"}));
    EXPECT_TRUE(document->paramHasInput("probe", "level"));
    // Two exposures, one hiding and one more exposure make one step each.
    EXPECT_EQ(document->undoSteps().size(), 4u);
    EXPECT_TRUE(document->modified);
    EXPECT_EQ(sessionGraph(*document), document->graphJson.dump());

    // Hiding every port removes the key; the explicit values stay.
    ASSERT_EQ(document->exposeParam("probe", "level", false), "");
    ASSERT_EQ(document->exposeParam("probe", "steps", false), "");
    EXPECT_FALSE(document->node("probe")->contains("paramInputs"));
    EXPECT_EQ((*document->node("probe"))["params"]["level"], 0.5);
}

TEST(GroomDocumentParamCommands, ThePortsStateItHasAndRefusalsChangeNothing) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openExposedGroom(folder);
    const DocumentState before = stateOf(*document);
    const struct {
        const char* name;
        const char* node;
        const char* param;
        bool expose;
        std::string message;
    } cases[] = {
        {"exposed again", "probe", "level", true, ""},
        {"hidden again", "clump", "strength", false, ""},
        {"no node", "x", "level", true, "no node 'x'"},
    };
    // Asking for the state a port already has succeeds with an empty message, yet it must leave no
    // trace, just like the failing row.
    for (const auto& c : cases) {
        EXPECT_EQ(document->exposeParam(c.node, c.param, c.expose), c.message) << c.name;
        expectState(*document, before);
    }
    {
        // The inner block destroys the limit before the state is compared, so it covers the one
        // command that is meant to be refused.
        ScopedRefusalLimit refusing(0.25);
        EXPECT_EQ(document->exposeParam("clump", "strength", true), refusalMessage);
    }
    expectState(*document, before);
}

TEST(GroomDocumentParamCommands, HidingDropsTheWiresIntoThatPortOnly) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openExposedGroom(folder);
    EXPECT_EQ(document->paramInputSource("probe", "level"), "f1");
    // An unwired parameter answers with an empty text, not with an error.
    EXPECT_EQ(document->paramInputSource("probe", "count"), "");
    // A second wire into the same port, ahead of the session: the first in order answers.
    document->graphJson["connections"].push_back(wire("f2", "probe", "level"));
    EXPECT_EQ(document->paramInputSource("probe", "level"), "f1");

    ASSERT_EQ(document->exposeParam("probe", "level", false), "");
    EXPECT_EQ(paramInputsOf(*document, "probe"), json({"steps"}));
    // Both wires into the port must be gone. If hiding removed just the first match, the added
    // wire would now answer "f2".
    EXPECT_EQ(document->paramInputSource("probe", "level"), "");
    EXPECT_EQ(document->paramInputSource("probe", "steps"), "f2");
    // This wire shares its source node and its input name with a dropped one, so wires have to be
    // matched on target node and input together.
    EXPECT_EQ(document->paramInputSource("probe2", "level"), "f1");
    EXPECT_EQ(sessionGraph(*document), document->graphJson.dump());
    // Hiding and dropping the wires are one step, so a single undo brings the wire back as well.
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->paramInputSource("probe", "level"), "f1");
}

TEST(GroomDocumentParamCommands, AnElementThatIsNoTextIsNeverAParameter) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    (*document->node("probe"))["paramInputs"] = json::array({7, "level"});
    // The number 7 is skipped and the search goes on to "level"; it is not turned into text
    // either, so asking for "7" finds nothing.
    EXPECT_TRUE(document->paramHasInput("probe", "level"));
    EXPECT_FALSE(document->paramHasInput("probe", "7"));
    // The edit keeps the element, which the session cannot read: the graph stays as it was.
    const DocumentState before = stateOf(*document);
    // Any message will do here; what counts is that the refused edit is taken back from the
    // document's graph.
    EXPECT_NE(document->exposeParam("probe", "steps", true), "");
    expectState(*document, before);
    EXPECT_EQ(paramInputsOf(*document, "probe"), json::array({7, "level"}));
}

} // namespace
} // namespace velloran::app
