// The timeline's, Cards panel's and Export panel's signals and the window's answers.
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/ExportPanel.h"
#include "app/panels/Timeline.h"
#include "app/ui/RoundButton.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <QAction>

#include <gtest/gtest.h>

#include <functional>

namespace velloran::app {
namespace {

// A timeline whose clock the test moves, one frame of 24 a step (a step of n skips n - 1).
struct SteppedTimeline {
    Timeline* timeline;
    // A running total, not the size of the last step: the clock time is worked out from it afresh
    // on each step, so rounding does not build up over a long playback.
    int frames = 0;
    double seconds = 0.0;

    explicit SteppedTimeline(MainWindow& window) : timeline(window.views().overlay->timeline()) {
        timeline->setRange(1, 400);
        timeline->setFramesPerSecond(24);
        timeline->setFrame(1);
        // The clock captures this object by address and reads seconds at each call, so the object
        // has to stay where it is while the timeline ticks.
        timeline->setClock([this] { return seconds; });
    }
    void step(int count) {
        // From the start, step(2) puts the clock at 2.5 / 24 s, about 0.104 s: two frames have
        // passed but only one tick follows, so one frame goes unshown.
        frames += count;
        // Half a frame in, so no step lands on a frame's edge.
        seconds = (frames + 0.5) / 24.0;
        timeline->tick();
    }
};

TEST(MainWindowTimeline, APlaybackReportsItsShownAndDroppedFrames) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    SteppedTimeline clock(window);
    // Ten frames, 2 to 11, signalled without playback. They give the counter a value other than
    // zero, without which the zero expected after play starts would prove nothing.
    for (double frame = 2; frame <= 11; ++frame)
        emit clock.timeline->frameChanged(frame);
    ASSERT_EQ(window.refreshReadings().framesShown, 10u);
    clock.timeline->setPlaying(true);
    EXPECT_EQ(window.refreshReadings().framesShown, 0u)
        << "scrubbing before playback is not counted";
    // Steps 0, 15 and 30 advance two frames and the other 42 advance one: 48 frames pass in 45
    // ticks, so 45 are shown and 3 dropped. Starting at frame 1, that stays well inside the range
    // of 400.
    for (int i = 0; i < 45; ++i)
        clock.step(i % 15 == 0 ? 2 : 1);
    ASSERT_EQ(clock.timeline->droppedFrames(), 3u);
    clock.timeline->setPlaying(false);
    EXPECT_EQ(window.lastMessage(), "Played 45 frames, 3 dropped");
    // Stopping clears the counter as well, so the next playback does not start from these 45.
    EXPECT_EQ(window.refreshReadings().framesShown, 0u);
}

// The groom closed while it plays: the playback stops with no groom to report on.
TEST(MainWindowTimeline, StoppingWithoutAGroomReportsNothing) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    SteppedTimeline clock(window);
    clock.timeline->setPlaying(true);
    for (int i = 0; i < 7; ++i)
        clock.step(1);
    // Shows that the playback really had frames to report, so the silence checked below comes from
    // the missing groom and not from an empty count.
    ASSERT_EQ(window.refreshReadings().framesShown, 7u);
    testing::internal::CaptureStderr();
    // Closing the groom is what stops the playback here; the test never calls setPlaying(false).
    // The capture spans just this call, so output from the setup cannot affect the search for the
    // report.
    window.setDocument(nullptr);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(clock.timeline->isPlaying());
    EXPECT_EQ(printed.find("Played"), std::string::npos) << printed;
    EXPECT_EQ(window.refreshReadings().framesShown, 0u);
}

TEST(MainWindowTimeline, FollowScalpOnAndOffLeavesTheGroomModified) {
    MainWindow window;
    Timeline* timeline = window.views().overlay->timeline();
    emit timeline->followScalpChanged(true);
    EXPECT_TRUE(window.lastMessage().isEmpty()) << "nothing without a groom";

    window.setDocument(windowtest::fixtureGroom());
    // Start from an unmodified groom, so the flag checked below can only have been raised by the
    // two toggles.
    window.document()->modified = false;
    window.refreshUndoRedo();
    emit timeline->followScalpChanged(true);
    // The setting is back where it began, yet the groom still counts as modified: the flag records
    // that an edit was made, not that a value differs.
    emit timeline->followScalpChanged(false);
    EXPECT_TRUE(window.document()->modified);
    EXPECT_TRUE(window.windowTitle().contains('*')) << window.windowTitle().toStdString();
}

TEST(MainWindowTimeline, ALiveCardsDragRefreshesEachStepAndTheReleaseOnce) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    CardsPanel* cards = window.views().overlay->cardsPanel();
    for (int i = 0; i < 3; ++i) {
        const uint64_t evaluations = window.refreshReadings().evaluationsShown;
        // A marker text: any refresh of the undo action would overwrite it. It survives each live
        // step and is gone after the release, which tells the two kinds of edit apart.
        window.menuActions().undoAction->setText("untouched");
        emit cards->edited(true);
        // The count is read again on every pass, so each of the three steps has to cause an
        // evaluation of its own.
        EXPECT_GT(window.refreshReadings().evaluationsShown, evaluations) << i;
        EXPECT_EQ(window.menuActions().undoAction->text(), "untouched") << i;
    }
    emit cards->edited(false);
    EXPECT_NE(window.menuActions().undoAction->text(), "untouched");
}

TEST(MainWindowTimeline, AnAddedCardsNodeShowsTheCardsAndARefusalSaysWhy) {
    MainWindow window;
    CardsPanel* cards = window.views().overlay->cardsPanel();
    emit cards->addNodeRequested();
    EXPECT_TRUE(window.lastMessage().isEmpty()) << "nothing without a groom";

    window.setDocument(windowtest::fixtureGroom());
    const std::size_t nodes = window.document()->nodes().size();
    emit cards->addNodeRequested();
    EXPECT_EQ(window.document()->nodes().size(), nodes + 1);
    EXPECT_EQ(window.document()->cardsNodes().size(), 1u);
    EXPECT_TRUE(cards->showsCards());
}

// Each sender's signal, emitted by the window's own widget, and what its command leaves.
TEST(MainWindowTimeline, EveryTimelineCardsAndExportSignalReachesItsCommand) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    int savesAsked = 0;
    window.fileAsk().pathToSave = [&](const QString&, const QString&, const QString&) {
        // Counts the question and answers with no path, as a cancelled dialog would, so the browse
        // and save rows below choose no file.
        ++savesAsked;
        return QString();
    };
    Timeline* timeline = window.views().overlay->timeline();
    CardsPanel* cards = window.views().overlay->cardsPanel();
    ExportPanel* exportPanel = window.views().overlay->exportPanel();
    auto* exportButton = exportPanel->findChild<RoundButton*>("export");
    ASSERT_NE(exportButton, nullptr);
    // While busy the long commands answer with their own action.
    auto refusedWhileBusy = [&](const std::function<void()>& emitIt) {
        // The busy state makes the command refuse instead of running for real. The refusal names
        // the action, which shows that the signal reached the right command and not merely some
        // long one.
        window.beginBusy("probe", nullptr);
        emitIt();
        window.endBusy();
        return window.lastMessage();
    };
    auto waitText = [](const char* action) {
        // For "simulating" this gives "Wait for the probe to finish (or Cancel it) before
        // simulating"; "probe" is the name passed to beginBusy above.
        return QStringLiteral("Wait for the probe to finish (or Cancel it) before %1")
            .arg(QLatin1String(action));
    };
    // The rows share one window and run in order. The frame row comes first because it expects
    // exactly one shown frame, and the last three expect a running total of 1, 2 and 3 save
    // questions, so a row that asks for a path shifts the counts after it.
    const struct {
        const char* name;
        std::function<bool()> emitAndCheck;
    } rows[] = {
        {"frame",
         [&] {
             emit timeline->frameChanged(5);
             return window.document()->currentFrame() == 5.0 &&
                    window.refreshReadings().framesShown == 1;
         }},
        {"range",
         [&] {
             // Disabled by hand, so finding it enabled afterwards proves that the range change
             // refreshed the panel.
             exportButton->setEnabled(false);
             emit timeline->rangeChanged(1, 10);
             return exportButton->isEnabled();
         }},
        {"simulate",
         [&] {
             return refusedWhileBusy([&] { emit timeline->simulateRequested(); }) ==
                    waitText("simulating");
         }},
        {"bake simulation",
         [&] {
             return refusedWhileBusy([&] { emit timeline->bakeRequested(); }) ==
                    waitText("baking the simulation");
         }},
        {"invalidate",
         [&] {
             return !windowtest::reportedLines([&] {
                         emit timeline->invalidateRequested();
                     }).isEmpty();
         }},
        {"cards view",
         [&] {
             const uint64_t evaluations = window.refreshReadings().evaluationsShown;
             emit cards->viewChanged();
             return window.refreshReadings().evaluationsShown > evaluations;
         }},
        {"bake cards",
         [&] {
             return refusedWhileBusy([&] { emit cards->bakeRequested(); }) ==
                    waitText("baking the cards");
         }},
        {"export",
         [&] {
             // With no output path the command stops at its message, which is enough to show that
             // it was reached without exporting anything.
             exportPanel->setOutputPath(QString());
             emit exportPanel->exportRequested();
             return window.lastMessage().startsWith("Name the output file first");
         }},
        {"browse",
         [&] {
             emit exportPanel->browseRequested();
             return savesAsked == 1;
         }},
        {"save untitled",
         [&] {
             // This groom has no file yet, so a plain save has to ask for a path just as save as
             // does.
             emit exportPanel->saveRequested();
             return savesAsked == 2;
         }},
        {"save as",
         [&] {
             emit exportPanel->saveAsRequested();
             return savesAsked == 3;
         }},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(row.emitAndCheck()) << row.name << ": " << window.lastMessage().toStdString();
}

} // namespace
} // namespace velloran::app
