#include "panelScreenshots.h"

#include "app/panels/FrameScrubber.h"
#include "app/panels/Timeline.h"
#include "app/ui/styleSheet.h"

#include <QApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace velloran::app::timelinetest {
namespace {

// The timeline across the foot of a stand-in viewport, 1160 px wide, on the display (xcb)
// with the application's style sheet and a clock that stands still, for a person to look at.
class timelineScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "screenshots are taken on the display (QT_QPA_PLATFORM=xcb)";
        qApp->setStyleSheet(theme::styleSheet());
        host.resize(1200, 100);
        timeline = new Timeline(&host);
        timeline->setClock([] { return 0.0; });
        timeline->setRange(1, 120);
        timeline->setFramesPerSecond(24);
        timeline->setGeometry(20, 24, 1160, timeline->sizeHint().height());
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void TearDown() override { qApp->setStyleSheet(QString()); }

    // Checks that every shown control fits inside the bar at no less than the size it needs,
    // that every one is drawn where it lies, then writes the bar over the stand-in to
    // screenshots/panels/<name>.png.
    void grab(const char* name) {
        // A button's new size reaches the bar's layout a turn after the group's.
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        const QRect bar(QPoint(0, 0), timeline->size());
        for (const QWidget* widget : timeline->findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            const QRect placed(widget->mapTo(timeline, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(bar.contains(placed))
                << name << " " << widget->objectName().toStdString() << " sticks out";
            // The range boxes are 64 px whatever their limits ask for: their text must fit.
            if (const auto* box = qobject_cast<const QSpinBox*>(widget))
                EXPECT_LT(box->fontMetrics().horizontalAdvance(box->text()), box->width() - 16)
                    << name << " " << box->objectName().toStdString();
            else
                EXPECT_GE(widget->width(), widget->minimumSizeHint().width())
                    << name << " " << widget->metaObject()->className() << " "
                    << widget->objectName().toStdString();
        }
        const QRect area = timeline->geometry().adjusted(-8, -8, 8, 8);
        const QImage image = host.grab(area).toImage();
        paneltest::checkAndSaveScreenshot(image, &host, timeline, name, area.topLeft());
    }

    paneltest::ViewportStandIn host;
    Timeline* timeline = nullptr;
};

TEST_F(timelineScreenshots, Playing) {
    timeline->setFrame(37);
    timeline->setFollowScalp(true, true);
    timeline->setPlaying(true);
    grab("timeline_playing");
}

TEST_F(timelineScreenshots, SimulatingWithStrips) {
    timeline->setCacheVisible(true);
    timeline->setCachedRanges({{1, 60}}, {{1, 30}, {90, 100}});
    timeline->setFrame(12);
    timeline->setSimulating(true);
    timeline->setSimulationProgress(12, 120);
    grab("timeline_simulating");
    const FrameScrubber* scrubber = timeline->findChild<FrameScrubber*>("scrubber");
    ASSERT_NE(scrubber, nullptr);
    EXPECT_EQ(scrubber->simulatedRanges().size(), 1u);
}

} // namespace
} // namespace velloran::app::timelinetest
