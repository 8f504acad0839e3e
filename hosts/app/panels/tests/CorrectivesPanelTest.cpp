/*
 * Checks a panel that lists corrective layers and picks what strokes edit: the base groom, one
 * layer or one node. The tests write layers into the document or call the panel, then compare the
 * tree rows, the target box, the event log and the brush session. Taking the log empties it, so an
 * early take keeps setup events out of the next check. A refresh from the document stays silent,
 * while a change of target is logged. A layer target is passed to the session; a node target is
 * kept in the document and leaves the session's corrective off.
 */
#include "correctivesPanelFixtures.h"

#include "app/ui/ValueSlider.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gmock/gmock.h>

namespace velloran::app::paneltest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the target box holds when the document has no layers. A node with sculpted guides carries
// their number, and one without shows its bare name.
const QStringList noLayerEntries = {"Base groom (the guides)", "Node: S1 (3 guides sculpted)",
                                    "Node: S2"};

// Picks the target box entry; the box reports it as a user's pick (currentIndexChanged). Keys
// would step through the entries between, each a choice of its own.
void chooseTarget(QComboBox& box, int index) {
    // findData gives -1 for a missing entry, and setCurrentIndex(-1) would just clear the box. The
    // assertion leaves only this helper, so the calling test runs on with the failure recorded.
    ASSERT_GE(index, 0);
    box.setCurrentIndex(index);
}

TEST_F(CorrectivesPanelTest, ListsEachLayerWithItsWeightAndFrames) {
    struct Case {
        CorrectiveLayer layer;
        QStringList texts;
        QString toolTip;
        bool ticked;
    };
    std::vector<Case> cases;
    {
        CorrectiveLayer held = correctiveLayer("held");
        held.holdBefore = held.holdAfter = true;
        cases.push_back({held, {"held", "100%", "all frames"}, "0 guides with offsets", true});
    }
    {
        CorrectiveLayer keyed = correctiveLayer("keyed");
        keyed.holdBefore = keyed.holdAfter = true;
        // Keys take over the frames column even with both holds set: two keys give "2 keys" where
        // the layer above reads "all frames".
        keyed.weightCurve = {{0.0, 0.0f}, {1.0, 1.0f}};
        keyed.enabled = false;
        cases.push_back({keyed, {"keyed", "100%", "2 keys"}, "0 guides with offsets", false});
    }
    {
        CorrectiveLayer shot = correctiveLayer("shot48");
        // Times are in seconds at 24 frames each: 2.0 gives frame 48, and the 0.5 fade gives the
        // 12 after the sign, where the 0.25 one would give 6. The weight 0.125 is 12.5%, shown
        // rounded as 13%.
        shot.time = 2.0;
        shot.fadeIn = 0.25;
        shot.fadeOut = 0.5;
        shot.weight = 0.125f;
        // Each guide gets two offsets, so the 3 in the tool tip counts guides and not the 6
        // offsets.
        for (uint64_t id = 1; id <= 3; ++id)
            shot.offsets[id] = {{0.0f, 0.1f, 0.0f}, {0.0f, 0.2f, 0.0f}};
        cases.push_back({shot, {"shot48", "13%", "frame 48 ± 12"}, "3 guides with offsets", true});
    }
    std::vector<CorrectiveLayer> layers;
    for (const Case& c : cases)
        layers.push_back(c.layer);
    writeLayers(layers);
    ASSERT_EQ(tree()->topLevelItemCount(), int(cases.size()));
    for (int i = 0; i < int(cases.size()); ++i) {
        SCOPED_TRACE(cases[std::size_t(i)].texts[0].toStdString());
        EXPECT_EQ(rowTexts(i), cases[std::size_t(i)].texts);
        EXPECT_EQ(row(i)->toolTip(0), cases[std::size_t(i)].toolTip);
        EXPECT_EQ(row(i)->checkState(0) == Qt::Checked, cases[std::size_t(i)].ticked);
        EXPECT_TRUE(row(i)->flags() & Qt::ItemIsEditable);
        // The cell keeps the exact weight beside its rounded text, 0.125 under "13%". These
        // weights have exact float forms, so plain equality holds.
        EXPECT_EQ(row(i)->data(1, Qt::UserRole).toDouble(),
                  double(cases[std::size_t(i)].layer.weight));
    }
    // Layers stand between the base groom and the nodes, so a node's index moves with the number
    // of layers. That is why other tests find nodes by their data.
    EXPECT_EQ(targetEntries(), (QStringList{"Base groom (the guides)", "held", "keyed", "shot48",
                                            "Node: S1 (3 guides sculpted)", "Node: S2"}));
    EXPECT_EQ(panel.currentLayer(), "held");
    EXPECT_TRUE(child<QPushButton>("removeCorrective")->isEnabled());
    EXPECT_TRUE(child<ValueSlider>("correctiveWeight")->isEnabled());
    EXPECT_THAT(log.take(), IsEmpty());
}

TEST_F(CorrectivesPanelTest, WithoutLayersOnlyTheTargetsRemain) {
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(child<QPushButton>("removeCorrective")->isEnabled());
    EXPECT_FALSE(child<ValueSlider>("correctiveWeight")->isEnabled());
    EXPECT_EQ(targetEntries(), noLayerEntries);
    EXPECT_EQ(child<QComboBox>("sculptInto")->currentIndex(), 0);
    EXPECT_EQ(child<QLabel>("strokeTarget")->text(), "Strokes edit the guides.");
    EXPECT_FALSE(child<QPushButton>("clearNodeEdits")->isVisibleTo(&panel));
}

TEST_F(CorrectivesPanelTest, TheCurrentRowIsKeptByNameElseTheFirst) {
    CorrectiveLayer half = correctiveLayer("b");
    half.weight = 0.5f;
    writeLayers({correctiveLayer("a"), half, correctiveLayer("c")});
    tree()->setCurrentItem(row(1));
    EXPECT_EQ(child<ValueSlider>("correctiveWeight")->value(), 0.5);
    writeLayers({correctiveLayer("c"), half});
    EXPECT_EQ(panel.currentLayer(), "b");
    EXPECT_EQ(child<ValueSlider>("correctiveWeight")->value(), 0.5);
    // Now b is gone and d stands in its row. The panel goes to the first row, c, not to whatever
    // took the old index, and the slider follows with c's weight of 1.0.
    writeLayers({correctiveLayer("c"), correctiveLayer("d")});
    EXPECT_EQ(panel.currentLayer(), "c");
    EXPECT_EQ(child<ValueSlider>("correctiveWeight")->value(), 1.0);
    EXPECT_THAT(log.take(), IsEmpty());
}

TEST_F(CorrectivesPanelTest, AnUnreadableSectionShowsNoRowsAndDropsTheTargetSilently) {
    writeLayers({correctiveLayer("layer")});
    panel.setTargetLayer("layer");
    log.take();
    // Cut-off JSON cannot be parsed, so the panel looks as it does without layers: the target
    // returns to the base groom and the session's corrective goes off, with no event.
    writeSection("{\"layers\": [oops");
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_EQ(panel.targetLayer(), "");
    EXPECT_EQ(targetEntries(), noLayerEntries);
    EXPECT_THAT(log.take(), IsEmpty());
    EXPECT_EQ(sessionTarget(), (CorrectiveTarget{false, 0.0, 0, ""}));
}

TEST_F(CorrectivesPanelTest, ANodeTargetTakesOverFromALayerAndGivesBack) {
    writeLayers({correctiveLayer("layer")});
    panel.setTargetLayer("layer");
    ASSERT_EQ(panel.targetLayer(), "layer");
    log.take();
    auto* box = child<QComboBox>("sculptInto");
    chooseTarget(*box, box->findData(QStringLiteral("node:S1")));
    // Choosing a node changes the target and also writes the node's name into the document, hence
    // two events. Choosing a layer logs just "target".
    EXPECT_THAT(log.take(), ElementsAre("target", "edited"));
    EXPECT_EQ(panel.targetLayer(), "");
    EXPECT_EQ(panel.sculptNode(), "S1");
    EXPECT_EQ(document->shotLayer(), "S1");
    EXPECT_TRUE(child<QPushButton>("clearNodeEdits")->isVisibleTo(&panel));
    EXPECT_EQ(child<QLabel>("strokeTarget")->text(),
              "Strokes shape the guides node S1 hands on; they are kept in the node and follow "
              "the guides when what feeds it changes.");
    EXPECT_EQ(sessionTarget(), (CorrectiveTarget{false, 0.0, 0, ""}));

    // Asking for the layer while a node is the target always lets the node go.
    panel.setTargetLayer("");
    EXPECT_THAT(log.take(), ElementsAre("target", "edited"));
    EXPECT_EQ(document->shotLayer(), "");
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_FALSE(child<QPushButton>("clearNodeEdits")->isVisibleTo(&panel));
    panel.setTargetLayer("");
    EXPECT_THAT(log.take(), IsEmpty()) << "nothing changes";

    chooseTarget(*box, box->findData(QStringLiteral("node:S2")));
    log.take();
    chooseTarget(*box, 0);
    EXPECT_THAT(log.take(), ElementsAre("target", "edited"));
    EXPECT_EQ(document->shotLayer(), "");
}

TEST_F(CorrectivesPanelTest, TheTargetLayerNamesTheDocumentsFrame) {
    writeLayers({correctiveLayer("layer")});
    // Set before the target is chosen, so the session gets this time at once: 1.5 seconds at 24
    // frames each is frame 36.
    document->currentTime = 1.5;
    panel.setTargetLayer("layer");
    EXPECT_THAT(log.take(), ElementsAre("target"));
    EXPECT_EQ(child<QLabel>("strokeTarget")->text(),
              "Strokes sculpt the groom as shown at frame 36 into layer 'layer'.");
    EXPECT_EQ(sessionTarget(), (CorrectiveTarget{true, 1.5, 36, "layer"}));
    EXPECT_EQ(child<QComboBox>("sculptInto")->currentText(), "layer");

    panel.setTargetLayer("layer");
    EXPECT_THAT(log.take(), IsEmpty()) << "the target it is";

    // A played frame reaches the session at the next refresh.
    document->currentTime = 2.0;
    panel.refresh();
    EXPECT_EQ(sessionTarget(), (CorrectiveTarget{true, 2.0, 48, "layer"}));

    BrushSession other;
    panel.setBrushSession(&other);
    EXPECT_EQ((CorrectiveTarget{other.correctiveOn, other.correctiveTime, other.correctiveFrame,
                                other.correctiveLayer}),
              (CorrectiveTarget{true, 2.0, 48, "layer"}));
    // sessionTarget reads the fixture's session, and the panel must not be left pointing at the
    // local one when the test ends.
    panel.setBrushSession(&session);

    panel.setDocument(nullptr);
    EXPECT_EQ(sessionTarget(), (CorrectiveTarget{false, 0.0, 0, ""}));
    EXPECT_FALSE(panel.isEnabled());
    EXPECT_EQ(targetEntries(), QStringList{"Base groom (the guides)"});
    EXPECT_THAT(log.take(), IsEmpty());
}

TEST_F(CorrectivesPanelTest, ATargetLayerThatIsGoneFallsBackToTheBaseGroom) {
    writeLayers({correctiveLayer("layer"), correctiveLayer("other")});
    panel.setTargetLayer("other");
    log.take();
    // The remaining layer does not become the target. Unlike the current row, a lost target goes
    // back to the guides instead of to another layer.
    writeLayers({correctiveLayer("layer")});
    EXPECT_EQ(panel.targetLayer(), "");
    EXPECT_EQ(child<QComboBox>("sculptInto")->currentIndex(), 0);
    EXPECT_THAT(log.take(), IsEmpty());
    EXPECT_EQ(sessionTarget(), (CorrectiveTarget{false, 0.0, 0, ""}));
}

TEST_F(CorrectivesPanelTest, ClearEditsEmptiesTheNodesStrokes) {
    panel.setTargetNode("S1");
    log.take();
    QTest::mouseClick(child<QPushButton>("clearNodeEdits"), Qt::LeftButton);
    // Only the document changes; S1 stays the target, so no "target" event comes. With no sculpted
    // guides left, its entry drops the count.
    EXPECT_THAT(log.take(), ElementsAre("edited"));
    EXPECT_EQ(undoLabels().back(), "clear sculpt edits stroke");
    EXPECT_EQ(document->sculptedGuideCount("S1"), 0u);
    EXPECT_EQ(child<QComboBox>("sculptInto")->currentText(), "Node: S1");
}

TEST_F(CorrectivesPanelTest, ARefusedClearIsReportedAndChangesNothing) {
    panel.setTargetNode("S1");
    // Malformed sculpt data makes the clear fail. The empty return value means that this edit
    // itself went through.
    ASSERT_EQ(document->editSection("break", StrokeSection::sculptData,
                                    [](std::string& text) { text = "{\"S1\": [oops"; }),
              "");
    log.take();
    // Counted after the breaking edit, so a step added by that edit is not taken for one of the
    // refused clear.
    const std::size_t steps = document->undoSteps().size();
    const QString entry = child<QComboBox>("sculptInto")->currentText();
    panel.clearNodeEdits();
    const QStringList events = log.take();
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0].startsWith("message Cannot clear S1's edits: "))
        << events[0].toStdString();
    EXPECT_GT(events[0].size(), QString("message Cannot clear S1's edits: ").size());
    EXPECT_EQ(document->undoSteps().size(), steps);
    EXPECT_EQ(child<QComboBox>("sculptInto")->currentText(), entry) << "no refresh";
}

} // namespace
} // namespace velloran::app::paneltest
