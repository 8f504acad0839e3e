/*
 * Operates a CardsPanel through its sliders, combo boxes, segments and buttons, and checks what
 * reaches the document and which signals come out. Values are read back from node A, undo steps
 * are counted against a number taken beforehand, and log.take() yields the signals since the
 * previous take. The editing tests cover drags, typed values, presets, refused edits and silent
 * refreshes; the last test follows a bake from locked controls through its progress to idle again.
 */
#include "cardsPanelFixtures.h"

#include "app/panels/ProgressBar.h"
#include "app/ui/RoundButton.h"
#include "app/ui/Segmented.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/tests/qtPrinters.h"

#include <QComboBox>
#include <QTest>

#include <vector>

namespace velloran::app::cardstest {
namespace {

using nlohmann::json;
using CardsPanelEditing = CardsPanelTest;
using CardsPanelBusy = CardsPanelTest;

// The segment shown when the values match no preset; clicking it changes nothing.
constexpr int customLod = 3;

// A left-button drag on the slider's track through the values, pressed at the first.
void dragThrough(ValueSlider& slider, const std::vector<double>& values) {
    const QRect track = slider.trackRect();
    // Maps a value linearly onto the track: on a range of 1 to 11 and a track 100 px wide, 3 lands
    // 20 px from the left.
    const auto at = [&](double value) {
        const double t = (value - slider.minimum()) / (slider.maximum() - slider.minimum());
        return QPoint(track.left() + int(std::lround(t * track.width())), track.center().y());
    };
    QTest::mousePress(&slider, Qt::LeftButton, {}, at(values.front()));
    // The press already stands on the first value, so the moves begin with the second: four values
    // make three moves.
    for (std::size_t i = 1; i < values.size(); ++i)
        QTest::mouseMove(&slider, at(values[i]));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at(values.back()));
}

// Types the text into the slider's inline editor and commits it, as Enter does.
void typeIntoSlider(ValueSlider& slider, const QString& text) {
    slider.beginEdit();
    slider.setEditText(text);
    ASSERT_TRUE(slider.commitEdit()) << text.toStdString();
}

void clickSegment(Segmented& choice, int index) {
    QTest::mouseClick(&choice, Qt::LeftButton, {}, choice.segmentRects().at(index).center());
}

TEST_F(CardsPanelEditing, ADragSendsLiveWholeNumbersAndRecordsOneStepAtRelease) {
    ASSERT_EQ(lod()->current(), 1) << "cardsPerClump 2 is the mid preset";
    std::vector<json> live;
    std::vector<int> lodWhileLive;
    QObject::connect(&panel, &CardsPanel::edited, [&](bool isLive) {
        // The release emits edited as well, with false; skipping it keeps the lists to the live
        // edits.
        if (!isLive)
            return;
        // Read inside the handler, which proves that the document already holds the new value when
        // the signal arrives.
        live.push_back(value("A", "cardsPerClump"));
        lodWhileLive.push_back(lod()->current());
    });
    const std::size_t steps = undoCount();
    dragThrough(*slider("cardsPerClump"), {2, 3, 4, 5});

    // JSON numbers compare by value, so 3.0 would pass here too; the loop below checks the stored
    // kind.
    EXPECT_EQ(live, (std::vector<json>{3, 4, 5}));
    for (const json& sent : live)
        EXPECT_TRUE(sent.is_number_integer()) << sent.dump();
    // The very first live value leaves the mid preset, so the choice must turn to Custom during
    // the drag and not just at its end.
    EXPECT_EQ(lodWhileLive, (std::vector<int>{customLod, customLod, customLod}));
    EXPECT_EQ(log.take(),
              QStringList({"edited true", "edited true", "edited true", "edited false"}));
    ASSERT_EQ(undoCount(), steps + 1);
    // The old count is the index of the new step. Its before is 2, the value at the press, and not
    // 4, the live value before the last.
    const UndoStep& step = document->undoSteps()[steps];
    EXPECT_EQ(step.node, "A");
    EXPECT_EQ(step.param, "cardsPerClump");
    EXPECT_EQ(step.before, json(2));
    EXPECT_EQ(step.after, json(5));

    dragThrough(*slider("cardsPerClump"), {5, 3, 5});
    EXPECT_EQ(undoCount(), steps + 1) << "a drag back to where it began records nothing";
    EXPECT_EQ(value("A", "cardsPerClump"), json(5));
}

TEST_F(CardsPanelEditing, TypedValuesAreSentAsTheirRowsKind) {
    // A whole-number row rounds what is typed, so 2.5 is stored as the integer 3.
    typeIntoSlider(*slider("segments"), "2.5");
    EXPECT_EQ(value("A", "segments"), json(3));
    EXPECT_TRUE(value("A", "segments").is_number_integer());
    typeIntoSlider(*slider("widthScale"), "2.47");
    EXPECT_EQ(value("A", "widthScale"), json(2.47));
    EXPECT_EQ(slider("widthScale")->valueText(), "2.47");
    EXPECT_EQ(undoCount(), 2u);

    panel.refresh();
    EXPECT_EQ(slider("segments")->valueText(), "3");
    // The typed decimals are dropped from the display as well, since this row holds whole numbers.
    typeIntoSlider(*slider("cardsPerClump"), "1.0");
    EXPECT_EQ(slider("cardsPerClump")->valueText(), "1");
}

TEST_F(CardsPanelEditing, ALodPresetIsOneStepThatTheNextRefreshKeeps) {
    const std::size_t steps = undoCount();
    // Segment 0 is the hero preset, which sets cardsPerClump to 6 under a step label of its own.
    clickSegment(*lod(), 0);
    EXPECT_EQ(log.take(), QStringList({"edited false"}));
    ASSERT_EQ(undoCount(), steps + 1);
    EXPECT_EQ(document->undoSteps()[steps].label, "hero cards on A");
    EXPECT_EQ(value("A", "cardsPerClump"), json(6));
    panel.refresh();
    EXPECT_EQ(lod()->current(), 0);

    clickSegment(*lod(), 0);
    EXPECT_EQ(log.take(), QStringList()) << "the selected segment applies nothing";
    EXPECT_EQ(undoCount(), steps + 1);
    clickSegment(*lod(), customLod);
    EXPECT_EQ(undoCount(), steps + 1) << "Custom applies nothing";
}

TEST_F(CardsPanelEditing, AnAtlasItemIsWrittenAtOnceAsItsOwnStep) {
    const std::size_t steps = undoCount();
    // The two size lists do not share positions: index 3 is 4096 here, while index 4 is 2048 in
    // bakeSize, whose first item stands for the node's own size and reports 0.
    combo("atlasSize")->setCurrentIndex(3);
    EXPECT_EQ(value("A", "atlasSize"), json(4096));
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_EQ(log.take(), QStringList({"edited false"}));

    combo("bakeSize")->setCurrentIndex(4);
    EXPECT_EQ(panel.atlasSize(), 2048);
    EXPECT_EQ(log.take(), QStringList()) << "the bake size edits nothing";
    EXPECT_EQ(undoCount(), steps + 1);
    combo("bakeSize")->setCurrentIndex(0);
    EXPECT_EQ(panel.atlasSize(), 0) << "the node's own";
}

TEST_F(CardsPanelEditing, ARefusedEditShowsTheDocumentsMessage) {
    combo("cardsNode")->setCurrentIndex(1);
    ASSERT_EQ(combo("cardsNode")->currentText(), "B");
    // B is removed without a refresh, so the panel still edits a node that the document no longer
    // has.
    ASSERT_EQ(document->removeNode("B"), "");
    combo("atlasSize")->setCurrentIndex(0);
    EXPECT_EQ(status(), "Cannot set atlasSize: no node 'B'");
    // The signal is sent although the document refused the edit.
    EXPECT_EQ(log.take(), QStringList({"edited false"}));

    // With B gone, the refresh moves the panel back to A, as the next message shows.
    panel.refresh();
    const std::size_t steps = undoCount();
    // 1e30 is far beyond a 64-bit integer, which ends near 9.2e18, so it cannot be sent as a whole
    // number and the document refuses it.
    typeIntoSlider(*slider("maxCards"), "1e30");
    EXPECT_EQ(status(), "Cannot set maxCards: A.maxCards takes a int");
    EXPECT_EQ(log.take(), QStringList({"edited false"})) << "no live edit";
    EXPECT_EQ(undoCount(), steps);
    EXPECT_EQ(value("A", "maxCards"), json(0));
}

TEST_F(CardsPanelEditing, TheViewAndTheButtonsReportTheUsersClicks) {
    clickSegment(*find<Segmented>("cardsView"), 1);
    EXPECT_TRUE(panel.showsCards());
    QTest::mouseClick(button("cardsMaps"), Qt::LeftButton);
    EXPECT_FALSE(panel.showsMaps());
    QTest::mouseClick(button("bakeMaps"), Qt::LeftButton);
    EXPECT_EQ(log.take(), QStringList({"view", "view", "bake"}));
    EXPECT_EQ(panel.bakeScale(), 1.0f);
}

TEST_F(CardsPanelEditing, RefreshesAndTheWindowsSettersEmitNothing) {
    // store() leaves no undo step, so the count of 0 at the end speaks for the panel.
    store("A", "segments", 20);
    panel.refresh();
    panel.setShowCards(true);
    EXPECT_TRUE(panel.showsCards());
    panel.setShowCards(false);
    EXPECT_FALSE(panel.showsCards());
    panel.setDocument(nullptr);
    panel.setDocument(document.get());
    EXPECT_EQ(log.take(), QStringList());
    EXPECT_EQ(undoCount(), 0u);
}

TEST_F(CardsPanelBusy, ABakeInProgressOffersOnlyItsCancel) {
    panel.setBusy(true);
    EXPECT_TRUE(panel.isBusy());
    EXPECT_EQ(button("bakeMaps")->text(), "Cancel");
    EXPECT_TRUE(button("bakeMaps")->isEnabled());
    for (const char* name : {"cardsNode", "cardsView", "cardsMaps", "cardsSettings", "bakeSize"})
        EXPECT_FALSE(find<QWidget>(name)->isEnabled()) << name;
    // One button does both jobs: it reports cancel while busy and bake once idle, as the end of
    // the test shows.
    QTest::mouseClick(button("bakeMaps"), Qt::LeftButton);
    EXPECT_EQ(log.take(), QStringList({"cancel"}));
    auto* bar = find<ProgressBar>("bakeProgress");
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->fraction(), 0.0);
    EXPECT_EQ(status(), "Baking maps... 0%");

    panel.setBakeProgress(42, 100);
    EXPECT_EQ(status(), "Baking maps... 42%");
    EXPECT_DOUBLE_EQ(bar->fraction(), 0.42);
    panel.setBakeProgress(2, 3);
    EXPECT_EQ(status(), "Baking maps... 66%") << "rounded down";
    // A total of 0 must read as 0% and not lead to a division by zero.
    panel.setBakeProgress(5, 0);
    EXPECT_EQ(status(), "Baking maps... 0%");

    panel.refresh();
    EXPECT_FALSE(find<QWidget>("cardsSettings")->isEnabled()) << "a refresh keeps the lock";
    EXPECT_TRUE(button("bakeMaps")->isEnabled());

    panel.setBusy(false);
    EXPECT_EQ(button("bakeMaps")->text(), "Bake maps");
    EXPECT_TRUE(bar->isHidden());
    for (const char* name : {"cardsNode", "cardsView", "cardsMaps", "cardsSettings", "bakeSize"})
        EXPECT_TRUE(find<QWidget>(name)->isEnabled()) << name;
    panel.setBakeStatus("Baked");
    // A progress report that arrives after the bake has ended must not replace its final status.
    panel.setBakeProgress(1, 2);
    EXPECT_EQ(status(), "Baked") << "no progress once idle";
    QTest::mouseClick(button("bakeMaps"), Qt::LeftButton);
    EXPECT_EQ(log.take(), QStringList({"bake"}));
}

} // namespace
} // namespace velloran::app::cardstest
