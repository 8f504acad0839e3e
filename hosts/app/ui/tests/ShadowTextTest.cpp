/*
 * Checks that a label reports, repaints and relays out only when its runs differ, that its size
 * hint adds up its parts, and that its shadow is dark. Repaints are counted by an event filter on
 * a shown window; the shadow is found by comparing renders with and without it.
 */
#include "widgetImages.h"

#include "app/ui/ShadowText.h"
#include "app/ui/themeFonts.h"

#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran::app {
namespace {

// Dot, pill and gap are left off; tests switch them on in the returned run.
ShadowText::Run textRun(const char* text) {
    return {QString::fromLatin1(text), theme::uiFont(14, 700), QColor(255, 255, 255), {}, {}, 0};
}

// Counts the label's paints and the relayouts it asks of its parent.
class RepaintCounter : public QObject {
public:
    // The label must already have a parent, because Qt posts a child's layout request to the
    // parent widget.
    explicit RepaintCounter(QWidget& label) : label_(&label) {
        label.installEventFilter(this);
        label.parentWidget()->installEventFilter(this);
    }
    int paints = 0;
    int relayouts = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        paints += watched == label_ && event->type() == QEvent::Paint;
        relayouts += watched != label_ && event->type() == QEvent::LayoutRequest;
        // Returning false passes the event on, so counting does not stop the label from painting.
        return false;
    }

private:
    QObject* label_;
};

TEST(ShadowTextTest, EqualRunsChangeNothing) {
    QWidget window;
    auto* label = new ShadowText(&window);
    EXPECT_EQ(label->sizeHint(), QSize(2, 2));
    EXPECT_TRUE(label->setRuns({textRun("12,800 strands")}));
    label->resize(label->sizeHint());
    window.resize(300, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Handles what showing the window left in the queue, which the counter would otherwise count.
    QCoreApplication::processEvents();
    RepaintCounter counter(*label);
    EXPECT_FALSE(label->setRuns({textRun("12,800 strands")}));
    // Repaints and layout requests are queued, so the counts mean nothing until the events have
    // been processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(counter.relayouts, 0);
    EXPECT_TRUE(label->setRuns({textRun("12,801 strands")}));
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    EXPECT_GT(counter.relayouts, 0);
}

TEST(ShadowTextTest, TheHintAddsGapsDotsAndPills) {
    ShadowText label;
    ShadowText::Run dotted = textRun("GPU");
    dotted.dotColor = QColor(46, 204, 143);
    dotted.gap = 5;
    ShadowText::Run pill = textRun("Cards");
    pill.pillColor = QColor(0, 0, 0, 90);
    label.setRuns({dotted, pill});
    const QFontMetrics metrics(textRun("").font);
    // The first 2 in each dimension is the size of an empty label, and 5 is the gap set above. The
    // dot adds 17 to the width; the pill adds 16 to it and 6 to the height.
    EXPECT_EQ(label.sizeHint(),
              QSize(2 + 5 + metrics.horizontalAdvance(QStringLiteral("GPU")) + 17 +
                        metrics.horizontalAdvance(QStringLiteral("Cards")) + 16,
                    2 + metrics.height() + 6));
}

TEST(ShadowTextTest, AShadowedRunLeavesDarkPixelsUnderItsText) {
    ShadowText label;
    label.setRuns({textRun("Evaluated")});
    label.resize(label.sizeHint() + QSize(4, 4));
    const QImage shadowed = renderToImage(label);
    label.setShadow(false);
    const QImage plain = renderToImage(label);
    int shadowOnly = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QColor bare = plain.pixelColor(x, y);
            const QColor shade = shadowed.pixelColor(x, y);
            // Where the white text does not reach, only the black shadow is.
            if (bare.alpha() > 0 || shade.alpha() < 60)
                continue;
            EXPECT_LE(std::max({shade.red(), shade.green(), shade.blue()}), 8) << x << ", " << y;
            ++shadowOnly;
        }
    // Without this the test would also pass if no shadow were drawn, since the loop would then
    // check no pixel.
    EXPECT_GT(shadowOnly, 20);
}

} // namespace
} // namespace velloran::app
