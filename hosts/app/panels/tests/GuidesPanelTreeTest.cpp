/*
 * Checks what the guides panel's group tree shows and what happens when a row is ticked or renamed
 * in it. State flows from the document to the widgets through refresh(), and back through item
 * changes, which the panel acts on later, from the event loop. Tests that change a row therefore
 * let the loop run before they judge the result. The re-entry fixture also refreshes on the
 * panel's own signals, so its tests cover a tree that is refreshed because of its own edit.
 */
#include "guidesPanelFixtures.h"
#include "panelFixtures.h"

#include "brush/StrokeEdit.h"
#include "guides/GuideHierarchy.h"
#include "session/GroomSession.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace velloran::app::paneltest {
namespace {

using GuidesPanelTree = GuidesPanelTest;

// Widgets are reached by object name, so renaming one in the panel breaks these lookups at run
// time and not the build.
QString flowText(const GuidesPanel& panel) {
    return panel.findChild<QLabel*>(QStringLiteral("flowLabel"))->text();
}

QTreeWidget* treeOf(const GuidesPanel& panel) {
    return panel.findChild<QTreeWidget*>(QStringLiteral("groupTree"));
}

TEST_F(GuidesPanelTree, RowsNestByParentWithTheirOwnGuideCounts) {
    QTreeWidget* tree = treeOf(panel);
    // Four groups give three top-level rows: body_children nests under body, which is listed
    // before it, while tuft comes ahead of its parent tail.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(GuidesPanel::groupOfItem(tree->topLevelItem(0)), "tuft")
        << "listed before its parent: a top-level row";
    EXPECT_EQ(GuidesPanel::groupOfItem(tree->topLevelItem(1)), "body");
    EXPECT_EQ(GuidesPanel::groupOfItem(tree->topLevelItem(2)), "tail");
    ASSERT_NE(row("body_children"), nullptr);
    EXPECT_EQ(row("body_children")->parent(), row("body"));
    // A count takes in the group's own guides alone: body shows 3, not 5 with the 2 of its child
    // group.
    const std::pair<const char*, const char*> counts[] = {
        {"tuft", "0"}, {"body", "3"}, {"tail", "1"}, {"body_children", "2"}};
    for (const auto& [group, count] : counts) {
        EXPECT_EQ(row(group)->text(1), QString::fromLatin1(count)) << group;
        EXPECT_EQ(row(group)->checkState(0), Qt::Checked) << group;
        EXPECT_TRUE(row(group)->flags() & Qt::ItemIsEditable) << group;
    }
    EXPECT_TRUE(row("body_children")->isExpanded() || row("body")->isExpanded());
    EXPECT_EQ(panel.currentGroup(), "tuft") << "the first top-level row";
    EXPECT_EQ(flowText(panel), "12 arrows, 0 sinks");
    EXPECT_TRUE(button("clearFlow")->isEnabled());
    EXPECT_EQ(panel.partNames(), (std::vector<std::string>{"crown", "nape"}));
    EXPECT_TRUE(button("removePart")->isEnabled());
    EXPECT_TRUE(log.events().isEmpty()) << "a refresh emits nothing";
}

TEST_F(GuidesPanelTree, TheSelectionLineCountsTheSelectedGuides) {
    auto* label = panel.findChild<QLabel*>(QStringLiteral("selectionLabel"));
    EXPECT_EQ(label->text(), "No guides selected");
    EXPECT_FALSE(button("deleteSelected")->isEnabled());
    // selectGroup replaces the document's selection and logs a display event, not an edit. The
    // test calls refresh itself before it reads the label.
    panel.selectGroup("body");
    EXPECT_EQ(document->selectedGuides, guidesOf("body"));
    EXPECT_EQ(log.take(), QStringList{"display"});
    panel.refresh();
    EXPECT_EQ(label->text(), "3 guides selected");
    EXPECT_TRUE(button("deleteSelected")->isEnabled());
    panel.selectGroup("tuft");
    // Choosing a group without guides clears the earlier selection instead of keeping it.
    EXPECT_TRUE(document->selectedGuides.empty()) << "tuft has no guides of its own";
    EXPECT_EQ(log.take(), QStringList{"display"});
}

TEST_F(GuidesPanelTree, TheCurrentGroupIsKeptByNameAndButtonsFollowIt) {
    treeOf(panel)->setCurrentItem(row("tail"));
    panel.refresh();
    EXPECT_EQ(panel.currentGroup(), "tail");
    // Removing tail takes tuft with it, and tuft was the first top-level row until now, so the
    // fallback lands on body.
    ASSERT_TRUE(panel.removeGroup("tail"));
    panel.refresh();
    EXPECT_EQ(panel.currentGroup(), "body") << "gone: the first top-level row";

    ASSERT_EQ(document->editGuides("no groups",
                                   [](GuideHierarchy& guides) {
                                       // Removing a group also removes its child groups, so the
                                       // front is read afresh each time instead of walking a list
                                       // that shrinks.
                                       while (!guides.groups.empty())
                                           guides.removeGroup(guides.groups.front().id);
                                   }),
              "");
    panel.refresh();
    EXPECT_EQ(treeOf(panel)->currentItem(), nullptr);
    // These buttons need a current group; the ones in the next loop stay on even with no group
    // left.
    for (const char* name : {"addChildGroup", "removeGroup", "selectGroup", "generateChildren"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    for (const char* name :
         {"addGroup", "mirrorGroup", "symmetrySync", "promoteGroup", "resampleGuides"})
        EXPECT_TRUE(button(name)->isEnabled()) << name;
}

TEST_F(GuidesPanelTree, UnreadableSectionsShowNoPartsAndNoFlow) {
    // Both sections are written through the session, past the panel, hence the refresh. Neither
    // text can be read, and the panel shows that as no parts and no flow instead of failing.
    document->session().setPartData("{\"parts\": 3");
    document->session().setFlowData("not flow");
    panel.refresh();
    EXPECT_TRUE(panel.partNames().empty());
    EXPECT_FALSE(button("removePart")->isEnabled());
    EXPECT_FALSE(button("clearParts")->isEnabled());
    EXPECT_EQ(flowText(panel), "No flow");
    EXPECT_FALSE(button("clearFlow")->isEnabled());
}

TEST_F(GuidesPanelTree, UntickingHidesWithoutAStepAndRenamingKeepsItHidden) {
    const std::vector<std::string> labels = undoLabels();
    row("tail")->setCheckState(0, Qt::Unchecked);
    // The panel handles the tick from the event loop, so the test has to keep the loop running
    // until the name turns up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->hiddenGroupNames.contains("tail"); }));
    EXPECT_EQ(log.take(), QStringList{"display"});
    EXPECT_EQ(undoLabels(), labels);
    panel.refresh();
    EXPECT_EQ(row("tail")->checkState(0), Qt::Unchecked);

    row("tail")->setText(0, QStringLiteral("mane"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return guides().groupId("mane") != 0; }));
    EXPECT_EQ(log.take(), QStringList{"edited"});
    // Hidden groups are kept by name, so a rename has to swap tail for mane in this set, or the
    // group would turn visible again.
    EXPECT_EQ(document->hiddenGroupNames, std::set<std::string>{"mane"});
    panel.refresh();
    EXPECT_EQ(row("mane")->checkState(0), Qt::Unchecked);

    row("mane")->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->hiddenGroupNames.empty(); }));
    EXPECT_EQ(log.take(), QStringList{"display"});
}

// The main window's wiring: every edited and displayChanged refreshes the panel at once, while
// the item whose change started it may still be in Qt's hands.
class GuidesPanelTreeReentry : public GuidesPanelTest {
protected:
    // Sender and receiver are the same object, so refresh runs inside the emit, before the
    // emitting code goes on.
    GuidesPanelTreeReentry() {
        QObject::connect(&panel, &GuidesPanel::edited, &panel, [this] { panel.refresh(); });
        QObject::connect(&panel, &GuidesPanel::displayChanged, &panel, [this] { panel.refresh(); });
    }
};

TEST_F(GuidesPanelTreeReentry, EditsOfTheLiveItemSurviveTheRefreshTheyCause) {
    row("body")->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(document->hiddenGroupNames.empty()) << "acted on after the signal returned";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.events().isEmpty(); }));
    EXPECT_EQ(log.take(), QStringList{"display"});
    EXPECT_EQ(document->hiddenGroupNames, std::set<std::string>{"body"});
    // row() is asked again each time, as a refresh may have replaced the item an earlier call
    // returned.
    EXPECT_EQ(row("body")->checkState(0), Qt::Unchecked);

    row("body")->setText(0, QStringLiteral("torso"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.events().isEmpty(); }));
    EXPECT_EQ(log.take(), QStringList{"edited"});
    ASSERT_NE(row("torso"), nullptr);
    EXPECT_EQ(row("torso")->checkState(0), Qt::Unchecked) << "hidden under the new name";
    EXPECT_EQ(undoLabels().back(), "rename group");

    const std::vector<std::string> labels = undoLabels();
    // The name tail is taken, so the rename is refused. The new text is already in the row by
    // then, and the panel has to put the old name back itself.
    row("torso")->setText(0, QStringLiteral("tail"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.events().isEmpty(); }));
    EXPECT_EQ(log.take(),
              QStringList{"message Cannot rename the group: a guide group named 'tail' exists"});
    EXPECT_EQ(row("torso")->text(0), "torso") << "the old name back";
    EXPECT_EQ(undoLabels(), labels);

    row("torso")->setText(0, QString());
    // No event will come for an empty name, so the wait is on the row's text. The further 20 ms
    // give a stray message time to appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row("torso")->text(0) == "torso"; }));
    QTest::qWait(20);
    EXPECT_TRUE(log.events().isEmpty()) << "an empty name is put back without a message";
    EXPECT_EQ(undoLabels(), labels);
}

TEST_F(GuidesPanelTreeReentry, ARowChangeAfterTheDocumentWentDoesNothing) {
    row("body")->setCheckState(0, Qt::Unchecked);
    // The tick is still waiting to be handled when the document goes. The fixture keeps the
    // document alive, so it can be read afterwards to see that nothing reached it.
    panel.setDocument(nullptr);
    QTest::qWait(20);
    EXPECT_TRUE(log.events().isEmpty());
    EXPECT_TRUE(document->hiddenGroupNames.empty());
}

TEST_F(GuidesPanelTreeReentry, RowChangesQueuedBeforeAnotherDocumentIsShownAreDropped) {
    // Both documents come from the same fixture function and have a group named body, so a late
    // change applied by name would find a target in the wrong one.
    std::unique_ptr<GroomDocument> next = guidesFixtureDocument();
    const std::size_t steps = next->undoPosition();
    row("body")->setCheckState(0, Qt::Unchecked);
    row("body")->setText(0, QStringLiteral("torso"));
    panel.setDocument(next.get());
    // Unless the event loop turns, the waiting changes have had no chance to run and the checks
    // below would prove nothing.
    turnEventLoop(2);
    EXPECT_TRUE(log.events().isEmpty()) << log.events().join(", ").toStdString();
    EXPECT_TRUE(next->hiddenGroupNames.empty());
    EXPECT_NE(row("body"), nullptr) << "the groom shown keeps its names";
    EXPECT_EQ(row("torso"), nullptr);
    EXPECT_EQ(next->undoPosition(), steps);
}

} // namespace
} // namespace velloran::app::paneltest
