/*
 * Edits corrective layers through the panel's buttons, its public methods and the signals of its
 * tree, then compares the stored section, the undo steps, the row texts and the emitted signals.
 * Button and method edits are complete when the call returns; row edits are queued and need a turn
 * of the event loop first. Taking the signal log also empties it, so an expectation on it covers
 * just what came since the previous take. Step counts are compared with a count read beforehand,
 * because seeding the layers is a step too.
 */
#include "correctivesPanelFixtures.h"

#include "app/ui/ValueSlider.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <functional>

namespace velloran::app::paneltest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Stands between changing a tree item and reading the result. Without it the queued edit has not
// run and the document still holds its old text.
void turnCorrectivesEventLoop() { QCoreApplication::processEvents(); }

// Adds real mouse clicks to the panel fixture. They reach a button only because the fixture's
// constructor has already shown the panel.
class CorrectivesPanelEdits : public CorrectivesPanelTest {
protected:
    void press(const char* button) {
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
    }
};

TEST_F(CorrectivesPanelEdits, NewLayerAddsHeldLayersWithFreeNames) {
    const std::size_t steps = document->undoSteps().size();
    for (const char* name : {"layer1", "layer2", "layer3"}) {
        SCOPED_TRACE(name);
        press("newCorrective");
        // The order matters: the edit is announced first, then the new layer as the target, so a
        // listener that reacts to the target can already find it in the document.
        EXPECT_THAT(log.take(), ElementsAre("edited", "target"));
        EXPECT_EQ(panel.targetLayer(), name);
        // Held in a local because find returns a pointer, which has to stay valid for all the
        // checks below.
        const Correctives stored = storedLayers();
        const CorrectiveLayer* layer = stored.find(name);
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(layer->holdBefore && layer->holdAfter);
        EXPECT_EQ(layer->fadeIn, 0.5);
        EXPECT_EQ(layer->fadeOut, 0.5);
        EXPECT_EQ(layer->weight, 1.0f);
        EXPECT_TRUE(layer->enabled);
        EXPECT_EQ(layer->slot, -1);
        EXPECT_TRUE(layer->weightCurve.empty() && layer->offsets.empty());
        EXPECT_EQ(undoLabels().back(), "add corrective stroke");
    }
    EXPECT_EQ(document->undoSteps().size(), steps + 3);
    // Row 2 is the newest layer, so new layers go to the end. Both holds together read as "all
    // frames", whatever the fades are.
    EXPECT_EQ(rowTexts(2), (QStringList{"layer3", "100%", "all frames"}));
    EXPECT_EQ(child<QLabel>("strokeTarget")->text(),
              "Strokes sculpt the groom as shown at frame 0 into layer 'layer3'.");
}

TEST_F(CorrectivesPanelEdits, FixThisFrameAddsAShotAtTheDocumentsFrame) {
    // The time is set on the document without telling the panel, so the button has to read it at
    // the click. At 24 fps, 1.5 s is frame 36, hence "shot36"; once that is taken a counter from 1
    // is appended, giving "shot361" and "shot362".
    document->currentTime = 1.5;
    for (const char* name : {"shot36", "shot361", "shot362"}) {
        press("fixThisFrame");
        const Correctives stored = storedLayers();
        const CorrectiveLayer* layer = stored.find(name);
        ASSERT_NE(layer, nullptr) << name;
        EXPECT_EQ(layer->time, 1.5);
        // Six frames at 24 fps are 6 / 24 = 0.25 s on each side, which the row shows again as ± 6.
        EXPECT_DOUBLE_EQ(layer->fadeIn, 0.25);
        EXPECT_DOUBLE_EQ(layer->fadeOut, 0.25);
        EXPECT_FALSE(layer->holdBefore || layer->holdAfter);
        EXPECT_EQ(panel.targetLayer(), name);
    }
    EXPECT_EQ(rowTexts(0), (QStringList{"shot36", "100%", "frame 36 ± 6"}));

    // Times before zero keep their sign in the name: -0.5 s at 24 fps is frame -12.
    document->currentTime = -0.5;
    ASSERT_TRUE(panel.addLayer(false, 6.0));
    EXPECT_NE(storedLayers().find("shot-12"), nullptr);
}

// A plain test with its own document, as the fixture's groom runs at 24 fps. It shows that the
// fade is given in frames but stored in seconds: 6 / 30 = 0.2, and 1.0 s names the layer after
// frame 30.
TEST(CorrectivesPanelEditsAt30, SixFramesFadeOverAFifthOfASecond) {
    std::unique_ptr<GroomDocument> document = correctivesDocument(30.0);
    CorrectivesPanel panel;
    panel.setDocument(document.get());
    document->currentTime = 1.0;
    ASSERT_TRUE(panel.addLayer(false, 6.0));
    const Correctives layers =
        Correctives::fromJson(document->sectionText(StrokeSection::correctiveData));
    ASSERT_EQ(layers.layers.size(), 1u);
    EXPECT_EQ(layers.layers[0].name, "shot30");
    EXPECT_DOUBLE_EQ(layers.layers[0].fadeIn, 0.2);
    EXPECT_DOUBLE_EQ(layers.layers[0].fadeOut, 0.2);
}

TEST_F(CorrectivesPanelEdits, WeightsAreClampedAndAnUnchangedOneIsNoStep) {
    writeLayers({correctiveLayer("layer")});
    log.take();
    struct Case {
        float weight;
        float stored;
    };
    // Weights outside 0 to 1 are accepted and stored at the nearer end, so 1.7 becomes 1 and -0.2
    // becomes 0; the call still succeeds.
    for (const Case& c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}}) {
        EXPECT_TRUE(panel.setLayerWeight("layer", c.weight));
        EXPECT_EQ(storedLayers().layers[0].weight, c.stored) << c.weight;
    }
    EXPECT_EQ(rowTexts(0)[1], "25%");
    EXPECT_EQ(undoLabels().back(), "corrective weight stroke");
    const std::size_t steps = document->undoSteps().size();
    // Setting the stored weight again succeeds and emits "edited", which makes the fourth signal
    // below, but it must not leave an undo step that would undo nothing.
    EXPECT_TRUE(panel.setLayerWeight("layer", 0.25f));
    EXPECT_EQ(document->undoSteps().size(), steps);
    EXPECT_THAT(log.take(), ElementsAre("edited", "edited", "edited", "edited"));
}

TEST_F(CorrectivesPanelEdits, RemovingTheLastLayerLeavesNoSection) {
    writeLayers({correctiveLayer("a"), correctiveLayer("b")});
    // The button removes the current layer, here "a" without any selection by the test. The next
    // row then becomes current, so a second press removes "b".
    press("removeCorrective");
    EXPECT_EQ(undoLabels().back(), "remove corrective stroke");
    EXPECT_EQ(panel.currentLayer(), "b");
    press("removeCorrective");
    // With no layers left the section's text is empty rather than JSON with an empty list.
    EXPECT_EQ(document->sectionText(StrokeSection::correctiveData), "");
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(child<QPushButton>("removeCorrective")->isEnabled());
}

TEST_F(CorrectivesPanelEdits, RenamingTheTargetLayerKeepsItTheTarget) {
    writeLayers({correctiveLayer("layer"), correctiveLayer("other")});
    panel.setTargetLayer("layer");
    log.take();
    // Renaming a layer that is not the target must not announce a target change.
    EXPECT_TRUE(panel.renameLayer("other", "second"));
    EXPECT_THAT(log.take(), ElementsAre("edited"));
    EXPECT_EQ(panel.targetLayer(), "layer");
    // The target is kept by name, so renaming that layer has to carry the new name into both the
    // panel and the brush session, or strokes would aim at a name that no longer exists.
    EXPECT_TRUE(panel.renameLayer("layer", "first"));
    EXPECT_THAT(log.take(), ElementsAre("edited", "target"));
    EXPECT_EQ(panel.targetLayer(), "first");
    EXPECT_EQ(sessionTarget().layer, "first");
    EXPECT_EQ(undoLabels().back(), "rename corrective stroke");
}

TEST_F(CorrectivesPanelEdits, RefusalsAreReportedAndMistakesAreQuiet) {
    writeLayers({correctiveLayer("layer"), correctiveLayer("layer1")});
    const std::size_t steps = document->undoSteps().size();
    // Names are unique, so taking an existing one is refused with a message and no step.
    EXPECT_FALSE(panel.renameLayer("layer", "layer1"));
    EXPECT_THAT(log.take(),
                ElementsAre("message Cannot rename corrective: a layer named layer1 exists"));
    EXPECT_FALSE(panel.setLayerEnabled("ghost", false));
    EXPECT_THAT(log.take(), ElementsAre("message Cannot corrective off: no layer named ghost"));
    // All six calls run while the list is built, before the first check. Empty names and a rename
    // to the same name return false but say nothing, as there is nothing to tell the user.
    for (bool quiet : {panel.renameLayer("", "x"), panel.renameLayer("layer", ""),
                       panel.renameLayer("layer", "layer"), panel.removeLayer(""),
                       panel.setLayerEnabled("", true), panel.setLayerWeight("", 1.0f)})
        EXPECT_FALSE(quiet);
    EXPECT_THAT(log.take(), IsEmpty());
    EXPECT_EQ(document->undoSteps().size(), steps);

    // Unreadable JSON makes the edit fail instead of being replaced by a fresh section. One event
    // is expected in total, so the refresh within writeSection has to stay silent. Only the start
    // of the message is compared, because the rest is the parser's wording.
    writeSection("{\"layers\": [oops");
    EXPECT_FALSE(panel.addLayer(true, 6.0));
    const QStringList events = log.take();
    ASSERT_EQ(events.size(), 1);
    EXPECT_THAT(events[0].toStdString(), HasSubstr("message Cannot add corrective: correctives: "));

    // Without a document every edit returns false quietly.
    CorrectivesPanel alone;
    CorrectivesSignalLog aloneLog(alone);
    EXPECT_FALSE(alone.addLayer(true, 6.0));
    EXPECT_FALSE(alone.removeLayer("layer"));
    EXPECT_FALSE(alone.renameLayer("layer", "other"));
    EXPECT_THAT(aloneLog.take(), IsEmpty());
}

// The tree's own signals: the edit waits for the event loop, when Qt has let go of the item.
class CorrectivesPanelTree : public CorrectivesPanelEdits {
protected:
    // Seeds two layers and marks the first row's item, so that a test can tell whether the panel
    // has replaced its rows since.
    void SetUp() override {
        writeLayers({correctiveLayer("layer"), correctiveLayer("layer1")});
        log.take();
        // A mark Qt's rebuild would not carry over.
        tree()->blockSignals(true);
        // Qt::UserRole already holds the layer's name, so the mark takes the next role. Setting it
        // would emit itemChanged, which the panel would treat as a row edit; that is why the
        // tree's signals are blocked around it.
        row(0)->setData(0, Qt::UserRole + 1, QStringLiteral("mark"));
        tree()->blockSignals(false);
    }
    // A newly made item has nothing under the mark's role and returns an invalid variant. After
    // the first rebuild this stays true for the rest of the test.
    bool rebuilt() const { return !row(0)->data(0, Qt::UserRole + 1).isValid(); }
};

TEST_F(CorrectivesPanelTree, ATickWaitsForTheEventLoopThenIsOneStep) {
    // Used only until the event loop turns. The rebuild may delete the item, so later lines fetch
    // row 0 again instead of using this pointer.
    QTreeWidgetItem* item = row(0);
    const std::size_t steps = document->undoSteps().size();
    item->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(row(0), item);
    EXPECT_FALSE(rebuilt());
    EXPECT_EQ(document->undoSteps().size(), steps) << "nothing committed inside the signal";
    turnCorrectivesEventLoop();
    EXPECT_TRUE(rebuilt());
    EXPECT_EQ(document->undoSteps().size(), steps + 1);
    EXPECT_EQ(undoLabels().back(), "corrective off stroke");
    EXPECT_FALSE(storedLayers().layers[0].enabled);
    EXPECT_EQ(row(0)->checkState(0), Qt::Unchecked);

    row(0)->setCheckState(0, Qt::Checked);
    turnCorrectivesEventLoop();
    EXPECT_EQ(undoLabels().back(), "corrective on stroke");
    EXPECT_EQ(document->undoSteps().size(), steps + 2);
    EXPECT_THAT(log.take(), ElementsAre("edited", "edited"));
}

TEST_F(CorrectivesPanelTree, ARowTextRenamesItsLayerInOneStep) {
    const std::size_t steps = document->undoSteps().size();
    // A text change and a tick arrive through the same item signal, so the queued edit handles
    // both name and switch. The switch is unchanged here and must not add a second step.
    row(0)->setText(0, "base");
    EXPECT_EQ(document->undoSteps().size(), steps);
    turnCorrectivesEventLoop();
    EXPECT_EQ(document->undoSteps().size(), steps + 1) << "the switch after it changes nothing";
    EXPECT_EQ(undoLabels().back(), "rename corrective stroke");
    EXPECT_EQ(rowTexts(0)[0], "base");
    // The name stored in the item has to follow the rename, since a later edit of this row uses it
    // to find the layer.
    EXPECT_EQ(row(0)->data(0, Qt::UserRole).toString(), "base");
    EXPECT_NE(storedLayers().find("base"), nullptr);
}

TEST_F(CorrectivesPanelTree, ARefusedOrClearedNameComesBack) {
    const std::size_t steps = document->undoSteps().size();
    row(0)->setText(0, "layer1");
    turnCorrectivesEventLoop();
    // Even a refused rename ends with "edited", and the row shows the stored name again although
    // the document took no step.
    EXPECT_THAT(log.take(), ElementsAre("message Cannot rename corrective: a layer named layer1 "
                                        "exists",
                                        "edited"));
    EXPECT_EQ(rowTexts(0)[0], "layer");

    row(0)->setText(0, "");
    turnCorrectivesEventLoop();
    EXPECT_THAT(log.take(), ElementsAre("edited")) << "no message for an empty name";
    EXPECT_EQ(rowTexts(0)[0], "layer");
    EXPECT_EQ(document->undoSteps().size(), steps);
}

TEST_F(CorrectivesPanelTree, TheWeightSliderSetsTheCurrentLayerOnRelease) {
    tree()->setCurrentItem(row(1));
    auto* slider = panel.findChild<ValueSlider*>("correctiveWeight");
    ASSERT_NE(slider, nullptr);
    const QRect track = slider->trackRect();
    // Half way along the track stands for a weight of about 0.5; the tolerance of 0.02 below
    // absorbs rounding to whole pixels. The other layer must keep 1, which shows that the slider
    // acts on the current row only.
    QTest::mouseClick(slider, Qt::LeftButton, {},
                      QPoint(track.left() + track.width() / 2, track.center().y()));
    EXPECT_EQ(undoLabels().back(), "corrective weight stroke");
    EXPECT_NEAR(storedLayers().find("layer1")->weight, 0.5f, 0.02f);
    EXPECT_EQ(storedLayers().find("layer")->weight, 1.0f);
    EXPECT_EQ(panel.currentLayer(), "layer1");
}

// A row edit still queued and a weight drag under way when another groom is shown belong to
// the groom replaced: the one shown now keeps its layers and takes no step.
TEST_F(CorrectivesPanelTree, EditsBegunUnderTheGroomReplacedAreDropped) {
    // The second groom has the same layer names as the first, so an edit that wrongly reached it
    // would find its layer and change the text instead of failing unnoticed.
    std::unique_ptr<GroomDocument> next = correctivesDocument();
    // An empty string returned by editSection means success.
    ASSERT_EQ(next->editSection("seed", StrokeSection::correctiveData,
                                [](std::string& section) {
                                    section = Correctives::toJson(Correctives{
                                        {correctiveLayer("layer"), correctiveLayer("layer1")}});
                                }),
              "");
    const std::string layers = next->sectionText(StrokeSection::correctiveData);
    const std::size_t steps = next->undoPosition();
    auto* slider = panel.findChild<ValueSlider*>("correctiveWeight");
    ASSERT_NE(slider, nullptr);
    const QRect track = slider->trackRect();
    const struct {
        const char* edit;
        std::function<void()> begin;
        std::function<void()> end;
    } cases[] = {
        {"a tick", [&] { row(0)->setCheckState(0, Qt::Unchecked); }, [] {}},
        {"a rename", [&] { row(0)->setText(0, "base"); }, [] {}},
        {"a weight drag",
         [&] {
             tree()->setCurrentItem(row(1));
             // The press starts a drag at about a quarter, and the matching release comes only
             // after the other groom is shown. A panel that still held the drag would then write
             // roughly 0.25 into the wrong document.
             QTest::mousePress(slider, Qt::LeftButton, {},
                               QPoint(track.left() + track.width() / 4, track.center().y()));
         },
         [&] {
             QTest::mouseRelease(slider, Qt::LeftButton, {},
                                 QPoint(track.left() + track.width() / 4, track.center().y()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        // Each case starts again from the first groom, as the previous one left the second shown.
        panel.setDocument(document.get());
        c.begin();
        // The groom is replaced before the event loop turns, so the row edit is still queued at
        // this point.
        panel.setDocument(next.get());
        c.end();
        turnCorrectivesEventLoop();
        EXPECT_EQ(next->sectionText(StrokeSection::correctiveData), layers);
        EXPECT_EQ(next->undoPosition(), steps);
        EXPECT_THAT(log.take(), IsEmpty());
    }
}

} // namespace
} // namespace velloran::app::paneltest
