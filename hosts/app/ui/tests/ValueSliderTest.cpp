/*
 * Drives a real ValueSlider with synthetic mouse, wheel, key and focus events and checks its
 * geometry, painted pixels, value and signals. The fixture turns each signal into a line of one
 * shared log, so a test can compare the whole order of a gesture: pressed, then the value changes,
 * then released. Tests clear the log between phases where the earlier lines would hide the later
 * ones. The slider is mostly never shown, so events go straight to it or to its line editor
 * instead of through the window system. The refusal test builds its own slider inside a parent,
 * because a status tip has to travel upwards to be seen.
 */
#include "widgetImages.h"

#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

// A slider beside no caption, at its hinted size (142 by 28: the track 96 wide from x 0 at
// y 10, the value text from x 105), recording its signals.
class ValueSliderTest : public ::testing::Test {
protected:
    // The body runs after both members exist, so the lambdas may hold this and write to the log.
    // The size is set by hand because no layout does it, and the pixel positions in the tests
    // depend on it.
    ValueSliderTest() {
        slider.resize(slider.sizeHint());
        QObject::connect(&slider, &ValueSlider::pressed, [this] { log.push_back("pressed"); });
        QObject::connect(&slider, &ValueSlider::released, [this] { log.push_back("released"); });
        QObject::connect(&slider, &ValueSlider::valueChanged,
                         [this](double v) { log.push_back("valueChanged " + std::to_string(v)); });
    }

    // Above the track's hit area and left of the value text: drags from here are relative.
    static QPoint besideTrack(int x) { return QPoint(x, 1); }
    // The track covers rows 10 to 17 at the hinted size, so its integer centre is row 13. A press
    // here is absolute: it jumps to the pointer.
    QPoint onTrack(int x) const { return QPoint(x, slider.trackRect().center().y()); }

    // QTest::mouseMove has no modifier argument, so the general mouseEvent is used to let a drag
    // hold Shift.
    void moveTo(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseEvent(QTest::MouseMove, &slider, Qt::NoButton, modifiers, point);
    }

    // A delta of 120 is one wheel notch. The result tells whether the event was taken, which in an
    // application decides whether a parent gets to scroll.
    bool wheel(int delta) {
        QWheelEvent event(QPointF(50, 14), slider.mapToGlobal(QPointF(50, 14)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &event);
        return event.isAccepted();
    }

    // Looked up on each call and null when the slider has no line edit, so the tests use it only
    // after an edit has begun.
    QLineEdit* editor() const { return slider.findChild<QLineEdit*>(); }

    // Selecting everything first makes the typed text replace what the editor opened with;
    // otherwise the keys would be inserted into the old number.
    void typeAndReturn(const QString& text) {
        editor()->selectAll();
        QTest::keyClicks(editor(), text);
        QTest::keyClick(editor(), Qt::Key_Return);
    }

    // Sends the event by hand, since a line edit in a window that was never shown has no real
    // focus to lose.
    void loseFocus() {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(editor(), &out);
    }

    ValueSlider slider;
    std::vector<std::string> log;
};

TEST_F(ValueSliderTest, ANewSliderShowsHalfOfItsTrack) {
    EXPECT_EQ(slider.sizeHint(), QSize(142, 28));
    EXPECT_EQ(slider.trackRect(), QRect(0, 10, 96, 8));
    EXPECT_EQ(slider.valueRect(), QRect(105, 0, 36, 28));
    EXPECT_EQ(slider.valueText(), QStringLiteral("0.5"));
    const QImage image = renderToImage(slider);
    const QColor fill = theme::sliderColor(theme::blue());
    // round(96 × 0.5) = 48 px of fill, then the track.
    EXPECT_TRUE(pixelNear(image.pixelColor(10, 14), fill));
    // Columns 46 and 49 lie on either side of the edge at 48, with a pixel to spare for smoothing.
    EXPECT_TRUE(pixelNear(image.pixelColor(46, 14), fill));
    EXPECT_TRUE(pixelNear(image.pixelColor(49, 14), theme::trackColor()));
    EXPECT_TRUE(pixelNear(image.pixelColor(90, 14), theme::trackColor()));
}

TEST_F(ValueSliderTest, SettersKeepTheRangeAndTheValueSoundWithoutSignals) {
    // Equal ends are forced apart by 1e-9, so the span by which positions are scaled cannot be
    // zero.
    slider.setRange(2, 2);
    EXPECT_EQ(slider.minimum(), 2);
    EXPECT_EQ(slider.maximum(), 2 + 1e-9);
    EXPECT_EQ(slider.value(), 0.5); // not moved into the range

    ValueSlider whole;
    whole.setInteger(true);
    EXPECT_EQ(whole.step(), 1);
    EXPECT_EQ(whole.value(), 1); // 0.5 rounds away from zero
    EXPECT_EQ(whole.valueText(), QStringLiteral("1"));

    ValueSlider widened;
    QObject::connect(&widened, &ValueSlider::valueChanged, [this] { log.push_back("changed"); });
    // Without limits the value wins over the range: -3 pulls the minimum down to -3 instead of
    // being clamped.
    widened.setValue(-3);
    EXPECT_EQ(widened.value(), -3);
    EXPECT_EQ(widened.minimum(), -3);
    // Limits are hard. The value -3 is outside 0 to 10 and is moved to 0 at once, still without a
    // signal.
    widened.setLimits(0, 10);
    EXPECT_EQ(widened.value(), 0);
    // NaN is ignored and the old value stays.
    widened.setValue(std::nan(""));
    EXPECT_EQ(widened.value(), 0);
    // 25 is first cut to the limit 10, and only then does the range widen, so the maximum becomes
    // 10 and not 25.
    widened.setValue(25);
    EXPECT_EQ(widened.value(), 10);
    EXPECT_EQ(widened.maximum(), 10);
    // The fixture's slider and the widened one both write to this log, so it covers the range,
    // limit and value setters of both.
    EXPECT_TRUE(log.empty());
}

TEST_F(ValueSliderTest, APressOnTheTrackJumpsToTheSnappedPointer) {
    slider.setRange(0, 100);
    slider.setStep(5);
    // 24 of 96 px is a quarter of the range, which is 25 and already a multiple of the step.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, onTrack(24));
    EXPECT_EQ(slider.value(), 25);
    // The drag follows the pointer: 47 / 96 of the range snaps to 50.
    moveTo(QPoint(47, 23));
    // 47 / 96 × 100 is 48.96, and the nearest multiple of 5 is 50. Row 23 is below the track: once
    // begun, the drag need not stay on it.
    EXPECT_EQ(slider.value(), 50);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(47, 23));
    EXPECT_EQ(log, (std::vector<std::string>{"pressed", "valueChanged 25.000000",
                                             "valueChanged 50.000000", "released"}));
    EXPECT_FALSE(slider.editing());
}

TEST_F(ValueSliderTest, ARelativeDragMovesByTheRangePerTrackWidth) {
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, besideTrack(50));
    // Off the track a press only starts the gesture and leaves the value where it is.
    EXPECT_EQ(slider.value(), 0.5);
    moveTo(besideTrack(60));
    EXPECT_NEAR(slider.value(), 0.5 + 10.0 / 96, 1e-12);
    // With Shift held, these 10 px count as one, so the total is 11 px and not 20. The scale
    // applies to the motion since the last move, so pressing Shift midway causes no jump.
    moveTo(besideTrack(70), Qt::ShiftModifier);
    EXPECT_NEAR(slider.value(), 0.5 + 11.0 / 96, 1e-12);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, besideTrack(70));
    // Pressed, one change for each of the two moves, released. The release at the last position
    // adds no change.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log.front(), "pressed");
    EXPECT_EQ(log.back(), "released");
}

TEST_F(ValueSliderTest, HidingTheSliderMidDragEndsTheGesture) {
    // The slider has to be visible first, because hiding a widget that was never shown sends it no
    // hide event.
    slider.show();
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, besideTrack(50));
    moveTo(besideTrack(60));
    slider.hide();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.back(), "released") << "a hidden slider gets no release of its own";
    const double value = slider.value();
    slider.show();
    moveTo(besideTrack(80));
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, besideTrack(80));
    EXPECT_EQ(slider.value(), value) << "the ended drag moves nothing";
    // The late release is not reported either, so pressed and released stay paired.
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(ValueSliderTest, AnIntegerDragMovesOnlyWithHalfAStepPerMove) {
    slider.setRange(0, 10);
    slider.setInteger(true);
    // Turning integer mode on rounded the initial 0.5 up to 1, the start of the sums below.
    ASSERT_EQ(slider.value(), 1);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, besideTrack(20));
    // 4 px is 0.42 of a unit: each move rounds back, and motion does not add up.
    for (int x = 24; x <= 40; x += 4)
        moveTo(besideTrack(x));
    EXPECT_EQ(slider.value(), 1);
    // 5 px is 5 × 10 / 96 = 0.52 of a unit, just over half, so 1.52 rounds to 2.
    moveTo(besideTrack(45));
    EXPECT_EQ(slider.value(), 2);
    // 10 px back is 1.04 units: 2 - 1.04 = 0.96, which rounds to 1.
    moveTo(besideTrack(35));
    EXPECT_EQ(slider.value(), 1);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, besideTrack(35));
}

TEST_F(ValueSliderTest, WholeWheelStepsChangeTheValueAsOneGesture) {
    // Two notches move the value by 0.04, yet they are reported as one change inside one pressed
    // and released pair.
    EXPECT_TRUE(wheel(240));
    EXPECT_NEAR(slider.value(), 0.54, 1e-12);
    EXPECT_EQ(log, (std::vector<std::string>{"pressed", "valueChanged 0.540000", "released"}));
    log.clear();
    // Half a notch makes no whole step, so the event is left for others and the value stays.
    EXPECT_FALSE(wheel(60));
    EXPECT_NEAR(slider.value(), 0.54, 1e-12);
    slider.setStep(0.25);
    EXPECT_TRUE(wheel(-1200));
    EXPECT_EQ(slider.value(), 0); // clamped to the soft range
    log.clear();
    // The event is still taken at the end of the range, so the wheel does not suddenly go on to a
    // parent.
    EXPECT_TRUE(wheel(-120)); // at the end: no change, no signals
    EXPECT_TRUE(log.empty());
}

TEST_F(ValueSliderTest, ATypedValueIsClampedToTheLimitsAndWidensTheRange) {
    slider.setRange(0, 100);
    slider.setLimits(0, 200);
    slider.beginEdit();
    ASSERT_TRUE(slider.editing());
    // 250 is cut to the hard limit 200, which lies above the soft maximum of 100, so the maximum
    // follows the value to 200.
    typeAndReturn(QStringLiteral("250"));
    EXPECT_FALSE(slider.editing());
    EXPECT_EQ(slider.value(), 200);
    EXPECT_EQ(slider.maximum(), 200);
    EXPECT_EQ(log, (std::vector<std::string>{"pressed", "valueChanged 200.000000", "released"}));
    log.clear();
    slider.beginEdit();
    // The spaces are ignored and the number equals the current value, so the edit closes as a
    // success with no gesture reported.
    typeAndReturn(QStringLiteral(" 200 "));
    EXPECT_FALSE(slider.editing());
    EXPECT_TRUE(log.empty());
}

TEST_F(ValueSliderTest, TextThatIsNotAFiniteNumberIsRefused) {
    for (const char* text : {"abc", "nan", "inf", "-inf"}) {
        SCOPED_TRACE(text);
        slider.beginEdit();
        typeAndReturn(QString::fromLatin1(text));
        EXPECT_TRUE(slider.editing());
        EXPECT_EQ(slider.editText(), QString::fromLatin1(text));
        // A refused commit returns false and leaves the editor open with its text. Only losing the
        // focus closes it, and then the text is dropped.
        EXPECT_FALSE(slider.commitEdit());
        loseFocus();
        EXPECT_FALSE(slider.editing());
        EXPECT_EQ(slider.value(), 0.5);
    }
    EXPECT_TRUE(log.empty());
}

// Records the status tips that reach it from its children.
class StatusTipProbe : public QWidget {
public:
    QStringList tips;

protected:
    // Returning true ends the tip's way up the parents. Other events must reach QWidget, or the
    // window could not show or lay itself out.
    bool event(QEvent* event) override {
        if (event->type() != QEvent::StatusTip)
            return QWidget::event(event);
        tips << static_cast<QStatusTipEvent*>(event)->tip();
        return true;
    }
};

TEST(ValueSliderRefusal, LettersTypedInSayTypeANumberAndKeepTheValue) {
    StatusTipProbe window;
    // The window owns the slider and deletes it.
    auto* slider = new ValueSlider(&window);
    slider->resize(slider->sizeHint());
    slider->setValue(0.25);
    int changes = 0;
    QObject::connect(slider, &ValueSlider::valueChanged, [&changes] { ++changes; });
    window.show();
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, slider->valueRect().center());
    auto* editor = slider->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("abc"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(window.tips, QStringList{QStringLiteral("Type a number")});
    EXPECT_EQ(slider->value(), 0.25);
    EXPECT_EQ(changes, 0);
    // The text stays to be mended; a number then goes in without a word.
    EXPECT_EQ(slider->editText(), QStringLiteral("abc"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("0.75"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(slider->value(), 0.75);
    EXPECT_EQ(changes, 1);
    // Still the one tip from the refused text; the accepted number added none.
    EXPECT_EQ(window.tips.size(), 1);
}

TEST_F(ValueSliderTest, EscapeCancelsAndFocusLossCommits) {
    slider.beginEdit();
    editor()->selectAll();
    QTest::keyClicks(editor(), QStringLiteral("0.75"));
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_FALSE(slider.editing());
    EXPECT_EQ(slider.value(), 0.5);
    slider.beginEdit();
    // Sets the text without key events; the commit on focus loss reads it just as if it had been
    // typed.
    slider.setEditText(QStringLiteral("0.75"));
    loseFocus();
    EXPECT_FALSE(slider.editing());
    EXPECT_EQ(slider.value(), 0.75);
    // Only the second edit shows up here: opening the editor and pressing Escape report nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"pressed", "valueChanged 0.750000", "released"}));
}

TEST_F(ValueSliderTest, AClickOnTheValueTextOpensTheEditorWithTheRawValue) {
    slider.setValue(0.1234561);
    const QPoint value = slider.valueRect().center();
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, value);
    ASSERT_TRUE(slider.editing());
    // The editor shows 0.1234561 rounded to 0.123456, more digits than the label needs but not the
    // full value.
    EXPECT_EQ(slider.editText(), QStringLiteral("0.123456"));
    // The editor starts 4 px left of the value text at 105 and is wider than its 36 px, which
    // leaves room for typing.
    EXPECT_EQ(editor()->geometry(), QRect(101, 3, 56, 22));
    EXPECT_EQ(log, (std::vector<std::string>{"pressed", "released"}));
    slider.cancelEdit();
    // A drag that starts on the value text adjusts the value instead.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, value);
    moveTo(value + QPoint(12, 0));
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, value + QPoint(12, 0));
    EXPECT_FALSE(slider.editing());
    // 12 px is 12 / 96 = 0.125 of the range. The sum starts from 0.1234561, which shows that the
    // rounded editor text never replaced the value.
    EXPECT_NEAR(slider.value(), 0.1234561 + 0.125, 1e-12);
}

TEST_F(ValueSliderTest, WithoutValueTextOnlyADoubleClickEdits) {
    slider.setCaption(QStringLiteral("Radius"));
    slider.setValueWidth(0);
    slider.resize(slider.sizeHint());
    EXPECT_TRUE(slider.valueRect().isEmpty());
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider.width() - 1, 1));
    EXPECT_FALSE(slider.editing());
    log.clear();
    const QPoint corner(slider.width() - 1, 1);
    // A real double click begins with a press and a release of its own, so these come first and
    // account for the log's two lines.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, corner);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, corner);
    QTest::mouseDClick(&slider, Qt::LeftButton, Qt::NoModifier, corner);
    ASSERT_TRUE(slider.editing());
    // The same 4 px shift to the left as beside a value text, here counted from 0.
    EXPECT_EQ(editor()->geometry(), QRect(-4, 3, 56, 22));
    // The double click ends its gesture: the release after it is not taken.
    QMouseEvent release(QEvent::MouseButtonRelease, corner, slider.mapToGlobal(corner),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &release);
    EXPECT_FALSE(release.isAccepted());
    EXPECT_EQ(log, (std::vector<std::string>{"pressed", "released"}));
}

TEST_F(ValueSliderTest, AStackedSliderSpansItsWidthUnderItsCaption) {
    slider.setStacked(true);
    slider.setCaption(QStringLiteral("Length"));
    EXPECT_EQ(slider.sizeHint(), QSize(96, 40));
    slider.resize(240, 40);
    EXPECT_EQ(slider.trackRect(), QRect(0, 26, 240, 8));
    // The value text and the editor both end at the right edge, 160 + 80 and 120 + 120, so the
    // number stays in place when editing starts.
    EXPECT_EQ(slider.valueRect(), QRect(160, 0, 80, 20));
    slider.beginEdit();
    EXPECT_EQ(editor()->geometry(), QRect(120, 0, 120, 20));
    // The mask drops the vertical alignment bits, which do not matter here.
    EXPECT_EQ(int(editor()->alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignRight));
}

} // namespace
} // namespace velloran::app
