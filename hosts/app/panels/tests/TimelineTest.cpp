/*
 * Runs the timeline on a clock the test sets, so playback can be checked frame by frame without
 * waiting. Each test moves `seconds`, calls tick() and compares the logged signals, where the
 * frame follows from the time passed since playback started or last jumped: floor(elapsed x rate)
 * added to the starting frame. Frames passed over between two ticks count as dropped, but jumps
 * and wraps do not. The setters for frame, range, rate and follow emit nothing, so the log holds
 * what playback and the user caused. The last tests cover the simulation buttons and the cache
 * strips by comparing rendered images, sizes and ranges.
 */
#include "timelineFixtures.h"

#include "app/panels/FrameScrubber.h"
#include "app/panels/Timeline.h"
#include "app/ui/RoundButton.h"
#include "app/ui/tests/qtPrinters.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSpinBox>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <random>
#include <utility>

namespace velloran::app::timelinetest {
namespace {

// A timeline on a clock the test moves by hand, logging its signals as texts.
class TimelineTest : public ::testing::Test {
protected:
    TimelineTest() {
        // The clock reads the member at every call, so a test moves time by changing `seconds`.
        timeline.setClock([this] { return seconds; });
        timeline.resize(1100, 52);
        // Shown, so the buttons have their laid-out sizes before anything is drawn.
        timeline.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&timeline));
        QObject::connect(&timeline, &Timeline::frameChanged,
                         [this](double frame) { log << QString("frame %1").arg(frame); });
        QObject::connect(&timeline, &Timeline::rangeChanged, [this](double first, double last) {
            log << QString("range %1 %2").arg(first).arg(last);
        });
        // A bool is logged as a number, so the texts end in 1 or 0.
        QObject::connect(&timeline, &Timeline::playingChanged,
                         [this](bool on) { log << QString("playing %1").arg(on); });
        QObject::connect(&timeline, &Timeline::followScalpChanged,
                         [this](bool on) { log << QString("follow %1").arg(on); });
        QObject::connect(&timeline, &Timeline::simulateRequested, [this] { log << "simulate"; });
        QObject::connect(&timeline, &Timeline::bakeRequested, [this] { log << "bake"; });
        QObject::connect(&timeline, &Timeline::invalidateRequested,
                         [this] { log << "invalidate"; });
        QObject::connect(&timeline, &Timeline::simulationCancelRequested,
                         [this] { log << "cancel"; });
    }

    template <typename Widget>
    Widget* find(const char* name) const {
        auto* widget = timeline.findChild<Widget*>(name);
        // A wrong name is reported here, but the null still goes back to the caller.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    RoundButton* button(const char* name) const { return find<RoundButton>(name); }
    QString label(const char* name) const { return find<QLabel>(name)->text(); }
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Plays first..last at 24 fps from the current frame, starting at `seconds`.
    void play(double first, double last, bool loop) {
        // Range, rate and loop are set before playing starts, and the log is cleared last so that
        // "playing 1" is not in what a test compares.
        timeline.setRange(first, last);
        timeline.setFramesPerSecond(24);
        button("loop")->setChecked(loop);
        timeline.setPlaying(true);
        log.clear();
    }
    // Returns the signals so far and leaves the log empty, so each check sees just what came after
    // the one before.
    QStringList takeLog() { return std::exchange(log, {}); }

    // Starting at 100 rather than 0 shows that elapsed time counts: read as an absolute time, it
    // would be frame 2401 at 24 fps.
    double seconds = 100.0;
    Timeline timeline;
    QStringList log;
};

TEST_F(TimelineTest, ANewTimelineShowsFrameOneStoppedWithLoopOn) {
    EXPECT_EQ(label("frameLabel"), "1");
    EXPECT_EQ(find<QSpinBox>("firstFrame")->value(), 1);
    EXPECT_EQ(find<QSpinBox>("lastFrame")->value(), 1);
    EXPECT_EQ(label("frameRate"), "24 fps");
    EXPECT_FALSE(timeline.isPlaying());
    EXPECT_EQ(button("play")->toolTip(),
              "Play (the clock skips frames the groom cannot keep up with)");
    EXPECT_TRUE(timeline.loop());
    EXPECT_TRUE(button("follow")->isHidden());
    EXPECT_FALSE(timeline.isCacheVisible());
    EXPECT_EQ(timeline.droppedFrames(), 0u);

    // The pause icon while playing, the play icon again once stopped.
    const QImage playIcon = rendered(*button("play"));
    timeline.setPlaying(true);
    EXPECT_EQ(button("play")->toolTip(), "Pause");
    EXPECT_NE(rendered(*button("play")), playIcon);
    timeline.setPlaying(false);
    EXPECT_EQ(rendered(*button("play")), playIcon);
    EXPECT_EQ(takeLog(), QStringList({"playing 1", "playing 0"}));
}

TEST_F(TimelineTest, TheFrameFollowsTheClockAndWrapsUnderLoop) {
    play(1, 10, true);
    seconds += 0.5; // floor(0.5 x 24) + 1 = 13, around to 3
    timeline.tick();
    EXPECT_EQ(takeLog(), QStringList({"frame 3"}));
    EXPECT_EQ(label("frameLabel"), "3");
    timeline.tick();
    EXPECT_EQ(takeLog(), QStringList()) << "the same frame again emits nothing";

    timeline.setPlaying(false);
    timeline.setFrame(1);
    play(1, 10, true);
    seconds += 8.5 / 24;
    timeline.tick();
    // floor(8.5) + 1 = 9, so frames 2 to 8 were passed over: 7 dropped.
    EXPECT_EQ(timeline.droppedFrames(), 7u);
    seconds += 2.5 / 24; // 12, around to 2
    timeline.tick();
    EXPECT_EQ(takeLog(), QStringList({"frame 9", "frame 2"}));
    EXPECT_EQ(timeline.droppedFrames(), 7u) << "a wrap back drops nothing";
}

TEST_F(TimelineTest, ATickFiveFramesAheadDropsFourAndARestartResetsTheCount) {
    play(1, 100, false);
    // The half frame keeps the time away from a frame's edge, where rounding could tip the floor
    // either way. From frame 1 to floor(5.5) + 1 = 6, frames 2 to 5 are dropped.
    seconds += 5.5 / 24;
    timeline.tick();
    EXPECT_EQ(takeLog(), QStringList({"frame 6"}));
    EXPECT_EQ(timeline.droppedFrames(), 4u);
    seconds += 1.0 / 24;
    timeline.tick();
    EXPECT_EQ(takeLog(), QStringList({"frame 7"}));
    EXPECT_EQ(timeline.droppedFrames(), 4u) << "one frame on drops nothing";
    timeline.setPlaying(false);
    EXPECT_EQ(timeline.droppedFrames(), 4u) << "kept for the report after the stop";
    timeline.setPlaying(true);
    EXPECT_EQ(timeline.droppedFrames(), 0u);
}

TEST_F(TimelineTest, OverARisingClockShownAndDroppedFramesAddUpToTheFramesAdvanced) {
    // 200 steps of at most 0.25 s make 50 s, or 1200 frames, so the playback never comes near the
    // end of this range.
    play(1, 1e6, false);
    // A fixed seed, so a failing run can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> step(0.0, 0.25);
    int shown = 0;
    // Counts the ticks that moved the frame; a tick that stays on the same frame emits nothing.
    QObject::connect(&timeline, &Timeline::frameChanged, [&] { ++shown; });
    for (int i = 0; i < 200; ++i) {
        seconds += step(random);
        timeline.tick();
    }
    EXPECT_GT(timeline.droppedFrames(), 0u);
    // The playback starts on frame 1, so frame() - 1 is the distance covered. A move from 1 to 6
    // adds 1 shown and 4 dropped, which makes 5.
    EXPECT_EQ(double(shown + timeline.droppedFrames()), timeline.frame() - 1);
}

TEST_F(TimelineTest, WithoutLoopThePlaybackEndsOnTheLastFrameThenStops) {
    play(1, 10, false);
    seconds += 1.0;
    timeline.tick();
    // One second would lead to frame 25, which is held at 10. The last frame is announced before
    // the stop, so a listener has it when playback ends.
    EXPECT_EQ(takeLog(), QStringList({"frame 10", "playing 0"}));
    EXPECT_FALSE(timeline.isPlaying());
    EXPECT_EQ(button("play")->toolTip(),
              "Play (the clock skips frames the groom cannot keep up with)");
}

TEST_F(TimelineTest, PlayAtTheLastFrameStartsFromTheFirstWithoutLoopAndWrapsWithIt) {
    timeline.setRange(1, 10);
    timeline.setFrame(10);
    // Without loop there is nothing left to play after frame 10, so playing starts over, and the
    // first tick announces frame 1.
    play(1, 10, false);
    timeline.tick();
    EXPECT_EQ(takeLog(), QStringList({"frame 1"}));

    timeline.setPlaying(false);
    timeline.setFrame(10);
    play(1, 10, true);
    timeline.tick();
    EXPECT_EQ(takeLog(), QStringList()) << "with Loop from the last frame";
    // 1.5 frames on from 10 is 11, one past the end, which wraps to 1.
    seconds += 1.5 / 24;
    timeline.tick();
    EXPECT_EQ(takeLog(), QStringList({"frame 1"}));
}

TEST_F(TimelineTest, ASkipWhilePlayingGoesOnFromThereWithoutDroppingFrames) {
    play(1, 100, true);
    seconds += 0.5;
    timeline.tick();
    // Half a second leads from frame 1 to 13 and passes over 2 to 12.
    EXPECT_EQ(timeline.droppedFrames(), 11u);
    // The skip starts the count anew from frame 1 at the present time. Were the old start kept,
    // the next tick would jump back to 13.
    click("skipBack");
    timeline.tick();
    // Counted from the skip: floor(1.5) + 1 = 2.
    seconds += 1.5 / 24;
    timeline.tick();
    EXPECT_EQ(takeLog(), QStringList({"frame 13", "frame 1", "frame 2"}));
    EXPECT_TRUE(timeline.isPlaying());
    EXPECT_EQ(timeline.droppedFrames(), 11u) << "nothing dropped by the skip";

    timeline.setPlaying(false);
    click("skipForward");
    EXPECT_EQ(takeLog(), QStringList({"playing 0", "frame 100"}));
    EXPECT_FALSE(timeline.isPlaying()) << "stopped, a skip only moves the frame";
}

TEST_F(TimelineTest, ARangeTypedIntoTheBoxesIsStoredRaisedAndAnnounced) {
    timeline.setRange(1, 10);
    timeline.setFrame(4);
    QSpinBox* first = find<QSpinBox>("firstFrame");
    first->selectAll();
    QTest::keyClicks(first, "50");
    QTest::keyClick(first, Qt::Key_Enter);
    // The last frame 10 lies below the new first, so it is raised to 50, and frame 4 is moved into
    // the range. The range is announced before the frame.
    EXPECT_EQ(takeLog(), QStringList({"range 50 50", "frame 50"}));
    EXPECT_EQ(find<QSpinBox>("lastFrame")->value(), 50);

    QTest::keyClick(first, Qt::Key_Enter);
    QTest::keyClick(find<QSpinBox>("lastFrame"), Qt::Key_Enter);
    EXPECT_EQ(takeLog(), QStringList()) << "Enter without a change";

    // A fractional range shows rounded; leaving its box unchanged is no edit either.
    timeline.setRange(1.5, 9.5);
    QTest::keyClick(first, Qt::Key_Enter);
    EXPECT_EQ(takeLog(), QStringList());
}

TEST_F(TimelineTest, AScrubWhilePlayingStopsFirst) {
    play(1, 100, true);
    auto* scrubber = find<FrameScrubber>("scrubber");
    // With more than 400 px for 100 frames, a press 2 px inside the right edge still falls on the
    // last one.
    ASSERT_GT(scrubber->width(), 400);
    sendMouse(*scrubber, QEvent::MouseButtonPress, scrubber->width() - 2, Qt::LeftButton,
              Qt::LeftButton);
    // The stop comes first, so the clock cannot move the frame away from where the user put it.
    EXPECT_EQ(takeLog(), QStringList({"playing 0", "frame 100"}));
    EXPECT_EQ(label("frameLabel"), "100");
}

TEST_F(TimelineTest, ANewRangeWhilePlayingGoesOnFromTheClampedFrame) {
    play(1, 100, true);
    seconds += 1.0;
    timeline.tick();
    timeline.setRange(1, 10);
    // After one second the frame is 25. The new range pulls it to 10 without a signal, so the log
    // holds just the tick's frame.
    EXPECT_EQ(takeLog(), QStringList({"frame 25"}));
    EXPECT_TRUE(timeline.isPlaying());
    EXPECT_EQ(timeline.frame(), 10);
    // The clock counts on from the clamped frame: 10 + 1 = 11 wraps to 1 in the range 1 to 10.
    seconds += 1.5 / 24;
    timeline.tick();
    EXPECT_EQ(takeLog(), QStringList({"frame 1"})) << "around the new range";
}

TEST_F(TimelineTest, TheRateAndTheFrameShowAsTheyAreRounded) {
    // Zero and negative rates fall back to 24. Others show at most two decimals, without trailing
    // zeros.
    const std::pair<double, const char*> rates[] = {
        {0, "24 fps"}, {-5, "24 fps"}, {23.976, "23.98 fps"}, {29.97, "29.97 fps"}, {30, "30 fps"}};
    for (const auto& [fps, text] : rates) {
        timeline.setFramesPerSecond(fps);
        EXPECT_EQ(label("frameRate"), text) << fps;
    }
    timeline.setRange(-10, 20);
    // Halves round away from zero, so 12.5 gives 13 and -2.5 gives -3. -0.4 must read "0" without
    // a sign, and 99 is clamped to the last frame, 20.
    const std::pair<double, const char*> frames[] = {
        {12.5, "13"}, {12.49, "12"}, {-0.4, "0"}, {-2.5, "-3"}, {99, "20"}};
    for (const auto& [frame, text] : frames) {
        timeline.setFrame(frame);
        EXPECT_EQ(label("frameLabel"), text) << frame;
    }
    timeline.setFrame(12.5);
    // Only the label is rounded; the frame itself keeps its fraction.
    EXPECT_EQ(timeline.frame(), 12.5);
    EXPECT_EQ(takeLog(), QStringList());
}

TEST_F(TimelineTest, FollowSetByTheWindowEmitsNothingAndAUserClickDoes) {
    // The first argument is the follow state, the second whether the button is shown at all.
    timeline.setFollowScalp(true, true);
    EXPECT_FALSE(button("follow")->isHidden());
    EXPECT_TRUE(timeline.followScalp());
    EXPECT_EQ(takeLog(), QStringList());
    click("follow");
    EXPECT_EQ(takeLog(), QStringList({"follow 0"}));
    // Turns following on again after the click turned it off, still without a signal, as that is
    // kept for the user's clicks.
    timeline.setFollowScalp(true, false);
    EXPECT_TRUE(button("follow")->isHidden());
    EXPECT_EQ(takeLog(), QStringList());
}

namespace {

// The nested layouts' requests, each of which posts the next, as the event loop runs them.
void settleLayouts() {
    // One pass delivers the requests posted so far, and the layouts it runs may post more, so it
    // is repeated.
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

TEST_F(TimelineTest, WhileSimulatingTheSimulateButtonOnlyCancels) {
    timeline.setCacheVisible(true);
    click("simulate");
    click("bake");
    click("clear");
    EXPECT_EQ(takeLog(), QStringList({"simulate", "bake", "invalidate"}));
    // The look without progress, to which the button has to return after the simulation.
    const QImage idle = rendered(*button("simulate"));
    timeline.setSimulationProgress(3, 120);
    EXPECT_EQ(rendered(*button("simulate")), idle) << "no progress while not simulating";

    timeline.setSimulating(true);
    // The new text changes the button's size, and the images can be compared only once the layout
    // has settled.
    settleLayouts();
    EXPECT_EQ(button("simulate")->text(), "Cancel");
    EXPECT_EQ(button("simulate")->toolTip(),
              "Stop the simulation (Esc): the frames made so far stay in the cache");
    EXPECT_FALSE(button("bake")->isEnabled());
    EXPECT_FALSE(button("clear")->isEnabled());
    const QImage cancel = rendered(*button("simulate"));
    timeline.setSimulationProgress(12, 120);
    const QImage progress = rendered(*button("simulate"));
    EXPECT_NE(progress, cancel) << "12/120 beside Cancel";
    click("simulate");
    // bake and clear are disabled now and ignore the mouse, so these clicks must leave nothing in
    // the log.
    click("bake");
    click("clear");
    EXPECT_EQ(takeLog(), QStringList({"cancel"}));

    timeline.setSimulating(false);
    settleLayouts();
    EXPECT_EQ(button("simulate")->text(), "Simulate");
    EXPECT_TRUE(button("bake")->isEnabled());
    EXPECT_EQ(rendered(*button("simulate")), idle) << "the progress cleared";
    // A second simulation must start with a bare Cancel again and not with the 12/120 of the
    // first.
    timeline.setSimulating(true);
    settleLayouts();
    EXPECT_EQ(rendered(*button("simulate")), cancel);
}

TEST_F(TimelineTest, TheGrowingCountBesideCancelMovesNoButton) {
    timeline.setCacheVisible(true);
    timeline.setSimulating(true);
    const auto placesAt = [&](int done) {
        timeline.setSimulationProgress(done, 2000);
        settleLayouts();
        // bake's x shows whether a change in the width of simulate pushes its neighbour along.
        return std::make_pair(button("simulate")->width(), button("bake")->x());
    };
    const auto first = placesAt(1);
    // Counts of one to four digits, the last equal to the total, so the width has to be reserved
    // for the longest text from the start.
    for (const int done : {9, 52, 521, 1003, 1999, 2000}) {
        SCOPED_TRACE(done);
        EXPECT_EQ(placesAt(done), first);
    }
    timeline.setSimulating(false);
    settleLayouts();
    EXPECT_LT(button("simulate")->width(), first.first) << "Simulate takes its own width again";
}

TEST_F(TimelineTest, HidingTheSimulationGroupClearsTheStrips) {
    timeline.setCacheVisible(true);
    // Simulated frames come first, baked frames second.
    timeline.setCachedRanges({{1, 5}}, {{1, 3}});
    auto* scrubber = find<FrameScrubber>("scrubber");
    EXPECT_EQ(scrubber->simulatedRanges(), (FrameScrubber::Ranges{{1, 5}}));
    timeline.setCacheVisible(false);
    EXPECT_FALSE(timeline.isCacheVisible());
    // The ranges themselves are emptied, so showing the group again would not bring old strips
    // back.
    EXPECT_TRUE(scrubber->simulatedRanges().empty());
    EXPECT_TRUE(scrubber->bakedRanges().empty());
}

} // namespace
} // namespace velloran::app::timelinetest
