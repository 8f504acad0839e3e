// The graph through the clipboard and files: Copy Graph, Paste Graph, --graph and --save.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/document/Presets.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/ParamPanel.h"
#include "app/panels/Timeline.h"
#include "app/window/MainWindow.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"
#include "windowPresetFixtures.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace velloran::app {
namespace {

using nlohmann::json;

// Names the Clipboard mode because some platforms also have a separate mouse selection.
void setClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

// The fixture's graph with the probe's level set, as preset text titled `title`.
std::string probedGraph(const GroomDocument& document, const std::string& title, double level) {
    // Starts from the document's own preset text, so the result differs from the current graph
    // only in its title and the probe's level. Without a node named "probe" the level would go
    // nowhere, with no error.
    json preset = json::parse(windowtest::presetText(document, title));
    for (json& node : preset["nodes"])
        if (node["name"] == "probe")
            node["params"]["level"] = level;
    return preset.dump();
}

TEST(MainWindowGraphText, CopyPutsTheGraphTextOnTheClipboardAndCountsItsNodes) {
    MainWindow window;
    EXPECT_FALSE(windowtest::choosePresetsEntry(window, "copyGraph")) << "no groom to copy";

    window.setDocument(windowtest::fixtureGroom());
    // Cuts the graph down to a single node so that the count in the message is known. replaceGraph
    // returns its error text, so an empty string is success.
    ASSERT_EQ(window.document()->replaceGraph(
                  R"({"nodes": [{"name": "output", "type": "Output"}], "output": "output"})"),
              "");
    ASSERT_TRUE(windowtest::choosePresetsEntry(window, "copyGraph"));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              copyGraphText(*window.document()));
    EXPECT_EQ(window.lastMessage(), "Copied the graph as text (1 nodes): paste it with Presets > "
                                    "Paste Graph on any groom, or save it as a .json preset");
}

TEST(MainWindowGraphText, PasteReplacesTheGraphAsOneStepWithoutMakingMaps) {
    MainWindow window;
    EXPECT_FALSE(windowtest::choosePresetsEntry(window, "pasteGraph")) << "no groom to paste onto";

    window.setDocument(windowtest::fixtureGroom());
    // Kept to compare with after the refused pastes and again after the undo.
    const json graph = window.document()->graphJson;
    // Text made only of white space counts as an empty clipboard and gets its own message, apart
    // from that for JSON without nodes below.
    setClipboardText("  \n");
    ASSERT_TRUE(windowtest::choosePresetsEntry(window, "pasteGraph"));
    EXPECT_EQ(window.lastMessage(), "the clipboard is empty");
    setClipboardText("{\"about\": {}}");
    ASSERT_TRUE(windowtest::choosePresetsEntry(window, "pasteGraph"));
    EXPECT_EQ(window.lastMessage(), "cannot paste the graph: no Velloran graph in the text (no "
                                    "\"nodes\")");
    // Neither refused paste touched the graph.
    EXPECT_EQ(window.document()->graphJson, graph);

    json preset = json::parse(probedGraph(*window.document(), "Shared look", 0.25));
    // The preset asks for a map the groom lacks. The paste still succeeds, and the count of 0
    // below shows that no such map was added.
    preset["requires"]["maps"] = json::array({{{"name", "clumps"}, {"kind", "vertices"}}});
    // Wrapped in a Markdown code fence, which the paste has to strip before the JSON can be
    // parsed.
    setClipboardText("```json\n" + preset.dump(2) + "\n```\n");
    ASSERT_TRUE(windowtest::choosePresetsEntry(window, "pasteGraph"));
    EXPECT_EQ(window.lastMessage(), "Pasted Shared look: 9 nodes (Ctrl+Z undoes it)");
    EXPECT_EQ(window.document()->paramValue("probe", "level"), 0.25);
    EXPECT_EQ(window.document()->mapRecords().count("clumps"), 0u);

    // A single undo must bring back the whole earlier graph, not just the probe's level.
    window.undo();
    EXPECT_EQ(window.document()->graphJson, graph);
}

TEST(MainWindowGraphText, LoadingAGraphFileReplacesTheGraphAndForgetsTheUndoList) {
    const windowtest::WindowFiles files;
    MainWindow window;
    // The file does not exist either, but the message is about the groom, so the missing document
    // is what gets reported.
    EXPECT_FALSE(window.parts().files.loadGraph("graph.json"));
    EXPECT_EQ(window.lastMessage(), "No groom open for the graph graph.json");

    window.setDocument(windowtest::fixtureGroom());
    const json graph = window.document()->graphJson;
    const QString missing = files.path("missing.json");
    const QString notAGraph = files.text("notes.json", "[1, 2]");
    // One byte over the limit. The content is only spaces, so the expected message shows that the
    // size was what refused it, not the parsing.
    const QString huge = files.text("huge.json", QByteArray(int(presetTextLimit) + 1, ' '));
    // The middle row takes the reason from replaceGraph on a separate fixture, so the test follows
    // that wording and leaves the window's own document alone.
    const struct {
        QString path;
        QString message;
    } refused[] = {
        {missing, "Cannot read the graph " + missing},
        {notAGraph, "Cannot use the graph " + notAGraph + ": " +
                        QString::fromStdString(windowtest::fixtureGroom()->replaceGraph("[1, 2]"))},
        {huge, "Cannot use the graph " + huge + ": the text is bigger than any groom's graph"},
    };
    // A refusal goes to stderr with the program's name in front as well as to the window's last
    // message. The relative name is repeated as it was given.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window.parts().files.loadGraph("missing.json"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Velloran: Cannot read the graph missing.json\n");
    for (const auto& c : refused) {
        EXPECT_FALSE(window.parts().files.loadGraph(c.path));
        EXPECT_EQ(window.lastMessage(), c.message);
        // Compared after every refusal, so a load that fails halfway through replacing the graph
        // would show here.
        EXPECT_EQ(window.document()->graphJson, graph);
    }

    // Gives the undo list a step and points both parameter panels at a node, so that the checks
    // after the load have something to see cleared.
    ASSERT_TRUE(window.parts().graphCommands.setParam("probe.level=0.5"));
    window.views().nodeListParams->setNode("probe");
    window.views().nodeParams->setNode("probe");
    // The timeline must start hidden, or finding it visible after the load would prove nothing.
    ASSERT_TRUE(window.views().overlay->timeline()->isHidden());
    // The loaded graph reads the time, which the fixture's does not.
    json loaded = json::parse(probedGraph(*window.document(), "Loaded", 0.125));
    for (json& node : loaded["nodes"])
        if (node["name"] == "probe")
            node["params"]["readsTime"] = true;
    const QString good = files.text("good.json", loaded.dump().c_str());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(window.parts().files.loadGraph(good));
    // Only the refresh's evaluation status.
    const std::string written = testing::internal::GetCapturedStderr();
    // A successful load reports nothing about the graph on stderr; the text is searched rather
    // than compared because the evaluation status may be in it.
    EXPECT_EQ(written.find("graph"), std::string::npos) << written;
    EXPECT_EQ(window.document()->paramValue("probe", "level"), 0.125);
    // Unlike a paste, a load cannot be undone: the earlier level change is gone from the list too,
    // and the undo action is disabled. The document still counts as modified.
    EXPECT_TRUE(window.document()->undoSteps().empty());
    EXPECT_FALSE(window.menuActions().undoAction->isEnabled());
    EXPECT_TRUE(window.document()->modified);
    // Both panels let go of the probe although the loaded graph has a node of the same name.
    EXPECT_EQ(window.views().nodeListParams->node(), "");
    EXPECT_EQ(window.views().nodeParams->node(), "");
    EXPECT_FALSE(window.views().overlay->timeline()->isHidden()) << "the timeline for its time";
}

TEST(MainWindowGraphText, SavingToAPathKeepsTheGroomAsItWasWhenWritingFails) {
    const windowtest::WindowFiles files;
    MainWindow window;
    EXPECT_FALSE(window.parts().files.saveTo("out.groom"));
    EXPECT_EQ(window.lastMessage(), "No groom open to save as out.groom");

    window.setDocument(windowtest::fixtureGroom());
    // An unsaved change is needed first, so that the modified flag can be seen to survive the
    // failed save and to clear after the good one.
    ASSERT_TRUE(window.parts().graphCommands.setParam("probe.level=0.7"));
    ASSERT_TRUE(window.document()->modified);
    // The folders do not exist, so the file cannot be opened for writing.
    const QString unwritable = files.path("no/such/folder/out.groom");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window.parts().files.saveTo(unwritable));
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(window.lastMessage().startsWith("Cannot save " + unwritable + ": "))
        << window.lastMessage().toStdString();
    // The reason after the colon may differ between systems, so stderr is compared with the
    // window's message instead of a fixed text.
    EXPECT_EQ(written, "Velloran: " + window.lastMessage().toStdString() + "\n");
    // A failed save must not take over the path or clear the flag, or the groom would pass for
    // saved when no file holds it.
    EXPECT_EQ(window.document()->filePath, "");
    EXPECT_TRUE(window.document()->modified);

    const QString out = files.path("out.groom");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(window.parts().files.saveTo(out));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Velloran: Saved " + out.toStdString() + "\n");
    EXPECT_EQ(window.document()->filePath, out.toStdString());
    // The flag clears only once the file is written, and the star leaves the window title with it.
    EXPECT_FALSE(window.document()->modified);
    EXPECT_TRUE(window.windowTitle().contains("out")) << window.windowTitle().toStdString();
    EXPECT_FALSE(window.windowTitle().contains("*")) << window.windowTitle().toStdString();

    // What the command line's --set then --save leaves in the file.
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const json file = json::parse(saved.readAll().toStdString());
    // Accepts the graph either as nested JSON or as a string holding JSON, so the check does not
    // depend on which form the file uses.
    const json savedGraph =
        file["graph"].is_string() ? json::parse(file["graph"].get<std::string>()) : file["graph"];
    // Without this flag the loop would pass even if the saved graph had no probe.
    bool found = false;
    for (const json& node : savedGraph["nodes"])
        if (node["name"] == "probe") {
            found = true;
            EXPECT_EQ(node["params"]["level"], 0.7);
        }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace velloran::app
