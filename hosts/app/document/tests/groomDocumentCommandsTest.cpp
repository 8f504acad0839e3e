/*
 * Runs a table of GroomDocument commands on one opened groom and holds each to the same contract.
 * A refusal gives its message and leaves the state as it was; a success gives an empty string and
 * one undo step with the expected label, and undoing it restores the graph text exactly.
 * commandCases lists the commands, refusedBySession wraps some of them so that the session turns
 * their graph down, and the single test runs them in order. The document is shared, so each
 * success has to be undone before the next case starts.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "graph/scriptNodeTemplate.h"
#include "refusalProbe.h"

#include <gtest/gtest.h>

#include <functional>

namespace velloran::app {
namespace {

using namespace documenttest;
using nlohmann::json;

// One command on the command groom: the answer it gives and, when it records a step, the
// step's label (none for a refusal).
struct CommandCase {
    // Goes into the trace, so a failure inside the loop tells which command it belongs to.
    const char* name;
    std::function<std::string(GroomDocument&)> run;
    // Compared word for word; empty when the command succeeds.
    std::string message;
    std::string label;
};

// The command with every graph refused by the session: the probe's level 0.5 is above 0.25.
std::function<std::string(GroomDocument&)>
refusedBySession(std::function<std::string(GroomDocument&)> run) {
    // The wrapped command is moved into the closure because the returned function outlives the
    // parameter. The limit is created inside the call, not when the table is built, so it ends
    // with the command and does not reach the next case.
    return [run = std::move(run)](GroomDocument& document) {
        ScopedRefusalLimit refusing(0.25);
        return run(document);
    };
}

json plainScript() {
    // Starts from the template and replaces only the script text, so the definition stays complete
    // in its other fields.
    json definition = json::parse(scriptNodeTemplate("My Script", ""));
    definition["script"] = "per point { }\n";
    return definition;
}

// Shared by the case that adds a name with a slash and the one that renames to a name with a dot.
// The slash already separates the parts of a node path, as in the sculpt key compound/sculpt.
const std::string nameRefusal = "a node's name cannot hold '/' or '.'";

std::vector<CommandCase> commandCases() {
    using D = GroomDocument;
    // Expected names assume the groom as opened: "add clump1" is right only because clump is there
    // and no earlier addition is left. The library title "3 Braids" gives the name node3Braids:
    // the space goes, and a prefix comes before the leading digit. The groom has one backdrop, so
    // index 0 is known while 1, 3 and -1 are refused. The color case passes 300 and -5, which are
    // accepted and not refused. A case with an empty label is a refusal and needs a message.
    return {
        {"add", [](D& d) { return d.addNode("Clump", 1, 2); }, "", "add clump1"},
        {"add library", [](D& d) { return d.addNode("node:x.braids", 1, 2); }, "",
         "add node3Braids"},
        {"add unknown", [](D& d) { return d.addNode("X", 1, 2); }, "no operator 'X'", ""},
        {"add taken", [](D& d) { return d.addNode("Clump", 1, 2, nullptr, "clump"); },
         "a node named 'clump' exists", ""},
        {"add slash", [](D& d) { return d.addNode("Clump", 1, 2, nullptr, "b/c"); }, nameRefusal,
         ""},
        {"add refused", refusedBySession([](D& d) { return d.addNode("Clump", 1, 2); }),
         refusalMessage, ""},
        {"duplicate", [](D& d) { return d.duplicateNode("clump"); }, "", "duplicate clump"},
        {"duplicate compound", [](D& d) { return d.duplicateNode("group"); }, "",
         "duplicate group"},
        {"duplicate output", [](D& d) { return d.duplicateNode("output"); },
         "the output node is one of a kind", ""},
        {"duplicate unknown", [](D& d) { return d.duplicateNode("x"); }, "no node 'x'", ""},
        {"connect", [](D& d) { return d.connectNodes("noise", "", "clump", "strands"); }, "",
         "connect noise to clump"},
        {"connect cycle", [](D& d) { return d.connectNodes("noise", "", "length", "strands"); },
         "connecting noise to length would create a cycle", ""},
        {"connect types", [](D& d) { return d.connectNodes("scalp", "", "clump", "strands"); },
         "cannot connect scalp (it gives Mesh) to clump.strands (it takes strands)", ""},
        {"connect refused",
         refusedBySession([](D& d) { return d.connectNodes("noise", "", "clump", "strands"); }),
         refusalMessage, ""},
        {"disconnect", [](D& d) { return d.disconnectInput("output", "strands"); }, "",
         "disconnect output.strands"},
        {"disconnect unfed", [](D& d) { return d.disconnectInput("clump", "guides"); },
         "nothing feeds clump.guides", ""},
        {"remove", [](D& d) { return d.removeNode("clump"); }, "", "remove clump"},
        {"remove output", [](D& d) { return d.removeNode("output"); }, "the output node stays", ""},
        {"remove unknown", [](D& d) { return d.removeNode("x"); }, "no node 'x'", ""},
        {"remove several",
         [](D& d) {
             // The output node stays even when it is selected with others. It is left out without
             // an error and the label counts the two nodes that went; only a selection with
             // nothing to remove is refused.
             return d.removeNodes({"clump", "sculpt", "output"});
         },
         "", "remove 2 nodes"},
        {"remove none", [](D& d) { return d.removeNodes({}); }, "the output node stays", ""},
        {"rename", [](D& d) { return d.renameNode("group", "shape"); }, "", "rename group"},
        {"rename taken", [](D& d) { return d.renameNode("clump", "sculpt"); },
         "a node named 'sculpt' exists", ""},
        {"rename empty", [](D& d) { return d.renameNode("clump", ""); }, "a node needs a name", ""},
        {"rename dot", [](D& d) { return d.renameNode("group", "a.b"); }, nameRefusal, ""},
        {"rename unknown", [](D& d) { return d.renameNode("x", "y"); }, "no node 'x'", ""},
        {"evaluation", [](D& d) { return d.setEvaluation("instance", "renderOnly"); }, "",
         "instance: Evaluate in Renders Only"},
        {"evaluation unknown mode", [](D& d) { return d.setEvaluation("noise", "Always"); },
         "unknown evaluation 'Always' (always, viewportOnly or renderOnly)", ""},
        {"evaluation unknown node", [](D& d) { return d.setEvaluation("x", "always"); },
         "no node 'x'", ""},
        {"output", [](D& d) { return d.setOutputNode("resample"); }, "", "output resample"},
        {"output unknown", [](D& d) { return d.setOutputNode("x"); }, "no node 'x'", ""},
        {"tidy", [](D& d) { return d.tidyLayout(); }, "", "tidy layout"},
        {"tidy refused", refusedBySession([](D& d) { return d.tidyLayout(); }), refusalMessage, ""},
        {"update", [](D& d) { return d.updateLibraryNode("script", "x.braids"); }, "",
         "update script"},
        {"update no library node", [](D& d) { return d.updateLibraryNode("group"); },
         "group is not a library node", ""},
        {"update unknown", [](D& d) { return d.updateLibraryNode("x"); }, "no node 'x'", ""},
        {"upgrade", [](D& d) { return d.upgradeNode("probe"); }, "", "upgrade probe"},
        {"upgrade newest", [](D& d) { return d.upgradeNode("instance"); },
         "instance has its operator's newest behaviour", ""},
        {"add backdrop", [](D& d) { return d.addBackdrop("", 1, 2, 3, 4); }, "", "add backdrop"},
        {"add backdrop refused",
         refusedBySession([](D& d) { return d.addBackdrop("", 1, 2, 3, 4); }), refusalMessage, ""},
        {"remove backdrop", [](D& d) { return d.removeBackdrop(0); }, "", "delete backdrop"},
        {"remove backdrop unknown", [](D& d) { return d.removeBackdrop(1); }, "no backdrop 1", ""},
        {"backdrop color", [](D& d) { return d.setBackdropColor(0, 300, -5, 128); }, "",
         "backdrop color"},
        {"backdrop color unknown", [](D& d) { return d.setBackdropColor(-1, 1, 2, 3); },
         "no backdrop -1", ""},
        {"backdrop title", [](D& d) { return d.setBackdropTitle(0, ""); }, "", "rename backdrop"},
        {"backdrop title unknown", [](D& d) { return d.setBackdropTitle(3, "t"); }, "no backdrop 3",
         ""},
        {"group",
         [](D& d) {
             // The label counts the nodes, whereas ungrouping a single Compound names it.
             return d.collapseNodes({"noise", "color"});
         },
         "", "group 2 nodes"},
        {"group none", [](D& d) { return d.collapseNodes({}); }, "select the nodes to group", ""},
        {"group nothing", [](D& d) { return d.collapseNodes({"x"}); }, "nothing to collapse", ""},
        {"ungroup", [](D& d) { return d.expandNodes({"group"}); }, "", "ungroup group"},
        {"ungroup none", [](D& d) { return d.expandNodes({"clump"}); },
         "select the Compound nodes to ungroup", ""},
        {"paste",
         [](D& d) {
             // The text comes from the same document, so all three names are taken and the paste
             // has to find new ones. One of the nodes is a Compound, which counts as one node in
             // the label.
             return d.pasteNodes(d.copyNodes({"length", "noise", "group"}), 40, 60);
         },
         "", "paste 3 nodes"},
        {"paste nothing", [](D& d) { return d.pasteNodes("hello", 40, 60); },
         "the clipboard holds no Velloran nodes", ""},
        {"paste unknown type",
         [](D& d) { return d.pasteNodes(R"({"velloranNodes":1,"nodes":[{"type":"X"}]})", 40, 60); },
         "the clipboard names an unknown node type", ""},
        {"add script", [](D& d) { return d.addScriptNode(1, 2); }, "", "add myScript"},
        {"add script refused", refusedBySession([](D& d) { return d.addScriptNode(1, 2); }),
         refusalMessage, ""},
        {"script definition", [](D& d) { return d.setScriptDefinition("script", plainScript()); },
         "", "edit script"},
        {"script definition of a clump",
         [](D& d) { return d.setScriptDefinition("clump", plainScript()); },
         "clump is not a script node", ""},
        {"script definition refused",
         refusedBySession([](D& d) { return d.setScriptDefinition("script", plainScript()); }),
         refusalMessage, ""},
    };
}

// A new command needs only a row in the table; the checks below apply to it unchanged.
TEST(GroomDocumentCommands, EachAnswersAndLeavesOneStepOrNothing) {
    UserNodeFolder library;
    // Written before the groom is opened and any case runs, since the cases that add or update a
    // library node look up x.braids.
    library.write("user/braids.vlnode", libraryScriptFile("x.braids", "3 Braids"));
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openCommandGroom(folder);
    // Every case starts from the groom as opened: a success is undone before the next case, so
    // a step that does not undo whole shows up there too.
    for (const CommandCase& command : commandCases()) {
        SCOPED_TRACE(command.name);
        // Earlier successes leave the flag set. Cleared here, it can only be true below if this
        // command set it.
        document->modified = false;
        const DocumentState before = stateOf(*document);
        // Stops the whole test when a step is left over: the cases after it would start from a
        // changed groom and fail for no reason of their own.
        ASSERT_EQ(before.undoPosition, 0u);
        // A wrong answer also ends the test, because it is then unclear whether there is a step to
        // undo.
        ASSERT_EQ(command.run(*document), command.message);
        // Nothing was recorded, so there is nothing to undo: the state must equal the one taken
        // before the command.
        if (command.label.empty()) {
            expectState(*document, before);
            continue;
        }
        EXPECT_TRUE(document->modified);
        EXPECT_EQ(document->undoText(), "Undo " + command.label);
        // The position is at the end of the list, so nothing is left to redo.
        EXPECT_EQ(document->undoPosition(), document->undoSteps().size());
        // Guards against a command that records a step and a label without changing the graph.
        EXPECT_NE(document->graphJson.dump(), before.graph);
        // The step undone by the previous case is still in the list when this command starts.
        // Recording a new one must drop it, so the size stays 1 and does not grow with each
        // success.
        EXPECT_EQ(document->undoSteps().size(), 1u);
        // One step back gives the graph and the sections as they were, byte for byte. The
        // session then holds the document's graph (it was opened with the file's own text).
        ASSERT_EQ(document->undo(), "");
        // Not const, as one of its sections is overwritten before the last comparison.
        DocumentState undone = stateOf(*document);
        EXPECT_EQ(undone.graph, before.graph);
        const auto graphSection = static_cast<std::size_t>(StrokeSection::graph);
        // After the undo the session must hold the very text that the document holds, and not
        // merely an equal graph.
        EXPECT_EQ(undone.sections[graphSection], before.graph);
        // Before the first success this section still has the file's own text, which may differ
        // from the document's in its bytes. It was checked on its own just above, so it is made
        // equal here and the comparison below speaks for the other sections.
        undone.sections[graphSection] = before.sections[graphSection];
        EXPECT_EQ(undone.sections, before.sections);
    }
}

} // namespace
} // namespace velloran::app
