/*
 * Drives a NodeGraphView through its public calls and through synthetic key and help events, then
 * checks the signals it emits, the state it keeps and where it puts its nodes and its prompt. The
 * fixture turns four of the signals into lines of one log, so a test can compare both what was
 * announced and in which order; tests clear the log after setup steps that would add lines of
 * their own. The view holds its own items for the nodes, so a change made straight to the document
 * shows up there after reload() or setDocument(). Expected positions are pixel values for a known
 * view size and known margins.
 */
#include "graphFixtures.h"

#include "app/graph/NodeGraphView.h"
#include "app/graph/graphFraming.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace velloran::app {
namespace {

class NodeGraphViewTest : public graphtest::FixtureViewTest {
protected:
    // The base class, which holds the view, is built before these connections exist, so nothing it
    // does in its own constructor reaches the log. A line is a short tag, a space and the
    // argument; an empty node name therefore leaves "selection " or "view " with the trailing
    // space, and the expected logs must keep it.
    NodeGraphViewTest() {
        QObject::connect(&view, &NodeGraphView::selectionChanged,
                         [this](const std::string& node) { log.push_back("selection " + node); });
        QObject::connect(&view, &NodeGraphView::edited, [this] { log.push_back("edited"); });
        QObject::connect(&view, &NodeGraphView::message, [this](const QString& text) {
            log.push_back("message " + text.toStdString());
        });
        QObject::connect(&view, &NodeGraphView::viewNodeChanged,
                         [this](const std::string& node) { log.push_back("view " + node); });
    }

    // The prompt's widgets are found by object name, so changing such a name in the view makes
    // these lookups return null and breaks the tests that dereference the result.
    QLineEdit* promptEdit() const {
        return view.findChild<QLineEdit*>(QStringLiteral("promptEdit"));
    }
    QWidget* promptPanel() const { return view.findChild<QWidget*>(QStringLiteral("promptPanel")); }

    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST(NodeGraphViewMeta, DeclaresTheFiveSignalsInOrderAndNothingElse) {
    const QMetaObject& meta = NodeGraphView::staticMetaObject;
    std::vector<std::string> signatures;
    // methodOffset() is the index of the first method the class itself declares, so signals and
    // slots inherited from QWidget are passed over. A slot or invokable method added to the class
    // would be visited here and fail the type check.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        EXPECT_EQ(method.methodType(), QMetaMethod::Signal) << method.methodSignature().data();
        std::string signature = method.methodSignature().toStdString();
        for (const QByteArray& name : method.parameterNames())
            signature += " " + name.toStdString();
        signatures.push_back(signature);
    }
    // Names of the parameters are compared along with their types, and the vector comparison also
    // fixes the order of declaration. Adding, reordering or renaming a signal means changing this
    // list.
    EXPECT_EQ(signatures,
              (std::vector<std::string>{"selectionChanged(std::string) node", "edited()",
                                        "message(QString) text", "hideRequested()",
                                        "viewNodeChanged(std::string) node"}));
    // A property count equal to the offset means the class adds no property to the inherited ones.
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset());
    EXPECT_EQ(meta.constructorCount(), 0);
}

TEST_F(NodeGraphViewTest, TextSignalsCrossQueuedConnections) {
    std::string received;
    QObject receiver;
    // A queued call stores a copy of the argument and needs std::string to be usable by the
    // meta-object system, which a direct connection would not show. The receiver object gives the
    // lambda a context to be queued for.
    QObject::connect(
        &view, &NodeGraphView::viewNodeChanged, &receiver,
        [&](const std::string& node) { received = node; }, Qt::QueuedConnection);
    QSignalSpy spied(&view, &NodeGraphView::selectionChanged);
    ASSERT_TRUE(spied.isValid());
    view.setViewNode("length");
    view.selectNode("scalp");
    // Nothing has arrived yet, since the queued call runs when events are processed. The spy below
    // is connected directly and has its entry already.
    EXPECT_EQ(received, "");
    QCoreApplication::processEvents();
    EXPECT_EQ(received, "length");
    ASSERT_EQ(spied.count(), 1);
    EXPECT_EQ(spied[0][0].value<std::string>(), "scalp");
}

TEST_F(NodeGraphViewTest, SelectNodeAnnouncesOnlyAChangeOfTheCurrentNode) {
    view.selectNode("scalp");
    view.selectNode("scalp");
    EXPECT_EQ(log, Log{"selection scalp"});
    // Going back to no node is a change as well, so it is announced once with an empty name; the
    // repeated call is silent.
    view.selectNode("");
    view.selectNode("");
    EXPECT_EQ(log, (Log{"selection scalp", "selection "}));

    // The same sole name still clears a selected backdrop.
    view.selectBackdrop(0);
    ASSERT_EQ(view.state().selectedBackdrop, 0);
    view.selectNode("");
    EXPECT_EQ(view.state().selectedBackdrop, -1);
    // Clearing the backdrop leaves the current node as it was, empty, so no third line is logged.
    EXPECT_EQ(log.size(), 2u);

    // A name that names no node is kept until the next rebuild drops it.
    view.selectNode("ghost");
    EXPECT_EQ(view.state().currentNode, "ghost");
    view.reload();
    EXPECT_EQ(view.state().currentNode, "");
    EXPECT_EQ(log, (Log{"selection scalp", "selection ", "selection ghost", "selection "}));
}

TEST_F(NodeGraphViewTest, ViewUpToHereTogglesBetweenANodeAndTheOutput) {
    // With no current node and nothing viewed, the toggle neither emits nor complains.
    view.toggleViewUpToHere();
    EXPECT_TRUE(log.empty());

    view.selectNode("length"); // a Curves output
    log.clear();
    view.toggleViewUpToHere();
    // The two directions differ in order: switching on emits the view signal before the message,
    // switching off sends the message first. Code that reacts to both signals sees them in that
    // sequence.
    EXPECT_EQ(log, (Log{"view length", "message Viewing up to length (V again: the output)"}));
    EXPECT_EQ(view.state().viewNode, "length");
    log.clear();
    view.toggleViewUpToHere();
    EXPECT_EQ(log, (Log{"message Viewing the graph's output again", "view "}));

    // Neither node can be viewed, so the toggle answers with a message alone, and the viewed node
    // stays empty after both rounds.
    for (const char* node : {"guides", "scalp"}) {
        view.selectNode(node);
        log.clear();
        view.toggleViewUpToHere();
        EXPECT_EQ(log, Log{"message " + std::string(node) +
                           " gives no strands to view: pick a node with a strands output"});
    }
    EXPECT_EQ(view.state().viewNode, "");

    // The first call is a real change and is cleared from the log; the second names the node
    // already viewed and must stay silent.
    view.setViewNode("interpolate");
    log.clear();
    view.setViewNode("interpolate");
    EXPECT_TRUE(log.empty());
    // The viewed node outlives another document but not its own removal.
    view.setDocument(document.get());
    EXPECT_EQ(view.state().viewNode, "interpolate");
    // The removal goes to the document directly, so the view learns of it in reload(), which then
    // resets the viewed node and emits one empty view signal.
    ASSERT_EQ(document->removeNodes({"interpolate"}), "");
    view.reload();
    EXPECT_EQ(log, Log{"view "});
}

TEST_F(NodeGraphViewTest, ARefusedRenameOnlySaysWhy) {
    view.selectNode("scatter");
    log.clear();
    view.renameSelected();
    ASSERT_TRUE(view.isPromptOpen());
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("promptLabel"))->text(), "Rename scatter");
    EXPECT_EQ(promptEdit()->text(), "scatter");
    EXPECT_EQ(promptEdit()->placeholderText(), "Node name");
    // The whole graph is kept as text, so any trace of a half-done rename would show in the
    // comparison after the refusal.
    const std::string graph = document->graphJson.dump();
    view.setPromptText(QStringLiteral("guides"));
    view.acceptPrompt();
    ASSERT_EQ(log.size(), 1u);
    // rfind() with position 0 can match at the start alone, so this reads as "starts with". The
    // rest of the wording is left free except that it must mention the name asked for.
    EXPECT_EQ(log[0].rfind("message ", 0), 0u) << log[0];
    EXPECT_NE(log[0].find("guides"), std::string::npos) << log[0];
    EXPECT_EQ(view.state().currentNode, "scatter");
    EXPECT_EQ(view.state().selection, std::vector<std::string>{"scatter"});
    EXPECT_EQ(document->graphJson.dump(), graph);
    // A refusal closes the prompt too; the typed name is not kept for another try.
    EXPECT_FALSE(view.isPromptOpen());
}

TEST_F(NodeGraphViewTest, ARenameEmitsEditedBeforeTheReloadAndTheSelectionAfter) {
    view.selectNode("scatter");
    log.clear();
    // These handlers run after the fixture's, because direct connections are called in the order
    // they were made. Each signal thus logs its own line first and then whether the view's items
    // already know "spread": nodeIndex() is negative for an unknown name. Listeners to edited
    // still see the old items, while listeners to selectionChanged see the rebuilt ones.
    QObject::connect(&view, &NodeGraphView::edited, [this] {
        log.push_back(view.state().nodeIndex("spread") < 0 ? "items old" : "items new");
    });
    QObject::connect(&view, &NodeGraphView::selectionChanged, [this](const std::string&) {
        log.push_back(view.state().nodeIndex("spread") < 0 ? "items old" : "items new");
    });
    view.renameSelected();
    // The blanks around the name are trimmed before the rename, so the node becomes "spread".
    view.setPromptText(QStringLiteral("  spread "));
    QTest::keyClick(promptEdit(), Qt::Key_Return);
    EXPECT_EQ(log, (Log{"edited", "items old", "selection spread", "items new"}));
    EXPECT_EQ(view.state().currentNode, "spread");
    EXPECT_NE(document->node("spread"), nullptr);

    // Without a current node there is nothing to rename and the prompt stays closed.
    view.selectNode("");
    view.renameSelected();
    EXPECT_FALSE(view.isPromptOpen());
}

TEST_F(NodeGraphViewTest, BackdropTitlesGoThroughThePromptWithoutEdited) {
    // The fixture graph has no backdrop 3; an index out of range opens no prompt.
    view.renameBackdrop(3);
    EXPECT_FALSE(view.isPromptOpen());
    view.renameBackdrop(0);
    ASSERT_TRUE(view.isPromptOpen());
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("promptLabel"))->text(), "Backdrop title");
    EXPECT_EQ(promptEdit()->text(), "Roots");
    EXPECT_EQ(promptEdit()->placeholderText(), "Title");
    view.setPromptText(QStringLiteral("Hair"));
    view.acceptPrompt();
    EXPECT_EQ(view.backdropTitle(0), "Hair");
    EXPECT_TRUE(log.empty());

    // The backdrop goes while its prompt is open: the refusal is told and the view reloaded.
    view.renameBackdrop(0);
    // The document loses the backdrop while the view still counts it, so the title is sent for
    // index 0 and the document refuses it. The refusal becomes a message, and the count of 0 below
    // shows that the view was rebuilt afterwards.
    ASSERT_EQ(document->removeBackdrop(0), "");
    view.setPromptText(QStringLiteral("Skin"));
    view.acceptPrompt();
    EXPECT_EQ(log, Log{"message no backdrop 0"});
    EXPECT_EQ(view.backdropCount(), 0);
}

TEST_F(NodeGraphViewTest, ThePromptCallsBackOnlyWithTextAndDropsWhatItReplaces) {
    std::vector<QString> calls;
    // Each callback carries its own copy of the tag, so an entry in calls tells which prompt ran.
    // One that runs wrongly makes the final comparison with a single entry fail.
    const auto record = [&](const QString& tag) {
        return [&calls, tag](const QString& text) { calls.push_back(tag + ":" + text); };
    };
    // Text of blanks alone trims to nothing: accepting it closes the prompt without calling back.
    view.promptText("Title", "Name", record("blank"));
    view.setPromptText(QStringLiteral("   "));
    view.acceptPrompt();
    EXPECT_FALSE(view.isPromptOpen());

    view.promptText("Title", "Name", record("escape"));
    QTest::keyClicks(promptEdit(), QStringLiteral("typed"));
    QTest::keyClick(promptEdit(), Qt::Key_Escape);
    EXPECT_FALSE(view.isPromptOpen());
    view.acceptPrompt(); // closed: nothing runs

    // A second prompt over the first drops the first callback uncalled.
    auto held = std::make_shared<int>(0);
    view.promptText("First", "Name", [&calls, held](const QString&) { calls.push_back("first"); });
    // Two owners: the local pointer and the copy inside the callback that the prompt holds. The
    // count falling to 1 after the second prompt proves that the first callback was destroyed, not
    // merely left uncalled.
    EXPECT_EQ(held.use_count(), 2);
    view.promptText("Second", "Other", record("second"));
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(promptEdit()->text(), "");
    EXPECT_EQ(promptEdit()->placeholderText(), "Other");
    QTest::keyClicks(promptEdit(), QStringLiteral(" kept "));
    QTest::keyClick(promptEdit(), Qt::Key_Return);
    EXPECT_EQ(calls, std::vector<QString>{"second:kept"});
    EXPECT_FALSE(view.isPromptOpen());
}

TEST_F(NodeGraphViewTest, ThePromptSitsCentredJustAboveTheMiddle) {
    const QLabel* hint = view.findChild<QLabel*>(QStringLiteral("promptHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), "Enter saves, Esc cancels");
    struct Case {
        QSize size;
        QPoint topLeft;
    };
    // The left edge is half the width left over, in whole pixels: (801 - 300) / 2 gives 250, and a
    // view 200 wide gives -50, so the panel may stick out at the sides. The top is half the height
    // less the panel's 104: 500 / 2 - 104 = 146. It stops at 0, as for a height of 200, where 100
    // - 104 would be negative.
    const Case cases[] = {{{800, 500}, {250, 146}},
                          {{800, 200}, {250, 0}},
                          {{801, 600}, {250, 196}},
                          {{200, 100}, {-50, 0}}};
    for (const Case& c : cases) {
        view.resize(c.size);
        view.promptText("Title", "Name", {});
        EXPECT_EQ(promptPanel()->geometry(), QRect(c.topLeft, QSize(300, 104))) << c.size.width();
    }
}

TEST_F(NodeGraphViewTest, FramingFitsTheGraphIntoTheAreaThePanelsLeave) {
    // One 160 x 62 node in 800 x 600 with the default margins: the free area's centre.
    ASSERT_EQ(document->replaceGraph(
                  R"({"version":1,"nodes":[{"name":"output","type":"Output"}],"output":"output"})"),
              "");
    view.setDocument(document.get());
    // The small node would fit at a much larger zoom, yet framing does not go above 1.0. The
    // default margins leave x 60 to 740 and y 90 to 500, whose centre is (400, 295).
    EXPECT_TRUE(view.state().framed);
    EXPECT_DOUBLE_EQ(view.state().zoom, 1.0);
    EXPECT_EQ(view.nodeViewRect("output").size(), QSizeF(160, 62));
    EXPECT_EQ(view.nodeViewRect("output").center(), QPointF(400, 295));

    // New margins move a framed view only while it is shown.
    view.setViewMargins(QMargins(0, 0, 0, 0));
    EXPECT_EQ(view.nodeViewRect("output").center(), QPointF(400, 295));
    view.show();
    // A left margin of 200 leaves x 200 to 800 and the full height, so the centre moves to (500,
    // 300) at once.
    view.setViewMargins(QMargins(200, 0, 0, 0));
    EXPECT_EQ(view.nodeViewRect("output").center(), QPointF(500, 300));
    view.hide();
}

TEST_F(NodeGraphViewTest, AGraphWiderThanTheViewKeepsItsLeftEdgeAndAViewWithoutAreaWaits) {
    nlohmann::json graph = nlohmann::json::parse(graphtest::fixtureGraphText());
    graph["nodes"][0]["ui"] = {{"x", -1000.0}, {"y", 0.0}};
    graph["nodes"][1]["ui"] = {{"x", 3000.0}, {"y", 0.0}};
    ASSERT_EQ(document->replaceGraph(graph.dump()), "");
    // With no area there is nothing to fit the graph into, so framing is put off, and framed stays
    // false until the view has a size and is shown.
    view.resize(0, 0);
    view.setDocument(document.get());
    EXPECT_FALSE(view.state().framed);
    view.resize(800, 600);
    view.show();
    EXPECT_TRUE(view.state().framed);
    // The nodes lie 4000 apart, which is 1000 pixels even at 0.25 and more than the 680 free ones.
    // Centring would cut off both ends, so the left edge is kept in sight instead.
    EXPECT_DOUBLE_EQ(view.state().zoom, 0.25) << "as far out as the view zooms";
    // The free area starts 60 in; the bounds 40 left of the leftmost node.
    EXPECT_DOUBLE_EQ(view.nodeViewRect(graph["nodes"][0]["name"]).left(), 60 + 40 * 0.25);
    view.hide();

    // Framing the current node: 60 around it, centred, at most 1.
    view.selectNode("scalp");
    // Framing one node also zooms back in, from 0.25 to 1.0.
    view.frameSelected();
    EXPECT_DOUBLE_EQ(view.state().zoom, 1.0);
    EXPECT_EQ(view.nodeViewRect("scalp").center(), QPointF(400, 295));
}

// A row of nodes as a preset lays it out: wider than the free area at the zoom its names read
// best at, so Frame All zooms out further rather than leave the last ones under a panel.
TEST_F(NodeGraphViewTest, FrameAllZoomsOutUntilAWideGraphFitsTheFreeArea) {
    nlohmann::json graph = nlohmann::json::parse(graphtest::fixtureGraphText());
    for (std::size_t i = 0; i < graph["nodes"].size(); ++i)
        graph["nodes"][i]["ui"] = {{"x", 175.0 * double(i)}, {"y", 0.0}};
    ASSERT_EQ(document->replaceGraph(graph.dump()), "");
    view.setDocument(document.get());
    ASSERT_TRUE(view.state().framed);
    // Below the zoom names read best at, the graph (a backdrop with it) and its 40 around fill
    // the free area's width.
    const double zoom = view.state().zoom;
    // Below 0.5 the width of the bounds plus 80 must exceed 680 / 0.5 = 1360, so this also
    // confirms that the row is wide enough to test the case.
    EXPECT_LT(zoom, 0.5);
    // The 80 is the 40 on either side. Width is what limits the zoom here, hence zoom = 680 /
    // (width + 80).
    EXPECT_DOUBLE_EQ((graphBounds(view.state()).width() + 80) * zoom, 680.0);
    const QRectF free(60, 90, 680, 410);
    for (const NodeItem& node : view.state().nodes)
        EXPECT_TRUE(free.contains(view.nodeViewRect(node.name))) << node.name;
}

TEST_F(NodeGraphViewTest, FramingKeepsTheGraphBesideAnOpenSidePanel) {
    ASSERT_EQ(document->replaceGraph(graphtest::fixtureGraphText()), "");
    view.setDocument(document.get());
    QRect panel(500, 72, 300, 400);
    // The source is a function that is asked again when the free area is needed: changing panel
    // later in this test alters freeArea() without another call to the view.
    view.setSidePanelSource([&panel] { return panel; });
    // The right edge stops 24 pixels before the panel, at 476, which is stricter than the margin's
    // 740. The panel leaves the height alone.
    EXPECT_EQ(view.freeArea(), QRectF(60, 90, 500 - 24 - 60, 410));
    view.frameAll();
    for (const NodeItem& node : view.state().nodes) {
        const QRectF shown = view.nodeViewRect(node.name);
        EXPECT_LE(shown.right(), 476) << node.name << " under the panel";
        EXPECT_GE(shown.left(), 60) << node.name;
    }
    view.selectNode("output");
    view.frameSelected();
    EXPECT_EQ(view.nodeViewRect("output").center(), QPointF((60 + 476) / 2.0, 295));

    // Closed, and in a panel off the view: the margins alone.
    panel = QRect();
    EXPECT_EQ(view.freeArea(), QRectF(60, 90, 680, 410));
    panel = QRect(900, 0, 100, 600);
    // The view is 800 wide and this panel begins at 900, so it covers nothing and is ignored.
    EXPECT_EQ(view.freeArea(), QRectF(60, 90, 680, 410));
    // One that leaves the margins less than 100 pixels: still 100 wide.
    panel = QRect(100, 0, 700, 600);
    // The panel would leave 100 - 24 - 60 = 16 pixels; the floor of 100 keeps the area from
    // becoming too narrow, or negative, to frame into.
    EXPECT_EQ(view.freeArea(), QRectF(60, 90, 100, 410));
}

TEST_F(NodeGraphViewTest, ToolTipsShowAMessageBeforeANote) {
    view.setNodeMessages({{"length", "no strands"}});
    view.setNodeNotes({{"length", "reads no map"}, {"guides", "no guides yet"}});
    EXPECT_EQ(view.messageFor("length"), "no strands");
    EXPECT_EQ(view.noteFor("guides"), "no guides yet");
    EXPECT_EQ(view.messageFor("guides"), "");
    // Sends the help event directly instead of waiting for the mouse to rest. The event takes the
    // point both in view and in global coordinates, and sendEvent() must report it as handled.
    const auto tipAt = [&](const QPointF& point) {
        QHelpEvent help(QEvent::ToolTip, point.toPoint(), view.mapToGlobal(point.toPoint()));
        EXPECT_TRUE(QApplication::sendEvent(&view, &help));
        return QToolTip::text();
    };
    view.show();
    EXPECT_EQ(tipAt(view.nodeViewRect("length").center()), "no strands");
    EXPECT_EQ(tipAt(view.nodeViewRect("guides").center()), "no guides yet");
    tipAt(QPointF(2, 590));
    // QToolTip hides after a short delay, so the state is polled for up to 50 x 20 ms, one second,
    // before it is checked.
    for (int i = 0; i < 50 && QToolTip::isVisible(); ++i)
        QTest::qWait(20);
    EXPECT_FALSE(QToolTip::isVisible());
    view.hide();
}

TEST_F(NodeGraphViewTest, ShowingAnotherDocumentForgetsSelectionAndPlacesSilently) {
    view.setSelection({"scalp", "guides"});
    log.clear();
    // Passing the same document again counts as showing another one: the selection is dropped, and
    // no signal reports it.
    view.setDocument(document.get());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(view.state().currentNode, "");
    EXPECT_TRUE(view.state().selection.empty());
    // A null document is allowed and leaves an empty view, on which renaming a backdrop does
    // nothing.
    view.setDocument(nullptr);
    EXPECT_TRUE(view.state().nodes.empty());
    EXPECT_EQ(view.backdropCount(), 0);
    view.renameBackdrop(0);
    EXPECT_FALSE(view.isPromptOpen());
}

// The prompt, the popup and the editors name nodes of the groom shown: another groom, whose
// nodes may have the same names, closes them, and what they would still do is not done to it.
TEST_F(NodeGraphViewTest, AnotherDocumentClosesWhatActsOnTheNodesOfTheOneShown) {
    const std::string typed = "per point { }\n";
    // Each case opens one thing, asks whether it is open and then tries to finish what it was
    // opened for. The popup has nothing to finish, so its last step is empty.
    const struct {
        const char* what;
        std::function<void()> open;
        std::function<bool()> isOpen;
        // What the open thing would do next: take the name typed, apply the script, save.
        std::function<void()> finish;
    } cases[] = {
        {"rename prompt",
         [&] {
             view.selectNode("length");
             view.renameSelected();
             view.setPromptText("renamed");
         },
         [&] { return view.isPromptOpen(); }, [&] { view.acceptPrompt(); }},
        {"add-node popup", [&] { view.showAddNode(QPointF(100, 100)); },
         [&] { return view.isAddNodeOpen(); }, [] {}},
        {"script editor",
         [&] {
             view.openScriptEditor("script");
             view.setScriptFieldText("script", QString::fromStdString(typed));
         },
         [&] { return view.isScriptEditorOpen(); }, [&] { view.applyScript(); }},
        {"Save as Node form", [&] { view.showSaveNodeForm("group"); },
         [&] { return view.isSaveNodeFormOpen(); }, [&] { view.saveNodeFromForm(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<GroomDocument> shown = graphtest::fixtureDocument();
        view.setDocument(shown.get());
        c.open();
        ASSERT_TRUE(c.isOpen());
        // Both documents come from the same fixture and so share their node names. An action left
        // over from the first would find its node in the second and succeed, instead of being
        // refused for an unknown name.
        std::unique_ptr<GroomDocument> next = graphtest::fixtureDocument();
        // A full copy, not a reference, so that a later change to the document cannot change the
        // expected value too. The undo position adds a second check, for a step recorded without a
        // lasting difference in the graph.
        const nlohmann::json graph = next->graphJson;
        const std::size_t steps = next->undoPosition();
        view.setDocument(next.get());
        EXPECT_FALSE(c.isOpen());
        c.finish();
        EXPECT_EQ(next->graphJson, graph);
        EXPECT_EQ(next->undoPosition(), steps);
    }
    EXPECT_EQ(view.state().nodes.size(), document->nodes().size());
}

TEST_F(NodeGraphViewTest, PerNodeTextsAreReplacedWholeAndALaterPairWins) {
    // The pairs are read in order, so scalp ends at 3.0 and not 1.0. The next call replaces the
    // map instead of merging into it: scalp and guides are gone afterwards.
    view.setNodeStats({{"scalp", 1.0}, {"guides", 2.0}, {"scalp", 3.0}});
    EXPECT_EQ(view.state().nodeStats,
              (std::map<std::string, double>{{"scalp", 3.0}, {"guides", 2.0}}));
    view.setNodeStats({{"length", 4.0}});
    EXPECT_EQ(view.state().nodeStats, (std::map<std::string, double>{{"length", 4.0}}));
    view.setNodeMessages({{"a", "x"}, {"a", "y"}});
    EXPECT_EQ(view.messageFor("a"), "y");
}

} // namespace
} // namespace velloran::app
