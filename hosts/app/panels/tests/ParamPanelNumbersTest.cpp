/*
 * Exercises the value editors of the panel (sliders, ramp and colour dialog) and how their live
 * and final values reach the document. A drag sends a value for each move, but only its end may
 * record an undo step, running from the value before the press to the value at the release. The
 * slider tests share press(), which works out the pointer positions that the later moves and the
 * release use. The remaining tests cover preview hooks, refused values, a node removed in mid
 * drag, and the ranges and units shown.
 */
#include "panelFixtures.h"

#include "app/ui/ColorEditor.h"
#include "app/ui/RampEditor.h"
#include "app/ui/ValueSlider.h"

#include <QColorDialog>
#include <QTest>

#include <cmath>

namespace velloran::app::paneltest {
namespace {

using nlohmann::json;

// Relative drags on a slider's caption line, by steps that add up exactly: the slider snaps
// every value to its step, so a step of the pointer is picked whose change of value lies near
// a whole number of slider steps.
class ParamPanelNumbers : public PanelTest {
protected:
    // Presses at points[0] and leaves three further positions, each one move to the right: with an
    // offset of 6 they lie at x = 12, 18, 24 and 30. It must run before a test uses points. It
    // appends, so the indices fit one press per test; gtest builds a fresh fixture for each test.
    void press(ValueSlider* target) {
        const int offset = pixelsPerMove(target);
        for (int i = 0; i < 4; ++i)
            points.push_back(QPoint(12 + i * offset, 8));
        QTest::mousePress(target, Qt::LeftButton, {}, points[0]);
    }

    // Finds the smallest move, from 6 pixels up, that changes the value by nearly a whole number
    // of slider steps. For a range of 0 to 100, a step of 0.5 and a track 200 pixels wide, a pixel
    // is worth 0.5, so 6 pixels make exactly 6 steps and 6 is returned.
    int pixelsPerMove(const ValueSlider* target) const {
        const double perPixel =
            (target->maximum() - target->minimum()) / target->trackRect().width();
        for (int pixels = 6; pixels < target->trackRect().width(); ++pixels) {
            const double steps = pixels * perPixel / target->step();
            // The second condition turns down moves under half a step: they round to 0, and on a
            // coarse slider such as "steps" they could leave the value where it was.
            if (std::fabs(steps - std::round(steps)) < 0.2 && std::round(steps) >= 1)
                return pixels;
        }
        // The failure is recorded without ending the test, and the 10 just lets the caller carry
        // on.
        ADD_FAILURE() << "no move of whole slider steps";
        return 10;
    }

    // Empty until press() fills it: index 0 is where the button went down, 1 to 3 are one to three
    // moves away.
    std::vector<QPoint> points;
};

TEST_F(ParamPanelNumbers, ADragBackToItsStartCommitsEachStepAndLeavesNoUndoStep) {
    panel.setNode("P1");
    ValueSlider* amount = slider("amount");
    ASSERT_TRUE(amount);
    ASSERT_DOUBLE_EQ(amount->value(), 50.0) << "a fraction is shown in percent";
    const std::size_t steps = document->undoSteps().size();
    log.take();

    press(amount);
    // A press on the caption line starts a relative drag and changes no value, so no edit is
    // logged yet.
    EXPECT_EQ(log.take(), QStringList{"dragging true"});
    QTest::mouseMove(amount, points[1]);
    const double first = stored("P1", "amount").get<double>();
    EXPECT_GT(first, 0.5);
    // The slider shows a hundred times the stored fraction: a stored 0.5 reads as 50.
    EXPECT_DOUBLE_EQ(first * 100.0, amount->value()) << "stored in the parameter's own unit";
    QTest::mouseMove(amount, points[2]);
    EXPECT_GT(stored("P1", "amount").get<double>(), first);
    // The drag is relative to the press, so returning to that point must give exactly the starting
    // value, without drift from the moves between.
    QTest::mouseMove(amount, points[0]);
    EXPECT_DOUBLE_EQ(stored("P1", "amount").get<double>(), 0.5);
    EXPECT_EQ(log.take(), (QStringList{"edited", "edited", "edited"}));
    EXPECT_EQ(document->undoSteps().size(), steps) << "non-final values record no step";

    QTest::mouseRelease(amount, Qt::LeftButton, {}, points[0]);
    // The release still commits and logs an edit, but as the end equals the start no undo step is
    // added.
    EXPECT_EQ(log.take(), (QStringList{"dragging false", "edited"}));
    EXPECT_EQ(document->undoSteps().size(), steps);
}

TEST_F(ParamPanelNumbers, ADragElsewhereRecordsOneStepFromItsStartToItsEnd) {
    panel.setNode("P1");
    ValueSlider* amount = slider("amount");
    const std::size_t steps = document->undoSteps().size();
    press(amount);
    QTest::mouseMove(amount, points[1]);
    QTest::mouseMove(amount, points[2]);
    QTest::mouseMove(amount, points[3]);
    QTest::mouseRelease(amount, Qt::LeftButton, {}, points[3]);

    ASSERT_EQ(document->undoSteps().size(), steps + 1);
    const UndoStep& step = document->undoSteps().back();
    EXPECT_EQ(step.node, "P1");
    EXPECT_EQ(step.param, "amount");
    // The step starts from the value before the press, not from the last live value.
    EXPECT_EQ(step.before, json(0.5));
    EXPECT_EQ(step.after, stored("P1", "amount"));
    EXPECT_DOUBLE_EQ(step.after.get<double>() * 100.0, amount->value());
    EXPECT_EQ(document->undo(), "");
    EXPECT_EQ(stored("P1", "amount"), json(0.5)) << "one undo goes back to the start";
}

TEST_F(ParamPanelNumbers, APreviewHookKeepsTheGraphAsItWasUntilTheDragEnds) {
    std::vector<json> previewed;
    // While the hook returns true, the live values go to it and the graph's JSON stays untouched.
    document->previewHook = [&](const std::string&, const std::string&, const json& value) {
        previewed.push_back(value);
        return true;
    };
    panel.setNode("P1");
    ValueSlider* tilt = slider("tilt");
    const json before = document->graphJson;
    press(tilt);
    QTest::mouseMove(tilt, points[1]);
    QTest::mouseMove(tilt, points[2]);
    EXPECT_EQ(document->graphJson, before) << "the values wait in the preview";
    // One preview for each of the two moves; the press adds none.
    EXPECT_EQ(previewed.size(), 2u);
    QTest::mouseRelease(tilt, Qt::LeftButton, {}, points[2]);

    EXPECT_DOUBLE_EQ(stored("P1", "tilt").get<double>(), tilt->value());
    ASSERT_FALSE(document->undoSteps().empty());
    // The step begins at the stored 2, although the graph never held the values previewed in
    // between.
    EXPECT_EQ(document->undoSteps().back().before, json(2.0));
    EXPECT_EQ(document->undoSteps().back().after, stored("P1", "tilt"));
}

TEST_F(ParamPanelNumbers, IntegerRowsCommitWholeNumbers) {
    panel.setNode("P1");
    ValueSlider* steps = slider("steps");
    press(steps);
    QTest::mouseMove(steps, points[1]);
    QTest::mouseRelease(steps, Qt::LeftButton, {}, points[1]);
    const json value = stored("P1", "steps");
    // The type is checked on its own because nlohmann's json compares numbers by value: 2 and 2.0
    // are equal, so a float would pass the other checks.
    EXPECT_TRUE(value.is_number_integer()) << value.dump();
    EXPECT_EQ(value.get<double>(), steps->value());
    EXPECT_EQ(panel.rowValue(row("steps")), value);
}

TEST_F(ParamPanelNumbers, ANodeRemovedMidDragReportsAndRebuildsAfterTheRelease) {
    panel.setNode("P1");
    ValueSlider* amount = slider("amount");
    const QPointer<QWidget> widget = watch("amount");
    press(amount);
    QTest::mouseMove(amount, points[1]);
    // Removed straight through the document, so the panel still shows P1's rows and the slider is
    // still being dragged.
    ASSERT_EQ(document->removeNode("P1"), "");
    // Taken after the removal, whose own undo step thus belongs to the baseline.
    const std::vector<std::string> labels = undoLabels();
    log.take();

    // The commit now fails: its error is logged as a message, with no edit.
    QTest::mouseMove(amount, points[2]);
    EXPECT_EQ(log.take(), QStringList{"message no node 'P1'"});
    turnEventLoop(3);
    EXPECT_TRUE(widget) << "no rebuild under the pointer";

    QTest::mouseRelease(amount, Qt::LeftButton, {}, points[2]);
    EXPECT_EQ(log.take(), QStringList{"dragging false"}) << "nothing of the drag landed";
    EXPECT_EQ(undoLabels(), labels) << "no step for a node that is gone";
    turnEventLoop();
    EXPECT_FALSE(widget) << "the refused drag's end rebuilds";
    // The rebuild looks for P1, finds no such node and leaves no rows.
    EXPECT_TRUE(panel.rows().empty());
}

TEST_F(ParamPanelNumbers, ARefusedValueUnderThePointerIsRebuiltToTheStoredOneAfterTheRelease) {
    panel.setNode("P1");
    ValueSlider* tilt = slider("tilt");
    ASSERT_TRUE(tilt);
    const QPointer<QWidget> widget = watch("tilt");
    const std::vector<std::string> labels = undoLabels();
    log.take();

    // The right end of the track stands for a value near 10, the slider's maximum and above the 8°
    // limit. Unlike a press on the caption line, one on the track sets the value at once.
    const QPoint end(tilt->trackRect().right(), tilt->trackRect().center().y());
    QTest::mousePress(tilt, Qt::LeftButton, {}, end);
    EXPECT_EQ(log.take(), (QStringList{"dragging true", "message a tilt above 8° is refused"}));
    EXPECT_GT(tilt->value(), 9.9) << "the editor still shows the refused value";
    EXPECT_EQ(stored("P1", "tilt"), json(2.0));
    turnEventLoop(3);
    EXPECT_TRUE(widget) << "no rebuild under the pointer";

    QTest::mouseRelease(tilt, Qt::LeftButton, {}, end);
    EXPECT_EQ(log.take(), (QStringList{"dragging false", "edited"}));
    EXPECT_EQ(undoLabels(), labels) << "nothing changed";
    turnEventLoop();
    EXPECT_FALSE(widget) << "the refused value is rebuilt away";
    // The old slider was deleted with its row, so it has to be looked up again; tilt no longer
    // points to a live widget.
    ASSERT_TRUE(slider("tilt"));
    EXPECT_DOUBLE_EQ(slider("tilt")->value(), 2.0);
}

TEST_F(ParamPanelNumbers, ARampEditThatIsNeverLiveIsOneFinalCommit) {
    panel.setNode("P1");
    RampEditor* ramp = row("profile").rampEditor;
    ASSERT_TRUE(ramp);
    const std::size_t steps = document->undoSteps().size();
    const std::size_t keys = ramp->ramp().keys.size();
    const QRectF plot = ramp->plotRect();
    QTest::mouseDClick(ramp, Qt::LeftButton, {}, plot.center().toPoint());
    QTest::mouseRelease(ramp, Qt::LeftButton, {}, plot.center().toPoint());
    ASSERT_EQ(ramp->ramp().keys.size(), keys + 1) << "a double click adds a key";

    // One edit in the log and one undo step below: the new key is committed once, with no live
    // values before it.
    EXPECT_EQ(log.take(), QStringList{"edited"});
    EXPECT_EQ(stored("P1", "profile"), ramp->value());
    ASSERT_EQ(document->undoSteps().size(), steps + 1);
    EXPECT_EQ(document->undoSteps().back().after, ramp->value());
}

TEST_F(ParamPanelNumbers, TheColorDialogsChoicesAreOneStepFromTheStartColor) {
    panel.setNode("P1");
    ColorEditor* tint = row("tint").colorEditor;
    ASSERT_TRUE(tint);
    const json start = document->paramValue("P1", "tint");
    const std::size_t steps = document->undoSteps().size();
    QTest::mouseClick(tint->findChild<QWidget*>(QStringLiteral("colorSwatch")), Qt::LeftButton);
    // The dialog is a child of the editor and does not block the click, so the test can find it
    // and drive it.
    auto* dialog = tint->findChild<QColorDialog*>();
    ASSERT_TRUE(dialog);
    dialog->setCurrentColor(QColor(20, 200, 40));
    // A second live colour, so that the single step is seen to run from the start colour to the
    // last choice, skipping the one between.
    dialog->setCurrentColor(QColor(200, 40, 20));
    EXPECT_EQ(document->undoSteps().size(), steps) << "live colours record nothing";
    dialog->accept();

    ASSERT_EQ(document->undoSteps().size(), steps + 1);
    const UndoStep& step = document->undoSteps().back();
    EXPECT_EQ(step.before, start);
    EXPECT_EQ(step.after, panel.rowValue(row("tint")));
    EXPECT_EQ(stored("P1", "tint"), step.after);
    // 200 / 255 is 0.784, which the sRGB curve turns into about 0.578 in linear light. The
    // tolerance leaves room for rounding in the dialog's colours.
    EXPECT_NEAR(step.after[0].get<double>(), 0.578, 0.01) << "linear red of sRGB 200";
}

TEST_F(ParamPanelNumbers, SlidersTakeTheUnitsScaleRangeAndLimits) {
    panel.setNode("P1");
    struct Case {
        const char* param;
        double low;
        double high;
        double step;
        const char* text;
    };
    // Limits and steps are in the unit shown. For the first four the step is the range divided by
    // 200: 100 / 200 = 0.5, 10 / 200 = 0.05, 2 / 200 = 0.01 and 19.6 / 200 = 0.098. The integer
    // row takes 1 instead, so it can only land on whole numbers.
    const Case cases[] = {
        {"amount", 0, 100, 0.5, "50%"}, {"tilt", 0, 10, 0.05, "2°"},
        {"gain", 0, 2, 0.01, "1"},      {"gravity", 0, 19.6, 0.098, "9.8 /s²"},
        {"steps", 0, 2, 1, "1"},
    };
    for (const Case& c : cases) {
        const ValueSlider* s = slider(c.param);
        ASSERT_TRUE(s) << c.param;
        EXPECT_DOUBLE_EQ(s->minimum(), c.low) << c.param;
        EXPECT_DOUBLE_EQ(s->maximum(), c.high) << c.param;
        EXPECT_DOUBLE_EQ(s->step(), c.step) << c.param;
        EXPECT_EQ(s->valueText(), QString::fromUtf8(c.text)) << c.param;
    }
    // The scale is the factor from the stored value to the shown one: 100 turns a fraction into
    // percent, and 1 shows gravity as it is stored.
    EXPECT_EQ(row("amount").scale, 100.0);
    EXPECT_EQ(row("gravity").scale, 1.0);
}

} // namespace
} // namespace velloran::app::paneltest
