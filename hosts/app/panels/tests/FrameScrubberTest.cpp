/*
 * Checks the frame scrubber from both ends: mouse events in and reported frames out, then ranges
 * in and painted pixels out. ScrubberGeometry maps between frames and x, and nearly all expected
 * numbers follow from one layout: a 400 px widget whose track runs from x 2 to 398, so 1..100
 * takes 396 / 99 = 4 px a frame. The frame is kept inside the range, and a pick is reported only
 * when it changes the frame. The drawing tests read single rows of a rendered image, chosen to hit
 * just the ticks, the track or the cache strips.
 */
#include "timelineFixtures.h"

#include "app/panels/FrameScrubber.h"
#include "app/panels/scrubberGeometry.h"
#include "app/ui/tests/qtPrinters.h"
#include "app/ui/themeColors.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

namespace velloran::app::timelinetest {
namespace {

// A scrubber 400 x 24 over 1..100 at frame 37, recording what it reports.
class FrameScrubberTest : public ::testing::Test {
protected:
    FrameScrubberTest() {
        scrubber.resize(400, 24);
        // The range goes first because setFrame() clamps into it; set earlier, 37 could be cut to
        // whatever range was there before.
        scrubber.setRange(1, 100);
        scrubber.setFrame(37);
        QObject::connect(&scrubber, &FrameScrubber::scrubbed,
                         [this](double frame) { picked.push_back(frame); });
    }

    FrameScrubber scrubber;
    // Frames reported through the scrubbed signal, in order. Calls to setRange() and setFrame()
    // add nothing, so what is here was picked through the widget.
    std::vector<double> picked;
};

TEST_F(FrameScrubberTest, APressPicksTheWholeFrameUnderThePointer) {
    // Frame = 1 + (x - 2) / 4, rounded: x 200 gives 50.5 and so 51. Positions left or right of the
    // track, such as -30 and 600, give the first and the last frame.
    const std::pair<double, double> cases[] = {{2, 1}, {398, 100}, {200, 51}, {-30, 1},
                                               {1, 1}, {399, 100}, {600, 100}};
    for (const auto& [x, frame] : cases) {
        // Back to a frame that no case expects, because a press on the current frame reports
        // nothing.
        scrubber.setFrame(37);
        picked.clear();
        sendMouse(scrubber, QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton);
        // Ends the drag that the press began, so the next case starts afresh.
        sendMouse(scrubber, QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(picked, std::vector<double>{frame}) << "x " << x;
        EXPECT_EQ(scrubber.frame(), frame) << "x " << x;
    }
}

TEST_F(FrameScrubberTest, APressOnTheCurrentFrameOrWithTheRightButtonPicksNothing) {
    // 51 is the frame under x 200, so the press below changes nothing and must stay silent.
    scrubber.setFrame(51);
    sendMouse(scrubber, QEvent::MouseButtonPress, 200, Qt::LeftButton, Qt::LeftButton);
    sendMouse(scrubber, QEvent::MouseButtonRelease, 200, Qt::LeftButton, Qt::NoButton);
    sendMouse(scrubber, QEvent::MouseButtonPress, 300, Qt::RightButton, Qt::RightButton);
    // A move with only the right button held is no drag, although it crosses several frames.
    sendMouse(scrubber, QEvent::MouseMove, 320, Qt::NoButton, Qt::RightButton);
    sendMouse(scrubber, QEvent::MouseButtonRelease, 320, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(picked, std::vector<double>());
    EXPECT_EQ(scrubber.frame(), 51);
}

TEST_F(FrameScrubberTest, ADragReportsEachWholeFrameItCrossesOnceUntilAnyRelease) {
    scrubber.setFrame(1);
    sendMouse(scrubber, QEvent::MouseButtonPress, 2, Qt::LeftButton, Qt::LeftButton);
    // 4 px a frame: 40 moves of a pixel cross ten frames.
    for (int x = 3; x <= 42; ++x)
        sendMouse(scrubber, QEvent::MouseMove, x, Qt::NoButton, Qt::LeftButton);
    // A frame is taken over half way to it: 2 at x 4, 3 at x 8, and so on up to 11 at x 40. The
    // press at x 2 isn't in the list because the scrubber already stood at 1.
    EXPECT_EQ(picked, (std::vector<double>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // It is the right button that comes up while the left is still held, and that ends the drag
    // too.
    sendMouse(scrubber, QEvent::MouseButtonRelease, 42, Qt::RightButton, Qt::LeftButton);
    sendMouse(scrubber, QEvent::MouseMove, 300, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(picked.size(), 10u) << "a move after the release picks nothing";
}

TEST_F(FrameScrubberTest, AOneFrameRangePicksItsOnlyFrameOnEitherHalf) {
    // First and last are equal, so there is no span to divide by. The frame is clamped from 37 to
    // 5 here, which is why the picks below change nothing and report nothing.
    scrubber.setRange(5, 5);
    for (double x : {10.0, 390.0}) {
        scrubber.setFrameAt(x);
        EXPECT_EQ(scrubber.frame(), 5) << "x " << x;
    }
    EXPECT_EQ(picked, std::vector<double>());
    EXPECT_EQ(ScrubberGeometry(QSizeF(400, 24), 5, 5).frameAt(390), 5);
}

TEST_F(FrameScrubberTest, ARangeBackwardsIsOneFrameAndTheFrameIsClampedIntoIt) {
    // The last frame is raised to the first, giving 10 to 10, and the frame 37 is clamped into
    // that.
    scrubber.setRange(10, 3);
    EXPECT_EQ(scrubber.first(), 10);
    EXPECT_EQ(scrubber.last(), 10);
    EXPECT_EQ(scrubber.frame(), 10);
    scrubber.setRange(1, 100);
    scrubber.setFrame(250);
    EXPECT_EQ(scrubber.frame(), 100);
    // NaN compares false with both limits, so a plain std::clamp would hand it back; the scrubber
    // goes to the first frame instead.
    scrubber.setFrame(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(scrubber.frame(), 1);
    EXPECT_EQ(picked, std::vector<double>());
}

TEST_F(FrameScrubberTest, EqualCacheListsAskForNoRepaint) {
    scrubber.show();
    // Qt paints no hidden widget, so without an exposed window the counter would stay at 0
    // whatever the scrubber asked for.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scrubber));
    // Lets the paints caused by showing the window pass before counting starts.
    QCoreApplication::processEvents();
    PaintCounter paints(scrubber);
    const FrameScrubber::Ranges simulated{{1, 20}, {30, 40}};
    const FrameScrubber::Ranges baked{{1, 10}};
    scrubber.setCachedRanges(simulated, baked);
    // A repaint asked for with update() is carried out by the event loop, so events are processed
    // before each look at the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 1);
    scrubber.setCachedRanges(simulated, baked);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 1);
    // One end in the second list differs, 11 instead of 10, and that is enough for a repaint.
    scrubber.setCachedRanges(simulated, {{1, 11}});
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 2);
    EXPECT_EQ(scrubber.bakedRanges(), (FrameScrubber::Ranges{{1, 11}}));
}

// The runs of columns of row y, from x on, whose pixels pass the test.
template <typename Test>
std::vector<std::pair<int, int>> runsOfRow(const QImage& image, int y, int x, Test test) {
    // Each run is half-open, from its first column to the one after its last: columns 38, 39 and
    // 40 give {38, 41}.
    std::vector<std::pair<int, int>> runs;
    for (; x < image.width(); ++x) {
        if (!test(image.pixelColor(x, y)))
            continue;
        // The last run ends right at this column, so the column extends it; after a gap a new run
        // begins.
        if (!runs.empty() && runs.back().second == x)
            runs.back().second = x + 1;
        else
            runs.push_back({x, x + 1});
    }
    return runs;
}

bool painted(const QColor& pixel) { return pixel.alpha() > 0; }

// Mostly covered by the colour: antialiased edges blend into what lies under them.
bool sameHue(const QColor& pixel, const QColor& colour) {
    // Colours may differ by 8 in each channel, but alpha only has to reach half, so edge pixels
    // that are partly covered still count.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
    return pixel.alpha() >= 128 && near(pixel.red(), colour.red()) &&
           near(pixel.green(), colour.green()) && near(pixel.blue(), colour.blue());
}

TEST_F(FrameScrubberTest, TicksDivideTheTrackIntoFramesUpTo24AndTenthsAbove) {
    // Ticks stand 3 px over the track (top at 8); the handle at the first frame ends by x 10.
    const std::pair<double, std::size_t> spans[] = {{24, 23}, {25, 9}, {1, 0}, {0, 0}, {2, 1}};
    // Up to a span of 24 each inner frame gets a tick, so 24 has 23; above that there are nine at
    // the tenths. The two ends get none, which leaves 0 for spans of 1 and 0.
    for (const auto& [span, ticks] : spans) {
        scrubber.setRange(1, 1 + span);
        // Keeps the handle at the left end, out of the columns from 12 on that are counted below.
        scrubber.setFrame(1);
        EXPECT_EQ(runsOfRow(rendered(scrubber), 6, 12, painted).size(), ticks) << "span " << span;
    }
}

TEST_F(FrameScrubberTest, CacheStripsLieUnderTheTrackEmeraldOverBlue) {
    // Strips are rows 19 to 21: 3 under the track's bottom at 16.
    const QColor emerald = theme::emerald();
    const QColor blue = theme::blue();
    const auto emeraldRuns = [&](const FrameScrubber::Ranges& simulated) {
        // The second list is empty, so no blue can mix with the emerald runs.
        scrubber.setCachedRanges(simulated, {});
        return runsOfRow(rendered(scrubber), 20, 0,
                         [&](const QColor& pixel) { return sameHue(pixel, emerald); });
    };
    using Runs = std::vector<std::pair<int, int>>;
    // Frame 10 is at x 2 + 9 x 4 = 38. From 10 to 10 is no width at all, so the strip is widened
    // to 3 px to be seen.
    EXPECT_EQ(emeraldRuns({{10, 10}}), (Runs{{38, 41}})) << "a 3 px dash at frame 10 (x 38)";
    // The part before frame 1 is cut off, and frame 5 is at x 2 + 4 x 4 = 18.
    EXPECT_EQ(emeraldRuns({{-20, 5}}), (Runs{{2, 18}})) << "from the track's left end to x 18";
    EXPECT_EQ(emeraldRuns({{120, 150}}), Runs()) << "past the range";

    // The lists overlap up to frame 50 at x 198: x 100 lies in both and shows emerald, x 300 only
    // in the second and shows blue.
    scrubber.setCachedRanges({{1, 50}}, {{1, 100}});
    const QImage image = rendered(scrubber);
    EXPECT_TRUE(sameHue(image.pixelColor(100, 20), emerald))
        << qPrintable(image.pixelColor(100, 20).name(QColor::HexArgb));
    EXPECT_TRUE(sameHue(image.pixelColor(300, 20), blue))
        << qPrintable(image.pixelColor(300, 20).name(QColor::HexArgb));
    EXPECT_EQ(image.pixelColor(300, 23).alpha(), 0) << "3 px high";
}

TEST_F(FrameScrubberTest, TheFillReachesTheFrameAndTheHandleIsCentredOnIt) {
    const ScrubberGeometry geometry(QSizeF(400, 24), 1, 100);
    EXPECT_EQ(geometry.track(), QRectF(2, 8, 396, 8));
    EXPECT_EQ(geometry.fill(1), QRectF(2, 8, 8, 8)) << "an 8 px pill at the first frame";
    // 50 frames after the first at 4 px each; a frame past the end, as in the next line, fills the
    // whole 396 px.
    EXPECT_EQ(geometry.fill(51).width(), 200);
    EXPECT_EQ(geometry.fill(500).width(), 396);
    EXPECT_EQ(geometry.handleCentre(1), QPointF(2, 12));

    const QColor yellow = theme::yellow();
    const QColor handle = theme::text();
    scrubber.setFrame(1);
    QImage image = rendered(scrubber);
    // The handle is taller than the track: rows 7 and 17 lie outside the track's 8 to 16 and still
    // have the handle's colour.
    for (const QPoint inside : {QPoint(2, 12), QPoint(2, 7), QPoint(2, 17), QPoint(6, 12)})
        EXPECT_TRUE(sameHue(image.pixelColor(inside), handle)) << inside.x() << "," << inside.y();
    EXPECT_FALSE(sameHue(image.pixelColor(12, 12), handle));
    EXPECT_FALSE(sameHue(image.pixelColor(11, 12), yellow)) << "the fill ends at x 10";

    // Puts the handle's centre at x 202, so x 150 lies in the fill, x 200 on the handle and x 250
    // on the bare track.
    scrubber.setFrame(51);
    image = rendered(scrubber);
    EXPECT_TRUE(sameHue(image.pixelColor(150, 12), yellow));
    EXPECT_TRUE(sameHue(image.pixelColor(200, 12), handle));
    EXPECT_FALSE(sameHue(image.pixelColor(250, 12), yellow));
    EXPECT_EQ(image.pixelColor(250, 12), theme::trackColor());
}

} // namespace
} // namespace velloran::app::timelinetest
