/*
 * Builds the graph view's right-click menus without showing them, then reads and triggers their
 * entries. A test picks a point in view coordinates, gets the menu for whatever lies there, and
 * finds entries by their text. Building a menu also changes the selection, so tests set up the
 * selection first and check it afterwards. Other tests call the commands behind the entries
 * directly, and a log of the view's signals shows what was announced and in what order.
 */
#include "graphFixtures.h"

#include "app/graph/NodeGraphView.h"

#include <QLabel>
#include <QMenu>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

using Log = std::vector<std::string>;
using Names = std::vector<std::string>;

class GraphContextMenuTest : public graphtest::FixtureViewTest {
protected:
    GraphContextMenuTest() {
        QObject::connect(&view, &NodeGraphView::edited, [this] { log.push_back("edited"); });
        QObject::connect(&view, &NodeGraphView::message, [this](const QString& text) {
            log.push_back("message " + text.toStdString());
        });
    }

    // The centre is rounded to whole pixels, as a mouse position would be, and lies well inside
    // the node.
    QPoint viewPointOf(const std::string& node) const {
        return view.nodeViewRect(node).center().toPoint();
    }
    QPoint viewPointAt(const QPointF& scene) const { return view.state().toView(scene).toPoint(); }
    // Has a side effect the tests rely on: the node under the point becomes the current one, and
    // becomes the only selected one unless it was selected already.
    std::unique_ptr<QMenu> menuOn(const std::string& node) {
        return view.buildContextMenu(viewPointOf(node));
    }

    // Lists the top level only. A separator has no text, so it appears as "" in the expected
    // lists, and a submenu appears as its title.
    static std::vector<std::string> texts(const QMenu& menu) {
        std::vector<std::string> result;
        for (const QAction* action : menu.actions())
            result.push_back(action->text().toStdString());
        return result;
    }
    // The entry of that text, in the menu or one of its submenus; fails the test when none.
    static QAction* entry(const QMenu& menu, const char* text) {
        for (QAction* action : menu.actions()) {
            if (action->text() == QString::fromUtf8(text))
                return action;
            // Searches a submenu before going on to the next entry, so the first match in menu
            // order wins. That is how "Render Only" or "Amber" is found without naming its
            // submenu.
            if (action->menu())
                if (QAction* inner = entry(*action->menu(), text))
                    return inner;
        }
        // has() turns this null into false, which is how tests check that an entry is absent.
        return nullptr;
    }
    static bool has(const QMenu& menu, const char* text) { return entry(menu, text) != nullptr; }

    QPointF positionOf(const std::string& name) const {
        // NaN equals nothing, so a position that was never written can't pass a later comparison
        // by chance. The EXPECT reports the missing position but lets the test go on.
        float x = NAN;
        float y = NAN;
        EXPECT_TRUE(document->nodePosition(name, &x, &y)) << name;
        return {x, y};
    }

    Log log;
};

TEST_F(GraphContextMenuTest, TheNodeMenuListsItsEntriesWithTheKeysTheViewHandles) {
    const std::unique_ptr<QMenu> menu = menuOn("length");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(*menu),
              (std::vector<std::string>{"Rename...", "Duplicate", "Set as Output", "Bypass",
                                        "View Up to Here", "Frame", "Copy", "Evaluate", "",
                                        "Group into Compound", "Add Backdrop Around Selection", "",
                                        "Delete"}));
    struct Keys {
        const char* text;
        const char* keys;
    };
    // "Set as Output" is listed with empty keys to check that it has no shortcut at all.
    for (const Keys k : {Keys{"Rename...", "F2"}, Keys{"Duplicate", "Ctrl+D"}, Keys{"Bypass", "B"},
                         Keys{"View Up to Here", "V"}, Keys{"Frame", "F"}, Keys{"Copy", "Ctrl+C"},
                         Keys{"Group into Compound", "Ctrl+G"}, Keys{"Delete", "Del"},
                         Keys{"Set as Output", ""}}) {
        const QAction* action = entry(*menu, k.text);
        ASSERT_NE(action, nullptr) << k.text;
        EXPECT_EQ(action->shortcut().toString().toStdString(), k.keys) << k.text;
        if (!action->shortcut().isEmpty()) {
            // With this context a shortcut reacts only while the widget the action belongs to has
            // the focus, not across the whole window.
            EXPECT_EQ(action->shortcutContext(), Qt::WidgetShortcut) << k.text;
        }
    }
    EXPECT_EQ(entry(*menu, "Group into Compound")->toolTip(),
              QStringLiteral("Collapse the selected nodes into one Compound node"));
    EXPECT_EQ(view.state().currentNode, "length");
    EXPECT_EQ(view.state().selection, Names{"length"});
}

TEST_F(GraphContextMenuTest, CheckMarksShowBypassViewedNodeAndEvaluation) {
    // These come before the menu is built, because its check marks are taken from the state at
    // that moment.
    view.setNodeBypass("length", true);
    view.setNodeEvaluation("length", "renderOnly");
    view.setViewNode("length");
    const std::unique_ptr<QMenu> menu = menuOn("length");
    EXPECT_TRUE(entry(*menu, "Bypass")->isChecked());
    EXPECT_TRUE(entry(*menu, "View Up to Here")->isChecked());
    EXPECT_FALSE(entry(*menu, "Always")->isChecked());
    EXPECT_FALSE(entry(*menu, "Viewport Only")->isChecked());
    EXPECT_TRUE(entry(*menu, "Render Only")->isChecked());

    // The entry was checked, so triggering it turns bypass off again.
    entry(*menu, "Bypass")->trigger();
    EXPECT_FALSE(view.state().nodes[std::size_t(view.state().nodeIndex("length"))].bypass);
    entry(*menu, "Viewport Only")->trigger();
    EXPECT_EQ(view.state().nodes[std::size_t(view.state().nodeIndex("length"))].evaluation,
              "viewportOnly");
}

TEST_F(GraphContextMenuTest, TheOutputNodeAloneCannotBeDuplicatedCopiedOrDeleted) {
    struct Case {
        Names selected;
        bool enabled;
    };
    // With nothing selected, the right-click makes "output" the whole selection and the entries
    // are disabled. With "length" selected too there is something to act on, so they are enabled,
    // and the delete entry counts both nodes.
    for (const Case& c : {Case{{}, false}, Case{{"length", "output"}, true}}) {
        view.setSelection(c.selected);
        const std::unique_ptr<QMenu> menu = menuOn("output");
        for (const char* text : {"Duplicate", "Copy"})
            EXPECT_EQ(entry(*menu, text)->isEnabled(), c.enabled) << text;
        const char* remove = c.enabled ? "Delete 2 Nodes" : "Delete";
        ASSERT_TRUE(has(*menu, remove));
        EXPECT_EQ(entry(*menu, remove)->isEnabled(), c.enabled);
    }
}

TEST_F(GraphContextMenuTest, ASelectedNodeRightClickedBecomesCurrentInItsSelection) {
    view.setSelection({"scatter", "length", "field"});
    const std::unique_ptr<QMenu> menu = menuOn("length");
    // The clicked node moves to the end of the list, the other two keep their order, and the last
    // one is the current node.
    EXPECT_EQ(view.state().selection, (Names{"scatter", "field", "length"}));
    EXPECT_EQ(view.state().currentNode, "length");
    EXPECT_TRUE(has(*menu, "Delete 3 Nodes"));

    // An unselected node becomes the only selection.
    menuOn("guides");
    EXPECT_EQ(view.state().selection, Names{"guides"});
}

TEST_F(GraphContextMenuTest, TheMenuFollowsWhatLiesUnderTheClick) {
    // "scalp" lies inside the backdrop "Roots"; its lower-left corner is empty.
    const std::unique_ptr<QMenu> onNode = menuOn("scalp");
    EXPECT_TRUE(has(*onNode, "Duplicate"));
    EXPECT_EQ(view.state().selectedBackdrop, -1);

    // "Roots" spans x from -20 to 460 and y from -40 to 260, so this point is 5 units inside its
    // left and bottom edges, clear of the nodes.
    const QPoint inside = viewPointAt(QPointF(-15, 255));
    const std::unique_ptr<QMenu> onBackdrop = view.buildContextMenu(inside);
    EXPECT_EQ(texts(*onBackdrop),
              (std::vector<std::string>{"Rename...", "Color", "", "Delete Backdrop"}));
    EXPECT_EQ(view.state().selectedBackdrop, 0);
    // The click on "scalp" had selected it, so this shows that choosing a backdrop clears the node
    // selection.
    EXPECT_TRUE(view.state().selection.empty());
    EXPECT_EQ(entry(*onBackdrop, "Delete Backdrop")->shortcut().toString(), QStringLiteral("Del"));

    // Overlaps "Roots" at the clicked point, so both contain it. The one added later has to win,
    // for the lookup and for the click.
    int second = -1;
    ASSERT_EQ(document->addBackdrop("Over", -30, 200, 200, 200, &second), "");
    view.reload();
    EXPECT_EQ(view.backdropContaining(QPointF(-15, 255)), second);
    view.buildContextMenu(inside);
    EXPECT_EQ(view.state().selectedBackdrop, second);

    // Far from all nodes and backdrops, so the click hits the background.
    const std::unique_ptr<QMenu> background = view.buildContextMenu(viewPointAt({3000, 3000}));
    EXPECT_EQ(texts(*background),
              (std::vector<std::string>{"Add Node...", "New Script Node", "Import Node...", "Paste",
                                        "Add Backdrop", "Tidy Layout", "Frame All"}));
    struct Keys {
        const char* text;
        const char* keys;
    };
    for (const Keys k : {Keys{"Add Node...", "Tab"}, Keys{"Paste", "Ctrl+V"},
                         Keys{"Tidy Layout", "Ctrl+L"}, Keys{"Frame All", "A"}})
        EXPECT_EQ(entry(*background, k.text)->shortcut().toString().toStdString(), k.keys);
    EXPECT_EQ(entry(*background, "Import Node...")->toolTip(),
              QStringLiteral("Copy a .vlnode file (a compound node someone shared) into your node "
                             "library and add it"));

    // The entries act at the clicked point.
    const QPoint click(700, 500);
    const std::unique_ptr<QMenu> there = view.buildContextMenu(click);
    // Taken before the entry is triggered, so the expected place doesn't depend on anything the
    // command does to the view.
    const QPointF scene = view.state().toScene(QPointF(click));
    entry(*there, "New Script Node")->trigger();
    const std::string script = view.state().currentNode;
    ASSERT_FALSE(script.empty());
    // The document hands positions out as floats, so the expected values are cut to float as well.
    // Compared as doubles they could differ in the last digits.
    EXPECT_EQ(positionOf(script), QPointF(float(scene.x()), float(scene.y())));
    EXPECT_TRUE(view.isScriptEditorOpen());

    // Without a document there is nothing to act on, so no menu is built, even where a backdrop
    // was before.
    view.setDocument(nullptr);
    EXPECT_EQ(view.buildContextMenu(inside), nullptr);
}

TEST_F(GraphContextMenuTest, BackdropColoursAreCheckedAndSet) {
    // The fixture's own colour is 90, 160, 140. Setting exactly the value of a named entry is what
    // lets "Green" be checked.
    ASSERT_EQ(document->setBackdropColor(0, 70, 120, 80), "");
    view.reload();
    const std::unique_ptr<QMenu> menu = view.buildContextMenu(viewPointAt(QPointF(-15, 255)));
    std::vector<std::string> checked;
    for (const QAction* action : entry(*menu, "Color")->menu()->actions())
        if (action->isChecked())
            checked.push_back(action->text().toStdString());
    // Collecting all checked entries also proves that no second colour is marked.
    EXPECT_EQ(checked, std::vector<std::string>{"Green"});
    entry(*menu, "Amber")->trigger();
    EXPECT_EQ(view.backdropColor(0), QColor(140, 110, 50));
    entry(*menu, "Delete Backdrop")->trigger();
    EXPECT_EQ(view.backdropCount(), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(GraphContextMenuTest, CompoundAndScriptNodesOfferTheirLibraryEntries) {
    // Ungroup looks at the whole selection, so it is offered on "length" because "group" is
    // selected too. Saving looks at the clicked node only, and "length" is no compound.
    view.setSelection({"group", "length"});
    const std::unique_ptr<QMenu> onLength = menuOn("length");
    EXPECT_TRUE(has(*onLength, "Ungroup Compound"));
    EXPECT_FALSE(has(*onLength, "Save as Node..."));

    const std::unique_ptr<QMenu> onGroup = menuOn("group");
    EXPECT_TRUE(has(*onGroup, "Save as Node..."));
    EXPECT_TRUE(has(*onGroup, "Save to Library"));
    EXPECT_FALSE(has(*onGroup, "Update Node"));
    EXPECT_FALSE(has(*onGroup, "Edit Node..."));

    // Collapsing nodes makes a compound that, unlike "group", was never given a library id by the
    // fixture. It can be saved as a new node, but "Save to Library" is not offered.
    std::string plain;
    ASSERT_EQ(document->collapseNodes({"field"}, &plain), "");
    view.reload();
    const std::unique_ptr<QMenu> onPlain = menuOn(plain);
    EXPECT_TRUE(has(*onPlain, "Save as Node..."));
    EXPECT_FALSE(has(*onPlain, "Save to Library"));
    entry(*onPlain, "Save as Node...")->trigger();
    EXPECT_TRUE(view.isSaveNodeFormOpen());

    const std::unique_ptr<QMenu> onScript = menuOn("script");
    EXPECT_FALSE(has(*onScript, "Ungroup Compound"));
    EXPECT_EQ(entry(*onScript, "Edit Node...")->toolTip(),
              QStringLiteral("Edit this script node's script (live) over the graph"));
    entry(*onScript, "Edit Node...")->trigger();
    EXPECT_TRUE(view.isScriptEditorOpen());
}

TEST_F(GraphContextMenuTest, TheScriptMenusSaveToLibraryKeepsAPendingEdit) {
    // The label is typed but not applied by any further step. Saving from the menu must first
    // bring it into the node's definition, or the library would get the old label.
    view.openScriptEditor("script");
    view.setScriptFieldText("label", QStringLiteral("Typed Just Now"));
    const std::unique_ptr<QMenu> menu = menuOn("script");
    entry(*menu, "Save to Library")->trigger();
    EXPECT_EQ(document->param("script", "definition")["label"], "Typed Just Now");
    ASSERT_FALSE(log.empty());
    // Only the last entry is compared, since applying the typed label may log entries of its own.
    // The text after "to" is left open.
    EXPECT_TRUE(log.back().starts_with("message Saved version 1 to ")) << log.back();
}

TEST_F(GraphContextMenuTest, DuplicateSelectsTheCopies) {
    view.selectNode("length");
    view.duplicateSelected();
    EXPECT_EQ(log, Log{"edited"});
    const std::string copy = view.state().currentNode;
    EXPECT_NE(copy, "length");
    EXPECT_EQ(view.state().selection, Names{copy});

    // Stored places are 0,0 then 100,50 then 200,100. Each copy lands 40 right and 60 down of its
    // original, which gives 40,60 then 140,110 then 240,160.
    const Names three{"scatter", "length", "field"};
    for (std::size_t i = 0; i < three.size(); ++i)
        document->setNodePosition(three[i], float(100 * i), float(50 * i));
    view.reload();
    view.setSelection(three);
    log.clear();
    view.duplicateSelected();
    // Three copies still count as one edit.
    EXPECT_EQ(log, Log{"edited"});
    const Names copies = view.state().selection;
    ASSERT_EQ(copies.size(), 3u);
    std::vector<std::pair<double, double>> placed;
    for (const std::string& copy : copies)
        placed.emplace_back(positionOf(copy).x(), positionOf(copy).y());
    // Sorted because the order of the copies in the selection is not what is tested here.
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<std::pair<double, double>>{{40, 60}, {140, 110}, {240, 160}}));

    log.clear();
    view.selectNode("output");
    view.duplicateSelected();
    EXPECT_EQ(log, Log{"message the output node is one of a kind"});
}

TEST_F(GraphContextMenuTest, DeleteTakesTheBackdropBeforeTheNodes) {
    // With a backdrop selected, delete removes just that backdrop, leaves the node count as it was
    // and sends no edited signal.
    view.selectBackdrop(0);
    const std::size_t nodes = view.state().nodes.size();
    view.deleteSelected();
    EXPECT_EQ(view.backdropCount(), 0);
    EXPECT_EQ(view.state().nodes.size(), nodes);
    EXPECT_TRUE(log.empty());

    // The output node is skipped rather than blocking the command, so "field" still goes.
    view.setSelection({"field", "output"});
    view.deleteSelected();
    EXPECT_EQ(log, Log{"edited"});
    EXPECT_EQ(view.state().nodeIndex("field"), -1);
    EXPECT_GE(view.state().nodeIndex("output"), 0);

    log.clear();
    // An empty name clears the selection, and delete then does nothing, without even a message.
    view.selectNode(std::string());
    view.deleteSelected();
    EXPECT_TRUE(log.empty());
}

TEST_F(GraphContextMenuTest, GroupStoresAutomaticPlacesFirstAndSaysWhatItMade) {
    view.groupSelected();
    EXPECT_EQ(log, Log{"message Select the nodes to group"});
    log.clear();

    // The fixture stores no node positions, so this place comes from the automatic layout. It must
    // be read before grouping, as "field" then leaves the top-level graph.
    const QPointF placed = view.state().nodes[std::size_t(view.state().nodeIndex("field"))].pos;
    view.selectNode("field");
    view.groupSelected();
    ASSERT_EQ(log.size(), 2u);
    // The edit is announced before the message, and the compound is already the current node by
    // then.
    EXPECT_EQ(log[0], "edited");
    const std::string compound = view.state().currentNode;
    EXPECT_EQ(log[1], "message Grouped 1 node into " + compound +
                          " (double-click or Ctrl+Shift+G opens it)");
    const nlohmann::json definition = document->param(compound, "definition");
    bool found = false;
    // The inner graph must hold the place "field" had on screen. If it weren't stored before the
    // move, the node would lose it inside the compound.
    for (const nlohmann::json& node : definition["graph"]["nodes"])
        if (node["name"] == "field") {
            found = true;
            EXPECT_EQ(QPointF(node["ui"]["x"].get<double>(), node["ui"]["y"].get<double>()),
                      placed);
        }
    EXPECT_TRUE(found) << definition.dump();
}

TEST_F(GraphContextMenuTest, UngroupPutsTheInnerNodesBackSelected) {
    view.selectNode("length");
    view.ungroupSelected();
    EXPECT_EQ(log, Log{"message Select the Compound nodes to ungroup"});
    log.clear();
    // "length" is not a compound and is passed over, where alone it led to the message above.
    view.setSelection({"length", "group"});
    view.ungroupSelected();
    EXPECT_EQ(log, Log{"edited"});
    EXPECT_EQ(view.state().nodeIndex("group"), -1);
    // The group's Input node goes; its Noise node comes out.
    ASSERT_FALSE(view.state().selection.empty());
    for (const std::string& name : view.state().selection)
        EXPECT_GE(view.state().nodeIndex(name), 0) << name;
}

TEST_F(GraphContextMenuTest, AddBackdropCentresOnTheClickOrSurroundsTheSelection) {
    view.selectNode(std::string());
    const QPoint click(600, 450);
    const QPointF scene = view.state().toScene(QPointF(click));
    view.addBackdrop(QPointF(click));
    ASSERT_EQ(view.backdropCount(), 2);
    // The new backdrop is 400 by 240 units, so it starts 200 left of and 120 above the clicked
    // point in scene units.
    EXPECT_EQ(view.backdropRect(1), QRectF(scene.x() - 200, scene.y() - 120, 400, 240));
    EXPECT_EQ(view.state().selectedBackdrop, 1);
    EXPECT_TRUE(view.isPromptOpen());
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("promptLabel"))->text(),
              QStringLiteral("Backdrop title"));

    document->setNodePosition("length", 1000, 1000);
    document->setNodePosition("field", 1300, 1100);
    view.reload();
    view.setSelection({"length", "field"});
    view.addBackdrop(QPointF(click));
    const QRectF field = view.state().nodes[std::size_t(view.state().nodeIndex("field"))].rect();
    // Left and top follow "length" at 1000,1000: 1000 - 30 = 970 and 1000 - 50 = 950. Right and
    // bottom follow "field", which reaches furthest, plus 30. The click plays no part once nodes
    // are selected.
    EXPECT_EQ(view.backdropRect(2),
              QRectF(QPointF(970, 950), QPointF(field.right() + 30, field.bottom() + 30)));
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace velloran::app
