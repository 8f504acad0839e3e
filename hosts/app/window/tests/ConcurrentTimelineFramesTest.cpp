// Timeline frames on their way while the window takes events and asks for the readouts as every
// drawn frame does: on the commit runner (a simulation's stored frames and its one step on too),
// or lent with the session when a simulation runs further; scrubbed, cancelled and played. Runs
// under ThreadSanitizer too, on the offscreen platform.
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/Timeline.h"
#include "app/window/MainWindow.h"
#include "session/DetachedEvaluation.h"
#include "strands/frameRate.h"
#include "windowFixtures.h"

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace velloran::app {
namespace {

// Nothing on its way: no job on the runner, no frame lent.
bool settled(const MainWindow& window) {
    return window.lender().sessionFree() && !window.lender().commitRunner().currentJob() &&
           !window.runnerFlags().waitingFrame;
}

bool settleWithReadouts(MainWindow& window) {
    return QTest::qWaitFor(
        [&] {
            window.parts().readout.schedule();
            window.parts().readout.refresh();
            return settled(window);
        },
        60000);
}

double shownFrame(const MainWindow& window) {
    return std::round(secondsToFrames(window.refreshReadings().lastRequest->time,
                                      window.document()->frameRate()));
}

TEST(ConcurrentTimelineFrames, TheNewestOfTheFramesAskedLandsWhateverRanMeanwhile) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<GroomDocument>()> groom;
    } grooms[] = {
        {"detached", [] { return windowtest::animatedGroom(); }},
        {"simulating", [] { return windowtest::animatedSimulationGroom(); }},
    };
    for (const auto& g : grooms) {
        SCOPED_TRACE(g.name);
        MainWindow window;
        window.setAsyncCommits(true);
        window.setBackgroundWork(true);
        window.setDocument(g.groom());
        Timeline* timeline = window.views().overlay->timeline();

        // Scrubbed, each frame replacing the one on its way.
        for (double frame = 2; frame <= 40; frame += 3) {
            timeline->setFrame(frame);
            emit timeline->frameChanged(frame);
            window.parts().readout.refresh();
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(settleWithReadouts(window));
        EXPECT_EQ(shownFrame(window), 38.0);
        EXPECT_EQ(window.document()->currentFrame(), 38.0);

        // Cancelled on its way (a frame that lands first stays).
        timeline->setFrame(90);
        emit timeline->frameChanged(90);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &escape);
        ASSERT_TRUE(settleWithReadouts(window));
        EXPECT_EQ(window.document()->currentFrame(), shownFrame(window));

        // Played, the newest frame coming after the one on its way.
        double seconds = 0.0;
        timeline->setClock([&] { return seconds; });
        timeline->setFrame(1);
        timeline->setPlaying(true);
        for (int frame = 2; frame <= 30; ++frame) {
            seconds = (frame - 1 + 0.5) / 24.0;
            timeline->tick();
            window.parts().readout.refresh();
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(settleWithReadouts(window));
        EXPECT_EQ(shownFrame(window), 30.0);

        // Played on past the simulated frames: each one step on steps on the runner, a frame
        // further on simulates lent.
        timeline->setPlaying(false);
        timeline->setFrame(38);
        emit timeline->frameChanged(38);
        ASSERT_TRUE(settleWithReadouts(window));
        seconds = 0.0;
        timeline->setPlaying(true);
        for (int frame = 39; frame <= 46; ++frame) {
            seconds = (frame - 38 + 0.5) / 24.0;
            timeline->tick();
            window.parts().readout.refresh();
            QCoreApplication::processEvents();
            if (frame % 2 == 0)
                ASSERT_TRUE(settleWithReadouts(window));
        }
        ASSERT_TRUE(settleWithReadouts(window));
        EXPECT_EQ(shownFrame(window), 46.0);
        EXPECT_EQ(window.document()->session().lastError(), nullptr);
        timeline->setPlaying(false);
        timeline->setClock({});
    }
}

} // namespace
} // namespace velloran::app
