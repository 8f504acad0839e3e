/*
 * Tests the popup that searches the node catalog and adds the chosen type to the graph. The first
 * fixture shows a small graph in a view of its own and covers the search list, the keys, the
 * popup's position and the place and wire of an added node. The second adds nodes to a sample
 * graph by key presses and checks that none overlap and that one undo takes the addition back. The
 * third puts the view inside a window, where the popup belongs to the window instead of the view,
 * and checks stacking, style and destruction.
 */
#include "graphFixtures.h"

#include "app/graph/NodeGraphView.h"
#include "app/graph/nodeSearch.h"
#include "graph/NodeTypeCatalog.h"

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <tuple>

namespace velloran::app {
namespace {

using nlohmann::json;

class AddNodePopupTest : public graphtest::FixtureViewTest {
protected:
    // Additions are judged by how often edited is emitted, and a successful one is expected to
    // send no message.
    AddNodePopupTest() {
        QObject::connect(&view, &NodeGraphView::edited, [this] { ++edits; });
        QObject::connect(&view, &NodeGraphView::message,
                         [this](const QString& text) { messages.push_back(text); });
    }

    // The lookup starts at the view, which is itself the top-level widget here. Once the view sits
    // inside a window the popup is no longer below it, and the search has to start at the window.
    QWidget* popup() const { return view.findChild<QWidget*>(QStringLiteral("addNodePopup")); }
    QLineEdit* search() const {
        return view.findChild<QLineEdit*>(QStringLiteral("addNodeSearch"));
    }
    QListWidget* list() const {
        return view.findChild<QListWidget*>(QStringLiteral("addNodeList"));
    }

    int edits = 0;
    std::vector<QString> messages;
};

TEST_F(AddNodePopupTest, ThePopupWaitsHiddenWithItsNamedParts) {
    ASSERT_NE(popup(), nullptr);
    EXPECT_FALSE(view.isAddNodeOpen());
    EXPECT_EQ(popup()->size(), QSize(320, 380));
    EXPECT_EQ(search()->placeholderText(), "Add a node...");
    ASSERT_NE(list(), nullptr);
    EXPECT_NE(view.findChild<QLabel*>(QStringLiteral("addNodeHint")), nullptr);
    EXPECT_TRUE(view.acceptDrops());
    EXPECT_FALSE(view.isPromptOpen());
}

TEST_F(AddNodePopupTest, ABlankSearchListsEveryVisibleTypeByCategoryOrderAndId) {
    // Tuples compare field by field, so sorting gives category order first, then the order within
    // the category, then the id as the tie-break. An entry lacking a number gets a very large one
    // and so falls behind its numbered neighbours. Hidden types are left out.
    std::vector<std::tuple<int64_t, int64_t, std::string>> expected;
    for (const std::string& id : document->catalog()) {
        const json& entry = *document->catalogEntry(id);
        if (!entry.value("hidden", false))
            expected.emplace_back(entry.value("categoryOrder", 2147483647),
                                  entry.value("order", 2147483647), id);
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> ids;
    for (const auto& row : expected)
        ids.push_back(std::get<2>(row));
    // Guards against a nearly empty catalog, with which the comparisons below would pass while
    // proving little.
    ASSERT_GT(ids.size(), 20u);

    view.showAddNode(QPointF(100, 100));
    EXPECT_TRUE(view.isAddNodeOpen());
    EXPECT_EQ(view.addNodeListTypes(), ids);
    view.searchNodes(QStringLiteral("   "));
    EXPECT_EQ(view.addNodeListTypes(), ids);

    // A row reads label, four spaces, category title. The label falls back to one made from the id
    // when the entry has none.
    const json& first = *document->catalogEntry(ids[0]);
    const QString label = QString::fromStdString(first.value("label", nodeTypeLabel(ids[0])));
    EXPECT_EQ(view.addNodeListTexts().front(),
              label + "    " + QString::fromStdString(first.value("categoryTitle", "")));
    EXPECT_EQ(list()->currentRow(), 0);
    // The hint follows the current row, which is the first one after opening, and repeats that
    // row's tooltip.
    EXPECT_EQ(view.addNodeHintText(), QString::fromStdString(first.value("description", "")));
    EXPECT_EQ(list()->item(0)->toolTip(), view.addNodeHintText());
}

TEST_F(AddNodePopupTest, TypingNarrowsTheListBestGradeFirst) {
    view.showAddNode(QPointF(100, 100));
    QTest::keyClicks(search(), QStringLiteral("cl"));
    const std::vector<std::string> types = view.addNodeListTypes();
    ASSERT_FALSE(types.empty());
    // Lower grades are better matches and 0 is the best, so the grades may stay equal or rise down
    // the list, but not fall.
    int previous = 0;
    for (const std::string& type : types) {
        const int grade = nodeMatchGrade(QStringLiteral("cl"), *document->catalogEntry(type));
        EXPECT_GE(grade, previous) << type;
        previous = grade;
    }
    EXPECT_EQ(nodeMatchGrade(QStringLiteral("cl"), *document->catalogEntry(types.front())), 0);
    // The popup shows the result of matchingNodeTypes() as it is, without an order or filter of
    // its own.
    EXPECT_EQ(types, matchingNodeTypes(*document, QStringLiteral("cl")));
}

TEST_F(AddNodePopupTest, NoMatchShowsTheHintAndEnterAddsNothing) {
    view.showAddNode(QPointF(100, 100));
    QTest::keyClicks(search(), QStringLiteral("zzqqy"));
    EXPECT_TRUE(view.addNodeListTypes().empty());
    // With no rows there is no current one, and Return has no type to add. The popup stays open so
    // that the search can be corrected.
    EXPECT_EQ(list()->currentRow(), -1);
    EXPECT_EQ(view.addNodeHintText(),
              "No node matches. Try what it does: symmetry, density, frizz, collision...");
    const std::size_t count = document->nodes().size();
    QTest::keyClick(search(), Qt::Key_Return);
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(document->nodes().size(), count);
    EXPECT_TRUE(view.isAddNodeOpen());
}

TEST_F(AddNodePopupTest, ThePopupStaysInsideTheView) {
    struct Case {
        QSize view;
        QPointF at;
        QPoint topLeft;
    };
    // The popup is 320 x 380, so in an 800 x 600 view its corner can go no further than (480,
    // 220). Fractions are cut off, 100.7 giving 100. In a view smaller than the popup the limit
    // would be negative, and the corner stays at (0, 0).
    const Case cases[] = {
        {{800, 600}, {100.7, 50.2}, {100, 50}},
        {{800, 600}, {790, 590}, {480, 220}},
        {{800, 600}, {-30, -5}, {0, 0}},
        {{200, 150}, {120, 100}, {0, 0}},
    };
    for (const Case& c : cases) {
        view.resize(c.view);
        view.showAddNode(c.at);
        EXPECT_EQ(popup()->pos(), c.topLeft) << c.at.x() << ", " << c.at.y();
    }
}

TEST_F(AddNodePopupTest, UpAndDownStayInTheListAndEscapeCloses) {
    view.showAddNode(QPointF(10, 10));
    const int last = list()->count() - 1;
    // Keys go to the search field, which passes Up and Down on to the list; the selection stops at
    // either end instead of wrapping round.
    QTest::keyClick(search(), Qt::Key_Up);
    EXPECT_EQ(list()->currentRow(), 0);
    QTest::keyClick(search(), Qt::Key_Down);
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_EQ(view.addNodeHintText(), list()->item(1)->toolTip());
    list()->setCurrentRow(last);
    QTest::keyClick(search(), Qt::Key_Down);
    EXPECT_EQ(list()->currentRow(), last);
    // Escape has to work with the key going to the list as well as to the search field, so both
    // are tried.
    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_FALSE(view.isAddNodeOpen());
    view.showAddNode(QPointF(10, 10));
    QTest::keyClick(search(), Qt::Key_Escape);
    EXPECT_FALSE(view.isAddNodeOpen());
}

TEST_F(AddNodePopupTest, ANodeTakingTheCurrentOutputGoesOneColumnRightWired) {
    view.selectNode("length"); // gives Curves
    // A copy of the position, taken before the addition rebuilds the items.
    const QPointF length = view.state().nodes[std::size_t(view.state().nodeIndex("length"))].pos;
    // The script node holds that place: the new node goes a row down.
    ASSERT_EQ(view.state().nodes[std::size_t(view.state().nodeIndex("script"))].pos,
              length + QPointF(230, 0));
    view.showAddNode(QPointF(50, 50));
    view.searchNodes(QStringLiteral("bend"));
    ASSERT_EQ(view.addNodeListTypes().front(), "Bend");
    QTest::keyClick(search(), Qt::Key_Return);
    EXPECT_FALSE(view.isAddNodeOpen());
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(messages.empty());
    const std::string added = view.state().currentNode;
    ASSERT_NE(added, "length");
    float x = 0;
    float y = 0;
    ASSERT_TRUE(document->nodePosition(added, &x, &y));
    // One column is 230 to the right and one row 120 down. The spot directly to the right is taken
    // by the script node, so both apply, and the point where the popup opened plays no part.
    EXPECT_EQ(QPointF(x, y), length + QPointF(230, 120));
    const std::vector<NodeConnection> connections = document->connections();
    // The wire must end at the new node's strands input; being placed next to the source is not
    // enough.
    EXPECT_NE(std::find_if(connections.begin(), connections.end(),
                           [&](const NodeConnection& c) {
                               return c.from == "length" && c.to == added && c.input == "strands";
                           }),
              connections.end());
}

TEST_F(AddNodePopupTest, ANodeNoInputOfWhichFitsGoesWhereThePopupOpened) {
    for (const char* current : {"scalp", ""}) {
        view.selectNode(current); // a Mesh output, then none
        const QPointF opened(50, 80);
        // Worked out before the node is added, so it reflects the pan and zoom under which the
        // popup was opened.
        const QPointF scene = view.state().toScene(opened);
        view.showAddNode(opened);
        view.searchNodes(QStringLiteral("Length"));
        ASSERT_EQ(view.addNodeListTypes().front(), "Length");
        const std::size_t wires = document->connections().size();
        view.addChosenNode();
        const std::string added = view.state().currentNode;
        ASSERT_NE(added, current);
        float x = 0;
        float y = 0;
        ASSERT_TRUE(document->nodePosition(added, &x, &y));
        // The document hands out positions as floats, so the expected point is narrowed the same
        // way; comparing against the doubles could fail on rounding alone.
        EXPECT_EQ(QPointF(x, y), QPointF(float(scene.x()), float(scene.y())));
        EXPECT_EQ(document->connections().size(), wires);
        // The next lands where this one was.
        ASSERT_EQ(document->undo(), "");
        view.reload();
    }
    // One edit for each of the two additions: undoing on the document itself does not make the
    // view emit edited.
    EXPECT_EQ(edits, 2);
}

TEST_F(AddNodePopupTest, SearchingOpensThePopupAtTheCursorOrTheCentre) {
    QCursor::setPos(view.mapToGlobal(QPoint(30, 40)));
    // Some platforms ignore setPos(); the position is read back, and the test is skipped there
    // because its expected values depend on the cursor.
    if (view.mapFromGlobal(QCursor::pos()) != QPoint(30, 40))
        GTEST_SKIP() << "the platform does not move the cursor";
    view.searchNodes(QStringLiteral("clump"));
    EXPECT_TRUE(view.isAddNodeOpen());
    EXPECT_EQ(popup()->pos(), QPoint(30, 40));
    EXPECT_EQ(search()->text(), "clump");
    // Already open: only the text changes.
    QCursor::setPos(view.mapToGlobal(QPoint(300, 10)));
    view.searchNodes(QStringLiteral("curl"));
    EXPECT_EQ(popup()->pos(), QPoint(30, 40));
    view.hideAddNode();
    QCursor::setPos(view.mapToGlobal(QPoint(-50, -50)));
    view.showAddNodeAtCursor();
    // The cursor is outside the view, so the popup's corner goes to the view's centre, (400, 300),
    // and is then moved up to 600 - 380 = 220 to stay inside.
    EXPECT_EQ(popup()->pos(), QPoint(400, 220));
}

// The sample's graph, laid out by the view alone, in an 800 x 600 view.
class AddNodeToSampleTest : public ::testing::Test {
protected:
    // The size is set before the document, because a view without area would put off framing the
    // graph.
    AddNodeToSampleTest() {
        view.resize(800, 600);
        view.setDocument(document.get());
    }

    QLineEdit* search() const {
        return view.findChild<QLineEdit*>(QStringLiteral("addNodeSearch"));
    }

    // Tab, the text typed into the search and Return, as a person adds a node.
    void addByKeys(const QString& text) {
        // A failed ASSERT inside this helper ends the helper alone; the calling test runs on.
        QTest::keyClick(&view, Qt::Key_Tab);
        ASSERT_TRUE(view.isAddNodeOpen());
        QTest::keyClicks(search(), text);
        QTest::keyClick(search(), Qt::Key_Return);
        ASSERT_FALSE(view.isAddNodeOpen());
    }

    // Compares each pair once, in scene coordinates. Rectangles that merely touch along an edge do
    // not intersect and are accepted.
    void expectNoNodeOnAnother() const {
        const std::vector<NodeItem>& nodes = view.state().nodes;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            for (std::size_t j = i + 1; j < nodes.size(); ++j)
                EXPECT_FALSE(nodes[i].rect().intersects(nodes[j].rect()))
                    << nodes[i].name << " at " << testing::PrintToString(nodes[i].rect()) << ", "
                    << nodes[j].name << " at " << testing::PrintToString(nodes[j].rect());
    }

    // Members are destroyed in reverse order, so the view goes before the document it shows, and
    // the folder outlives both. Keep the folder first and the view last.
    graphtest::UserNodeFolder nodes;
    std::unique_ptr<GroomDocument> document = graphtest::sampleDocument();
    NodeGraphView view;
};

TEST_F(AddNodeToSampleTest, ANodeAddedAfterTheCurrentOneIsOneStepAndCoversNoNode) {
    view.selectNode("curl");
    const std::string before = document->graphJson.dump();
    const std::size_t steps = document->undoSteps().size();
    addByKeys(QStringLiteral("twist"));

    EXPECT_EQ(view.state().currentNode, "twist");
    const std::vector<NodeConnection> connections = document->connections();
    EXPECT_NE(std::find(connections.begin(), connections.end(),
                        NodeConnection{"curl", "", "twist", "strands"}),
              connections.end());
    const NodeItem& curl = view.state().nodes[std::size_t(view.state().nodeIndex("curl"))];
    const NodeItem& twist = view.state().nodes[std::size_t(view.state().nodeIndex("twist"))];
    // Only the column is fixed. The row depends on which places are free, which the overlap check
    // covers.
    EXPECT_EQ(twist.pos.x(), curl.pos.x() + 230);
    expectNoNodeOnAnother();

    // Creating the node, placing it and wiring it count as a single step, so one undo must bring
    // back exactly the earlier graph text.
    EXPECT_EQ(document->undoSteps().size(), steps + 1);
    EXPECT_EQ(document->undoText(), "Undo add twist");
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->graphJson.dump(), before);
}

TEST_F(AddNodeToSampleTest, ANodeAddedWhereThePopupOpenedOverANodeGoesDownItsColumn) {
    // With no current node there is no output to attach to, and the place comes from where the
    // popup opens.
    view.selectNode("");
    const QRectF scatter = view.nodeViewRect("scatter");
    // The cursor can only stand for a point that is visible in the view, so a sample laid out
    // differently stops the test here.
    ASSERT_TRUE(view.rect().contains(scatter.center().toPoint()));
    QCursor::setPos(view.mapToGlobal(scatter.center().toPoint()));
    if (view.mapFromGlobal(QCursor::pos()) != scatter.center().toPoint())
        GTEST_SKIP() << "the platform does not move the cursor";
    addByKeys(QStringLiteral("bend"));
    const std::string added = view.state().currentNode;
    ASSERT_NE(view.state().nodeIndex(added), -1);
    // The cursor sits on whole pixels while the node's centre may not, hence the tolerance of one
    // pixel. Only x is compared, as the node moves down past the one under the cursor.
    EXPECT_NEAR(view.nodeViewRect(added).x(), scatter.center().x(), 1.0);
    expectNoNodeOnAnother();
}

// A window whose host holds the view and, above the view's lower part, a bar, as the overlay
// holds the graph editor and its bars.
class AddNodePopupInAWindowTest : public ::testing::Test {
protected:
    // The style is set on the host, not on the window. A popup parented to the window does not
    // inherit it and must be given it explicitly.
    AddNodePopupInAWindowTest() {
        window->resize(800, 600);
        host->setGeometry(0, 0, 800, 600);
        host->setStyleSheet(QStringLiteral("QLineEdit { color: #ff0000; }"));
        view->setGeometry(20, 30, 700, 560);
        bar->setGeometry(20, 480, 700, 110);
        view->setDocument(document.get());
        // Only a shown view is told it is hidden.
        window->show();
    }

    QWidget* popup() const { return window->findChild<QWidget*>(QStringLiteral("addNodePopup")); }

    graphtest::UserNodeFolder nodes;
    std::unique_ptr<GroomDocument> document = graphtest::fixtureDocument();
    // The window owns the host, which owns the view and the bar, so the raw pointers below need no
    // delete. The bar is created after the view and therefore lies above it. As the window is
    // declared after the document, it is destroyed first.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* host = new QWidget(window.get());
    NodeGraphView* view = new NodeGraphView(host);
    QWidget* bar = new QWidget(host);
};

TEST_F(AddNodePopupInAWindowTest, ThePopupOpensInTheWindowAboveTheBarsStyledAsInTheView) {
    view->showAddNode(QPointF(100, 550));
    ASSERT_TRUE(view->isAddNodeOpen());
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->parentWidget(), window.get());
    // Kept inside the view: its bottom on the view's.
    EXPECT_EQ(popup()->pos(), view->mapTo(window.get(), QPoint(100, 560 - 380)));
    EXPECT_EQ(popup()->styleSheet(), host->styleSheet());
    // The view's corner is at (20, 30), so the popup starts at (120, 210) and reaches down to 590.
    // The point tested is (170, 530), which lies inside both the popup and the bar; childAt()
    // returns the topmost widget there, which may be a part of the popup.
    const QWidget* shown = window->childAt(bar->mapTo(window.get(), QPoint(150, 50)));
    EXPECT_TRUE(shown == popup() || popup()->isAncestorOf(shown));

    // The editor hidden, its popup goes too; the view gone, the popup with it.
    view->hide();
    EXPECT_FALSE(view->isAddNodeOpen());
    EXPECT_TRUE(popup()->isHidden());
    view->show();
    view->showAddNode(QPointF(10, 10));
    const QPointer<QWidget> opened = popup();
    // Deleting the view takes it out of its host, so the window will not delete it again. The
    // popup is the window's child and would outlive the view unless the view removed it, which the
    // guarded pointer checks.
    delete view;
    EXPECT_TRUE(opened.isNull());
}

TEST_F(AddNodePopupInAWindowTest, TheWindowClosedWithThePopupOpenTakesBothAlong) {
    view->showAddNode(QPointF(10, 10));
    const QPointer<QWidget> opened = popup();
    // The plain view pointer is left pointing at a destroyed object after the reset, so a QPointer
    // is used, which becomes null by itself. Here Qt destroys the children, and the view and its
    // popup must each cope with the other going first.
    const QPointer<NodeGraphView> editor = view;
    ASSERT_FALSE(opened.isNull());
    window.reset();
    EXPECT_TRUE(opened.isNull());
    EXPECT_TRUE(editor.isNull());
}

} // namespace
} // namespace velloran::app
