/*
 * Checks how nodes travel into and between graphs: copy and paste through the clipboard, node
 * files dropped on the view, and files saved from one groom and imported into another. The tests
 * drive a real view over a fixture document, then compare the document's positions, the view's
 * selection and a log of the view's signals. The log keeps edits and messages in one list, so
 * their order and number can be checked as well as their text. Drops are sent as Qt events, while
 * some tests call the import method directly.
 */
#include "graphFixtures.h"

#include "app/graph/NodeGraphView.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>

namespace velloran::app {
namespace {

using Log = std::vector<std::string>;

// Base for the transfer tests. Any emission the test did not expect shows up as an extra log
// entry, which is why the tests compare the whole log and clear it between steps.
class NodeTransferTest : public graphtest::FixtureViewTest {
protected:
    NodeTransferTest() {
        QObject::connect(&view, &NodeGraphView::edited, [this] { log.push_back("edited"); });
        QObject::connect(&view, &NodeGraphView::message, [this](const QString& text) {
            log.push_back("message " + text.toStdString());
        });
        // The clipboard belongs to the whole application and outlives a single test. A known text
        // lets a test tell an untouched clipboard from a written one.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    }

    // Writes a node file beside the test (not in the user's node folder); returns its path.
    QString shared(const QString& name, const std::string& text) const {
        const QString path = sharedFolder.filePath(name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed out. Binary mode keeps the line endings as given.
        std::ofstream(path.toStdString(), std::ios::binary) << text;
        return path;
    }

    QPointF positionOf(const std::string& name) const {
        // The coordinates start as NaN, so a failed lookup cannot pass for a node that lies at the
        // origin.
        float x = NAN;
        float y = NAN;
        EXPECT_TRUE(document->nodePosition(name, &x, &y)) << name;
        return {x, y};
    }

    // Positions are stored as floats.
    static QPointF stored(const QPointF& point) {
        // A coordinate such as 0.1 changes in its later digits when it goes through a float, so
        // the expected points take the same round trip before they are compared.
        return {double(float(point.x())), double(float(point.y()))};
    }

    std::size_t nodeCount() const { return view.state().nodes.size(); }

    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    // The folder and the files in it are removed when the fixture is destroyed.
    QTemporaryDir sharedFolder;
    Log log;
};

TEST_F(NodeTransferTest, CopyRefusesNothingCopyableAndLeavesTheClipboard) {
    const char* const refusal =
        "message Select the nodes to copy (the output node is one of a kind)";
    view.copySelected(); // no selection, no current node
    // The output node can be selected but not copied, so a selection of it alone is refused like
    // an empty one.
    view.setSelection({"output"});
    view.copySelected();
    // Each call reports once, and neither counts as an edit.
    EXPECT_EQ(log, (Log{refusal, refusal}));
    EXPECT_EQ(clipboardText(), QStringLiteral("kept"));
}

TEST_F(NodeTransferTest, CopyCountsTheCopiedNodesAndKeepsTheSelection) {
    view.selectNode("length");
    view.copySelected();
    // One node is reported in the singular, and the three below in the plural.
    EXPECT_EQ(log, Log{"message Copied 1 node"});
    EXPECT_NE(clipboardText(), QStringLiteral("kept"));

    log.clear();
    const std::vector<std::string> three{"scatter", "length", "field"};
    view.setSelection(three);
    view.copySelected();
    EXPECT_EQ(log, Log{"message Copied 3 nodes"});
    EXPECT_EQ(view.state().selection, three);
    // The clipboard text is JSON whose "nodes" array holds one element for each copied node.
    EXPECT_EQ(nlohmann::json::parse(clipboardText().toStdString())["nodes"].size(), 3u);
}

TEST_F(NodeTransferTest, PasteOffsetsFromTheCopiedPlaceAndSelectsTheCopies) {
    document->setNodePosition("length", 100, 200);
    // The position was set on the document directly, so the view has to be reloaded before it
    // copies.
    view.reload();
    view.selectNode("length");
    view.copySelected();
    log.clear();

    // The offset is 40 across and 60 down from the copied place: (100, 200) becomes (140, 260).
    // The second paste lands on the same spot, because the offset counts from the place stored
    // with the copy and not from the previous paste.
    for (int paste = 0; paste < 2; ++paste) {
        const std::size_t before = nodeCount();
        view.pasteFromClipboard();
        EXPECT_EQ(log, Log{"edited"});
        log.clear();
        ASSERT_EQ(nodeCount(), before + 1);
        // A paste makes the new node the current one, which is how the test learns the name it was
        // given.
        const std::string copy = view.state().currentNode;
        EXPECT_NE(copy, "length");
        EXPECT_EQ(view.state().selection, std::vector<std::string>{copy});
        EXPECT_EQ(positionOf(copy), QPointF(140, 260)) << "paste " << paste;
    }
}

TEST_F(NodeTransferTest, PasteOfAnythingButNodesChangesNothing) {
    view.selectNode("length");
    // Covers an empty text, a text that is not JSON, and valid JSON without nodes. All three end
    // in the same message, with no edit and the current node left as it was.
    for (const QString& text : {QString(), QStringLiteral("hello"), QStringLiteral("{\"a\":1}")}) {
        QGuiApplication::clipboard()->setText(text);
        const std::size_t before = nodeCount();
        view.pasteFromClipboard();
        EXPECT_EQ(log, Log{"message the clipboard holds no Velloran nodes"}) << text.toStdString();
        EXPECT_EQ(nodeCount(), before);
        EXPECT_EQ(view.state().currentNode, "length");
        log.clear();
    }
}

// Adds drag and drop to the transfer fixture. The signal log and the shared folder come from the
// base.
class NodeDropTest : public NodeTransferTest {
protected:
    // Sends a drag entering with the data, then (when it was accepted) the drop, at `point`.
    bool dropOnView(const QMimeData& data, const QPointF& point) {
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // The event starts out refused, so an accepted one means that the view's own handling
        // accepted it. The drop below is prepared the same way.
        enter.ignore();
        QCoreApplication::sendEvent(&view, &enter);
        // Qt delivers a drop only to a widget that accepted the drag, so a refused enter ends the
        // attempt here.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        QCoreApplication::sendEvent(&view, &drop);
        return drop.isAccepted();
    }

    // The events only borrow the data. Callers dereference the returned pointer inside the call to
    // dropOnView, which keeps the temporary alive until that call is over.
    static std::unique_ptr<QMimeData> urlData(const QStringList& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.push_back(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }
};

TEST_F(NodeDropTest, DroppedNodeFilesArePlacedStepwiseFromTheDropPoint) {
    const QString a = shared("a.vlnode", graphtest::compoundNodeFileText("studio.alpha", "Alpha"));
    // The upper-case suffix shows that the file type is recognised regardless of case.
    const QString b = shared("b.VLNODE", graphtest::compoundNodeFileText("studio.beta", "Beta"));
    const QPointF point(300, 200);
    // The drop point is in view coordinates, while nodes are placed in scene coordinates.
    const QPointF scene = view.state().toScene(point);
    const std::size_t before = nodeCount();

    ASSERT_TRUE(dropOnView(*urlData({a, b}), point));
    // Two files dropped together make one edit, not one each.
    EXPECT_EQ(log, Log{"edited"});
    ASSERT_EQ(nodeCount(), before + 2);
    // New nodes are appended in the order of the dropped files, so the last two items are the
    // imported ones.
    const NodeItem& second = view.state().nodes.back();
    const NodeItem& first = view.state().nodes[view.state().nodes.size() - 2];
    EXPECT_EQ(first.label, "Alpha");
    EXPECT_EQ(second.label, "Beta");
    EXPECT_EQ(positionOf(first.name), stored(scene));
    // Each further file goes 30 right and 30 down from the one before, so that the nodes do not
    // cover each other.
    EXPECT_EQ(positionOf(second.name), stored(scene + QPointF(30, 30)));
    // The last node added becomes the current one and the whole selection.
    EXPECT_EQ(view.state().currentNode, second.name);
    EXPECT_EQ(view.state().selection, std::vector<std::string>{second.name});
}

TEST_F(NodeDropTest, AnUnreadableFileIsReportedAndSkipped) {
    const QString a = shared("a.vlnode", graphtest::compoundNodeFileText("studio.alpha", "Alpha"));
    const QString missing = sharedFolder.filePath(QStringLiteral("missing.vlnode"));
    const QString c = shared("c.vlnode", graphtest::compoundNodeFileText("studio.gamma", "Gamma"));
    const QPointF scene = view.state().toScene(QPointF(100, 120));

    const std::vector<std::string> added = view.importNodeFiles({a, missing, c}, QPointF(100, 120));
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(positionOf(added[0]), stored(scene));
    // The missing file uses up no step: the third path lands 30 away from the first, not 60.
    EXPECT_EQ(positionOf(added[1]), stored(scene + QPointF(30, 30)));
    ASSERT_EQ(log.size(), 2u);
    // The wording of the failure is left open. The message only has to say something after its
    // prefix and to come before the edit.
    EXPECT_EQ(log[0].rfind("message ", 0), 0u);
    EXPECT_GT(log[0].size(), std::string("message ").size());
    EXPECT_EQ(log[1], "edited");
    EXPECT_EQ(view.state().currentNode, added[1]);
}

// Each case fails for another reason: a local file with the wrong suffix, a node file name behind
// a remote URL, and a file name given as plain text instead of a URL.
TEST_F(NodeDropTest, OnlyLocalNodeFilesAreAccepted) {
    const QString text = shared("notes.txt", "hello");
    auto remote = std::make_unique<QMimeData>();
    remote->setUrls({QUrl(QStringLiteral("https://example.com/a.vlnode"))});
    auto plain = std::make_unique<QMimeData>();
    plain->setText(QStringLiteral("a.vlnode"));
    const std::size_t before = nodeCount();
    EXPECT_FALSE(dropOnView(*urlData({text}), QPointF(10, 10)));
    EXPECT_FALSE(dropOnView(*remote, QPointF(10, 10)));
    EXPECT_FALSE(dropOnView(*plain, QPointF(10, 10)));
    EXPECT_EQ(nodeCount(), before);
    EXPECT_TRUE(log.empty());
}

TEST_F(NodeDropTest, NoPointImportsAtTheViewCentre) {
    const QString a = shared("a.vlnode", graphtest::compoundNodeFileText("studio.alpha", "Alpha"));
    // The point (400, 300) is the middle of a view 800 by 600, so this expectation depends on the
    // size of the fixture's view.
    const QPointF centre = view.state().toScene(QPointF(400, 300));
    const std::vector<std::string> added =
        view.importNodeFiles({a}, QPointF(std::numeric_limits<double>::quiet_NaN(), 0));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(positionOf(added[0]), stored(centre));
}

TEST_F(NodeDropTest, WithoutADocumentADropIsAcceptedAndDoesNothing) {
    const QString a = shared("a.vlnode", graphtest::compoundNodeFileText("studio.alpha", "Alpha"));
    view.setDocument(nullptr);
    // The drop is still accepted as a node file, but there is no graph to add it to, so neither an
    // edit nor a message follows.
    EXPECT_TRUE(dropOnView(*urlData({a}), QPointF(10, 10)));
    EXPECT_TRUE(log.empty());
    // Copy and paste are silent too without a document, unlike the refusals that they report when
    // there is one.
    view.copySelected();
    view.pasteFromClipboard();
    EXPECT_TRUE(log.empty());
}

// The text after `prefix` in the last message logged.
std::string messageAfter(const Log& log, const std::string& prefix) {
    // An empty result means that the log is empty or that its last entry is something else, so
    // callers check for it before using the text as a path. For "message Saved version 1 to x" and
    // the prefix "Saved version 1 to ", the first 8 + 19 characters are cut and "x" is left.
    if (log.empty() || !log.back().starts_with("message " + prefix))
        return {};
    return log.back().substr(std::string("message ").size() + prefix.size());
}

TEST_F(NodeTransferTest, NodesWrittenByTheFormAndTheEditorImportIntoAnotherGroom) {
    std::string frizz;
    // Document calls return an empty string on success and the reason otherwise. The new
    // Compound's generated name comes back through the pointer and is replaced at once, because
    // the label and id proposed by the form follow from the name.
    ASSERT_EQ(document->collapseNodes({"field"}, &frizz), "");
    ASSERT_EQ(document->renameNode(frizz, "myFrizz"), "");
    view.reload();
    view.showSaveNodeForm("myFrizz");
    ASSERT_EQ(view.saveNodeFromForm(), QString());
    const std::string compoundFile = messageAfter(log, "Saved My Frizz to ");
    ASSERT_FALSE(compoundFile.empty()) << log.back();

    view.openScriptEditor("script");
    view.setScriptFieldText("label", QStringLiteral("Pushed Out"));
    // Passing true saves the script as a new node, which therefore starts at version 1.
    ASSERT_EQ(view.saveScriptVersion(true), QString());
    const std::string scriptFile = messageAfter(log, "Saved version 1 to ");
    ASSERT_FALSE(scriptFile.empty()) << log.back();

    // Another person's groom and node folder.
    graphtest::UserNodeFolder theirNodes;
    std::unique_ptr<GroomDocument> theirs = graphtest::squareDocument();
    // The view is handed a bare pointer to the document. As it is declared later, it is destroyed
    // first and does not outlive the document.
    NodeGraphView theirView;
    theirView.resize(800, 600);
    theirView.setDocument(theirs.get());
    const std::vector<std::string> added = theirView.importNodeFiles(
        {QString::fromStdString(compoundFile), QString::fromStdString(scriptFile)},
        QPointF(200, 200));
    ASSERT_EQ(added.size(), 2u);
    const GraphViewState& state = theirView.state();
    // Nodes are looked up by the returned names, which the importing document may have chosen
    // itself.
    EXPECT_EQ(state.nodes[std::size_t(state.nodeIndex(added[0]))].type, "Compound");
    EXPECT_EQ(state.nodes[std::size_t(state.nodeIndex(added[0]))].label, "My Frizz");
    EXPECT_EQ(state.nodes[std::size_t(state.nodeIndex(added[1]))].type, "Script");
    EXPECT_EQ(state.nodes[std::size_t(state.nodeIndex(added[1]))].label, "Pushed Out");

    struct Listed {
        const char* search;
        const char* type;
    };
    theirView.showAddNode(QPointF(100, 100));
    // An import also makes the nodes available for adding again, listed under "node:" and their
    // id. The script's id is still my.my_script although its label was changed before saving.
    for (const Listed l :
         {Listed{"My Frizz", "node:my.my_frizz"}, Listed{"Pushed Out", "node:my.my_script"}}) {
        theirView.searchNodes(QString::fromUtf8(l.search));
        const std::vector<std::string> types = theirView.addNodeListTypes();
        EXPECT_NE(std::find(types.begin(), types.end(), l.type), types.end()) << l.search;
    }
}

} // namespace
} // namespace velloran::app
