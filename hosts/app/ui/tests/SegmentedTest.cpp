/*
 * Checks the strip's geometry, its signals, its painting and its tool tips. Clicks and help events
 * are aimed at points taken from segmentRects(), so a test sizes its strip before it reads them.
 * SignalLog records each signal together with the current index at that moment, which shows on
 * which side of the index change a signal is sent.
 */
#include "widgetImages.h"

#include "app/ui/Segmented.h"
#include "app/ui/themeColors.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran::app {
namespace {

// The items share the same two colours and carry no tool tip; a test that needs one sets it on the
// returned vector.
std::vector<Segmented::Item> items(std::initializer_list<const char*> labels) {
    std::vector<Segmented::Item> result;
    for (const char* label : labels)
        result.push_back(
            {QString::fromLatin1(label), QColor(200, 0, 0), QColor(255, 255, 255), {}});
    return result;
}

// The strip's signals in order, with the current index each one saw.
struct SignalLog {
    // The connections have no context object and last as long as the strip. They capture this log
    // by address, so it must not be moved, and the strip must send nothing once the log is gone.
    explicit SignalLog(Segmented& strip) {
        QObject::connect(&strip, &Segmented::clicked, [&strip, this](int i) {
            entries.push_back("clicked " + std::to_string(i) + " at " +
                              std::to_string(strip.current()));
        });
        QObject::connect(&strip, &Segmented::changed, [&strip, this](int i) {
            entries.push_back("changed " + std::to_string(i) + " at " +
                              std::to_string(strip.current()));
        });
    }
    std::vector<std::string> entries;
};

TEST(SegmentedTest, AStretchedStripSharesItsWidth) {
    Segmented strip;
    strip.setItems(items({"Strands", "Guides", "Both"}));
    strip.setStretch(true);
    strip.resize(200, 48);
    // Insets of 4 on both sides and two gaps of 2 leave 200 - 8 - 4 = 188 px, or 62 for each
    // segment. The remaining 2 px stay unused at the right end: the last segment covers x up to
    // 193, and the inset starts at 196.
    EXPECT_EQ(strip.segmentRects(), (std::vector<QRect>{QRect(4, 4, 62, 40), QRect(68, 4, 62, 40),
                                                        QRect(132, 4, 62, 40)}));
}

TEST(SegmentedTest, AnEmptyStripHasOnlyItsInsetAndIgnoresPressesAndIndexes) {
    Segmented strip;
    // 8 is the two insets of 4 with nothing between them.
    EXPECT_EQ(strip.sizeHint(), QSize(8, 48));
    EXPECT_EQ(strip.minimumSizeHint(), QSize(48, 48));
    strip.resize(100, 48);
    SignalLog log(strip);
    QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(50, 24));
    EXPECT_TRUE(log.entries.empty());
    // Without items no index is valid, so both one too high and a negative one leave 0.
    strip.setCurrent(5);
    EXPECT_EQ(strip.current(), 0);
    strip.setCurrent(-2);
    EXPECT_EQ(strip.current(), 0);
}

TEST(SegmentedTest, APressEmitsClickedThenChangedOnlyForAnotherSegment) {
    Segmented strip;
    strip.setItems(items({"Groom", "Look", "Cards"}));
    strip.resize(strip.sizeHint());
    const std::vector<QRect> rects = strip.segmentRects();
    SignalLog log(strip);
    QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, rects[0].center());
    QTest::mouseRelease(&strip, Qt::LeftButton, Qt::NoModifier, rects[0].center());
    // Segment 0 is current from the start, so pressing it emits clicked but not changed.
    EXPECT_EQ(log.entries, std::vector<std::string>{"clicked 0 at 0"});
    QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, rects[2].center());
    QTest::mouseRelease(&strip, Qt::LeftButton, Qt::NoModifier, rects[2].center());
    // The clicked signal still sees index 0, because the strip moves its index between the two
    // signals.
    EXPECT_EQ(log.entries,
              (std::vector<std::string>{"clicked 0 at 0", "clicked 2 at 0", "changed 2 at 2"}));
    // The right button and the 2 px gap between segments select nothing.
    QTest::mousePress(&strip, Qt::RightButton, Qt::NoModifier, rects[1].center());
    // QRect::right() is the last column inside the rect, so one more is the first column of the
    // gap.
    QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier,
                      QPoint(rects[1].right() + 1, rects[1].center().y()));
    EXPECT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(strip.current(), 2);
}

TEST(SegmentedTest, FewerItemsClampTheCurrentSegmentSilently) {
    Segmented strip;
    strip.setItems(items({"Groom", "Look", "Cards", "Export"}));
    strip.setCurrent(3);
    // Attached after setCurrent(3), so the log can hold only what setItems() emits.
    SignalLog log(strip);
    strip.setItems(items({"Natural", "Picked"}));
    // Index 3 is past the end of two items and drops to the last one, 1.
    EXPECT_EQ(strip.current(), 1);
    EXPECT_TRUE(log.entries.empty());
}

TEST(SegmentedTest, TheCurrentSegmentIsFilled) {
    Segmented strip;
    strip.setItems(items({"Groom", "Look"}));
    strip.setBackground(QColor(0, 0, 0));
    strip.setCurrent(1);
    strip.resize(strip.sizeHint());
    const std::vector<QRect> rects = strip.segmentRects();
    const QImage image = renderToImage(strip);
    // The glass themes fill with the item's own colour; labels sit at the vertical centre.
    EXPECT_TRUE(pixelNear(image.pixelColor(rects[1].center().x(), rects[1].top() + 3),
                          theme::selectedFill(QColor(200, 0, 0))));
    // A segment that is not current lets the strip's black background through.
    EXPECT_TRUE(
        pixelNear(image.pixelColor(rects[0].center().x(), rects[0].top() + 3), QColor(0, 0, 0)));
}

TEST(SegmentedTest, AToolTipShowsOverItsSegmentAndHidesOverAGap) {
    Segmented strip;
    std::vector<Segmented::Item> tipped = items({"Groom", "Look"});
    tipped[1].toolTip = QStringLiteral("Materials and lights");
    strip.setItems(std::move(tipped));
    strip.resize(strip.sizeHint());
    strip.show();
    const std::vector<QRect> rects = strip.segmentRects();
    // Sending the help event directly avoids waiting for the hover delay. The result tells whether
    // the strip handled the event, which it must do over a gap too.
    const auto toolTipAt = [&strip](QPoint point) {
        QHelpEvent help(QEvent::ToolTip, point, strip.mapToGlobal(point));
        return QApplication::sendEvent(&strip, &help);
    };
    EXPECT_TRUE(toolTipAt(rects[1].center()));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Materials and lights"));
    EXPECT_TRUE(toolTipAt(QPoint(rects[0].right() + 1, rects[0].center().y())));
    // Qt hides a tool tip after a short delay, so the test polls instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
}

} // namespace
} // namespace velloran::app
