/*
 * Sends mouse and key events to a RampEditor on screen and checks its keys, selection, view range
 * and JSON. The edited signal is logged as "live" for each step of a drag and "done" for a
 * finished change, while setValue stays silent. Tests name points by position and value and turn
 * them into pixels through the editor, so a point holds only for the view range at that moment and
 * must be worked out again after the range changes. The last tests compare the drawn curve with
 * Ramp::evaluate and the written JSON with what readParamValue makes of it.
 */
#include "widgetImages.h"

#include "app/ui/RampEditor.h"
#include "app/ui/RoundButton.h"
#include "app/ui/themeColors.h"
#include "graph/ParamValueJson.h"

#include <QAction>
#include <QApplication>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

using nlohmann::json;

// An editor at its hinted size (220 by 140: the plot 218 by 108 from (1, 1), the keys inside it
// inset by 7), recording its signals.
class RampEditorTest : public ::testing::Test {
protected:
    RampEditorTest() {
        // A fixed size, because the tests count in pixels: how near a click must be to a key, and
        // how far a drag goes past its neighbour.
        editor.resize(editor.sizeHint());
        editor.show();
        QObject::connect(&editor, &RampEditor::edited,
                         [this](bool live) { log.push_back(live ? "live" : "done"); });
    }

    // Rounds to a whole pixel, as mouse events need. The keys span 218 - 14 = 204 pixels across
    // and 108 - 14 = 94 up, so half a pixel is about 0.0025 of position and 0.005 of value in a
    // range of 0 to 1. That is why dragged and added keys are compared within 0.01.
    QPoint pointOf(float position, float value) const {
        return editor.keyPoint({position, value}).toPoint();
    }

    void press(QPoint at) { QTest::mousePress(&editor, Qt::LeftButton, Qt::NoModifier, at); }
    // With the left button held, as a drag moves.
    void moveTo(QPoint at) {
        // A move changes no button, hence NoButton, but the left one is listed as held, which
        // makes this a drag.
        QMouseEvent move(QEvent::MouseMove, at, editor.mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&editor, &move);
    }
    void release(QPoint at) { QTest::mouseRelease(&editor, Qt::LeftButton, Qt::NoModifier, at); }
    // The double-click event alone, without the clicks that precede it.
    void doubleClick(QPoint at) {
        // The clicks are left out because a click on a key logs a "done" of its own, which would
        // blur the count of changes.
        QMouseEvent event(QEvent::MouseButtonDblClick, at, editor.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&editor, &event);
    }

    RoundButton* button(const char* name) const {
        return editor.findChild<RoundButton*>(QString::fromLatin1(name));
    }

    void choosePreset(const QString& label) {
        // Triggers the action without opening the menu. A label that matches no action does
        // nothing at all.
        for (QAction* action : editor.findChild<QMenu*>()->actions())
            if (action->text() == label)
                action->trigger();
    }

    std::vector<RampKey> keys() const { return editor.ramp().keys; }

    RampEditor editor;
    std::vector<std::string> log;
};

// The two modes have two written forms: a smooth ramp is just its array of pairs, and a straight
// one an object with "linear" set. A new editor is smooth, with the single key (0, 1).
TEST_F(RampEditorTest, SmoothIsABareArrayAndStraightAnObject) {
    EXPECT_EQ(editor.value(), json::parse("[[0.0, 1.0]]"));
    EXPECT_TRUE(button("rampSmooth")->isChecked());
    EXPECT_FALSE(button("rampStraight")->isChecked());

    QTest::mouseClick(button("rampStraight"), Qt::LeftButton);
    EXPECT_EQ(editor.value(), json::parse(R"({"keys": [[0.0, 1.0]], "linear": true})"));
    EXPECT_EQ(log, std::vector<std::string>{"done"});
    // Pressing it again would turn it off; it stays on and nothing happens.
    QTest::mouseClick(button("rampStraight"), Qt::LeftButton);
    EXPECT_TRUE(button("rampStraight")->isChecked());
    EXPECT_FALSE(button("rampSmooth")->isChecked());
    EXPECT_EQ(log, std::vector<std::string>{"done"});

    QTest::mouseClick(button("rampSmooth"), Qt::LeftButton);
    EXPECT_TRUE(editor.value().is_array());
    EXPECT_EQ(log, (std::vector<std::string>{"done", "done"}));
}

// Reads values in both forms, well made or not. Only a boolean true makes a ramp straight, so the
// text "true" and the number 1 do not. An element counts as a key only if it is a pair of numbers
// that both fit a float; 1e39 does not, and its whole key is dropped. The rest is sorted by
// position, and keys at the same position keep their order, as the two at 0.7 show.
TEST_F(RampEditorTest, SetValueReadsBothFormsAndSkipsWhatIsNoKey) {
    const struct {
        const char* name;
        json value;
        // When no key is left, the ramp falls back to the single key (0, 1), so it is never empty.
        std::vector<RampKey> keys;
        // An object without keys is not taken as a ramp at all, so its linear is ignored. One
        // whose keys are no array still sets the mode.
        bool linear;
    } cases[] = {
        {"keys without linear",
         json::parse(R"({"keys": [[0, 0], [1, 1]]})"),
         {{0, 0}, {1, 1}},
         false},
        {"straight",
         json::parse(R"({"keys": [[0, 0], [1, 1]], "linear": true})"),
         {{0, 0}, {1, 1}},
         true},
        {"linear a text", json::parse(R"({"keys": [[0, 0]], "linear": "true"})"), {{0, 0}}, false},
        {"linear a number", json::parse(R"({"keys": [[0, 0]], "linear": 1})"), {{0, 0}}, false},
        {"malformed elements",
         json::parse(R"([[0, 0], [0.5], "x", [1, 1], [0.2, 0.3, 4]])"),
         {{0, 0}, {1, 1}},
         false},
        {"empty", json::array(), {{0, 1}}, false},
        {"a number", json(5), {{0, 1}}, false},
        {"null", json(), {{0, 1}}, false},
        {"a text", json("up"), {{0, 1}}, false},
        {"an object without keys", json::parse(R"({"linear": true})"), {{0, 1}}, false},
        {"keys not an array", json::parse(R"({"keys": 3, "linear": true})"), {{0, 1}}, true},
        {"past the float range",
         json::parse(R"([[0.5, 1e39], [1e39, 0.5], [0, 0.25]])"),
         {{0, 0.25f}},
         false},
        {"only past the float range", json::parse(R"([[-1e39, 0]])"), {{0, 1}}, false},
        {"unsorted, equal positions kept in order",
         json::parse(R"([[0.7, 0.2], [0.3, 0.4], [0.7, 0.1], [18446744073709551615, 2]])"),
         {{0.3f, 0.4f}, {0.7f, 0.2f}, {0.7f, 0.1f}, {1.8446744e19f, 2}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor.setValue(c.value);
        EXPECT_EQ(keys(), c.keys);
        EXPECT_EQ(editor.ramp().linear, c.linear);
        EXPECT_EQ(button("rampStraight")->isChecked(), c.linear);
        EXPECT_EQ(button("rampSmooth")->isChecked(), !c.linear);
        EXPECT_EQ(editor.selected(), -1);
        // An overlarge value let through would be an infinite float, and the view range, and with
        // it all key points, would follow it.
        EXPECT_TRUE(std::isfinite(editor.rangeMin()) && std::isfinite(editor.rangeMax()));
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(RampEditorTest, KeysAreWrittenAsTheirFloatsWidened) {
    editor.setValue(json::parse("[[0, 1], [0.7, 0.9]]"));
    const json value = editor.value();
    // What is written is the float the editor holds, not the 0.7 that came in. Narrowing the
    // double again gives the very same float, so a value does not drift when it is read and
    // written repeatedly.
    EXPECT_EQ(value[1][0].get<double>(), static_cast<double>(0.7f));
    EXPECT_EQ(value[1][1].get<double>(), static_cast<double>(0.9f));
    EXPECT_EQ(value.dump(), "[[0.0,1.0],[0.699999988079071,0.8999999761581421]]");
}

TEST_F(RampEditorTest, TheViewRangeHoldsZeroToOneAndGrowsInHalves) {
    const struct {
        // The value of the second key. The range reaches to the next half beyond it, so 2.1 gives
        // 2.5 and -0.2 gives -0.5, while 2.0 and -0.5 lie on a half already and stay.
        float value;
        float lo;
        float hi;
    } cases[] = {{0.5f, 0, 1},    {1.0f, 0, 1},      {1.7f, 0, 2},      {2.0f, 0, 2},
                 {2.1f, 0, 2.5f}, {-0.2f, -0.5f, 1}, {-0.5f, -0.5f, 1}, {-1.2f, -1.5f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The first key's 0.5 lies within 0 to 1, so the second key alone decides the range.
        editor.setValue(json::array({json::array({0, 0.5}), json::array({1, c.value})}));
        EXPECT_EQ(editor.rangeMin(), c.lo);
        EXPECT_EQ(editor.rangeMax(), c.hi);
    }
}

TEST_F(RampEditorTest, ADraggedKeyStopsAtItsNeighboursAndAtTheTopOfTheRange) {
    editor.setValue(json::parse("[[0, 0], [0.5, 0.5], [1, 1.2]]"));
    // The value 1.2 gives a range up to 1.5. The limits and points below depend on it, so the test
    // stops here if it differs.
    ASSERT_EQ(editor.rangeMax(), 1.5f);
    press(pointOf(0.5f, 0.5f));
    EXPECT_TRUE(editor.dragging());
    EXPECT_EQ(editor.selected(), 1);
    // The press selects the key and starts the drag, but changes nothing yet.
    EXPECT_TRUE(log.empty());

    moveTo(pointOf(1, 0.5f) + QPoint(40, 0)); // past the next key
    // Two keys may share a position, but the dragged one never passes its neighbour, so its index
    // stays 1 for the whole drag.
    EXPECT_EQ(keys()[1].position, 1.0f);
    moveTo(QPoint(pointOf(0.2f, 0).x(), -50)); // far above the plot
    EXPECT_NEAR(keys()[1].position, 0.2f, 0.01f);
    // The limit is the top of the view range, not the highest key's 1.2.
    EXPECT_EQ(keys()[1].value, 1.5f);
    moveTo(QPoint(-30, 300)); // past the previous key, below the plot
    EXPECT_EQ(keys()[1].position, 0.0f);
    EXPECT_EQ(keys()[1].value, 0.0f);
    moveTo(pointOf(0.25f, 1.5f));
    EXPECT_EQ(editor.rangeMax(), 1.5f); // kept while dragging
    // One for each of the four moves, including those that were held at a limit.
    EXPECT_EQ(log, (std::vector<std::string>(4, "live")));

    release(pointOf(0.25f, 1.5f));
    EXPECT_FALSE(editor.dragging());
    EXPECT_EQ(log.back(), "done");
    EXPECT_EQ(log.size(), 5u);
    // Worked out afresh after the release, the range is the same, as the dragged key now stands at
    // 1.5.
    EXPECT_EQ(editor.rangeMax(), 1.5f);
    const std::vector<RampKey> dragged = keys();
    EXPECT_EQ(dragged.size(), 3u);
    EXPECT_TRUE(
        std::is_sorted(dragged.begin(), dragged.end(),
                       [](const RampKey& a, const RampKey& b) { return a.position < b.position; }));

    // A click on a key without moving is a finished change too.
    log.clear();
    press(pointOf(0, 0));
    release(pointOf(0, 0));
    EXPECT_EQ(log, std::vector<std::string>{"done"});
}

TEST_F(RampEditorTest, ADoubleClickAddsAfterKeysOfItsPositionOrRemovesTheKeyUnderIt) {
    editor.setValue(json::parse("[[0, 0], [0.5, 0.2], [1, 1]]"));
    // On the position of the key at 0.2, but more than 50 pixels above it, so this adds a key
    // instead of removing that one.
    doubleClick(pointOf(0.5f, 0.8f));
    ASSERT_EQ(keys().size(), 4u);
    EXPECT_EQ(keys()[1], (RampKey{0.5f, 0.2f}));
    // Exact, because 0.5 falls on a whole pixel: 8 + 0.5 * 204 = 110.
    EXPECT_EQ(keys()[2].position, 0.5f);
    EXPECT_NEAR(keys()[2].value, 0.8f, 0.01f);
    // The key just added becomes the selected one.
    EXPECT_EQ(editor.selected(), 2);
    EXPECT_EQ(log, std::vector<std::string>{"done"});

    editor.setValue(json::parse("[[0, 0], [0.5, 1.7], [1, 1]]"));
    EXPECT_EQ(editor.rangeMax(), 2.0f);
    log.clear();
    // About 4 pixels from the key's centre, which still counts as on the key.
    doubleClick(pointOf(0.5f, 1.7f) + QPoint(3, 3));
    EXPECT_EQ(keys(), (std::vector<RampKey>{{0, 0}, {1, 1}}));
    EXPECT_EQ(editor.selected(), -1);
    // Without the key at 1.7 the range falls back to 0 to 1.
    EXPECT_EQ(editor.rangeMax(), 1.0f);
    EXPECT_EQ(log, std::vector<std::string>{"done"});
}

// A ramp needs at least one key, so Delete, Backspace and a double click on a lone key change
// nothing and log nothing. With more keys, Delete removes the selected one and leaves none
// selected, so a second press cannot take away its neighbour.
TEST_F(RampEditorTest, TheLastKeyCannotBeRemoved) {
    editor.setValue(json::parse("[[0.5, 0.5]]"));
    press(pointOf(0.5f, 0.5f));
    release(pointOf(0.5f, 0.5f));
    ASSERT_EQ(editor.selected(), 0);
    // Drops the "done" of the click that selected the key.
    log.clear();
    QTest::keyClick(&editor, Qt::Key_Delete);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    doubleClick(pointOf(0.5f, 0.5f));
    EXPECT_EQ(keys(), (std::vector<RampKey>{{0.5f, 0.5f}}));
    EXPECT_TRUE(log.empty());

    editor.setValue(json::parse("[[0, 0], [0.5, 0.5], [1, 2]]"));
    press(pointOf(1, 2));
    release(pointOf(1, 2));
    log.clear();
    QTest::keyClick(&editor, Qt::Key_Delete);
    EXPECT_EQ(keys(), (std::vector<RampKey>{{0, 0}, {0.5f, 0.5f}}));
    EXPECT_EQ(editor.selected(), -1);
    EXPECT_EQ(editor.rangeMax(), 1.0f);
    QTest::keyClick(&editor, Qt::Key_Delete); // nothing selected
    EXPECT_EQ(keys().size(), 2u);
    // One entry for the two presses of Delete, since the second had nothing to remove.
    EXPECT_EQ(log, std::vector<std::string>{"done"});
}

// Goes through the preset menu: its labels in order, then two presets that replace all keys while
// the ramp stays straight.
TEST_F(RampEditorTest, PresetsReplaceTheKeysAndKeepTheMode) {
    const QList<QAction*> actions = editor.findChild<QMenu*>()->actions();
    std::vector<std::string> labels;
    for (const QAction* action : actions)
        labels.push_back(action->text().toStdString());
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Constant", "Up", "Down", "Ease", "Bell", "Taper"}));

    QTest::mouseClick(button("rampStraight"), Qt::LeftButton);
    log.clear();
    choosePreset(QStringLiteral("Bell"));
    EXPECT_EQ(editor.value(),
              json::parse(R"({"keys": [[0.0, 0.0], [0.5, 1.0], [1.0, 0.0]], "linear": true})"));
    EXPECT_TRUE(button("rampStraight")->isChecked());
    choosePreset(QStringLiteral("Constant"));
    EXPECT_EQ(keys(), (std::vector<RampKey>{{0, 1}}));
    EXPECT_EQ(log, (std::vector<std::string>{"done", "done"}));
}

TEST_F(RampEditorTest, APressInTheButtonStripSelectsNothing) {
    editor.setValue(json::parse("[[0, 0], [1, 1]]"));
    // Selects a key first, so that a press in the strip which cleared the selection would be
    // noticed.
    press(pointOf(1, 1));
    release(pointOf(1, 1));
    ASSERT_EQ(editor.selected(), 1);
    // Between Straight and Presets, where the strip has no button.
    const QRect straight = button("rampStraight")->geometry();
    const QPoint strip((straight.right() + button("rampPresets")->geometry().left()) / 2,
                       straight.center().y());
    // These two checks stop the test if a new layout puts the point on the plot or on a button,
    // where the press would mean something else.
    ASSERT_GT(strip.y(), editor.plotRect().bottom());
    ASSERT_EQ(editor.childAt(strip), nullptr);
    log.clear();
    press(strip);
    release(strip);
    EXPECT_EQ(editor.selected(), 1);
    EXPECT_FALSE(editor.dragging());
    EXPECT_TRUE(log.empty());
}

// Pixels of the top right corner of the plot, where the readout is drawn.
QImage readoutCorner(RampEditor& editor) {
    const QRect plot = editor.plotRect().toRect();
    return renderToImage(editor).copy(QRect(plot.right() - 110, plot.top() + 2, 106, 20));
}

TEST_F(RampEditorTest, TheReadoutShowsOnlyWhileDragging) {
    // Both keys lie at the bottom, so neither they nor the curve reach the corner at the top
    // right, and only the readout can change its pixels.
    editor.setValue(json::parse("[[0, 0], [1, 0]]"));
    const QImage idle = readoutCorner(editor);
    const auto changedPixels = [&idle](const QImage& seen) {
        int changed = 0;
        for (int y = 0; y < idle.height(); ++y)
            for (int x = 0; x < idle.width(); ++x)
                changed += seen.pixel(x, y) != idle.pixel(x, y);
        return changed;
    };
    press(pointOf(0, 0));
    // The press alone brings up the readout, before any move.
    EXPECT_GT(changedPixels(readoutCorner(editor)), 20);
    moveTo(pointOf(0.1f, 0));
    EXPECT_GT(changedPixels(readoutCorner(editor)), 20);
    release(pointOf(0.1f, 0));
    // The key has moved to 0.1, but along the bottom, so the corner must match pixel for pixel
    // again.
    EXPECT_EQ(readoutCorner(editor), idle);
}

// Renders the editor and looks for the curve's colour at points worked out with Ramp::evaluate.
// Finding it along the smooth ramp is not enough: where the straight ramp through the same keys
// lies elsewhere, the colour must be absent, which proves that the mode is drawn too.
TEST_F(RampEditorTest, TheCurveDrawnIsTheCoreRampsEvaluation) {
    choosePreset(QStringLiteral("Taper"));
    Ramp smooth;
    // These must be the keys of the Taper preset; if the preset changes, this list has to follow.
    smooth.keys = {{0.0f, 1.0f}, {0.7f, 0.9f}, {1.0f, 0.2f}};
    Ramp straight = smooth;
    straight.linear = true;
    const QImage image = renderToImage(editor);
    const QColor curve = theme::sliderColor(theme::yellow());
    // The curve's pen covers the pixel at a point or one beside it.
    const auto onCurve = [&](QPointF at) {
        for (const QPoint offset :
             {QPoint(0, 0), QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
            const QColor pixel = image.pixelColor(at.toPoint() + offset);
            // Allows for antialiasing: nearly opaque, and each channel within 24 of the curve's
            // colour.
            if (pixel.alpha() >= 200 && std::abs(pixel.red() - curve.red()) <= 24 &&
                std::abs(pixel.green() - curve.green()) <= 24 &&
                std::abs(pixel.blue() - curve.blue()) <= 24)
                return true;
        }
        return false;
    };
    // Points within 8 pixels of a key are left out, since what is drawn for the key could cover
    // the curve there.
    const auto nearAKey = [&](QPointF at) {
        for (const RampKey& key : smooth.keys)
            if (QLineF(at, editor.keyPoint(key)).length() < 8)
                return true;
        return false;
    };
    int checked = 0;
    int apart = 0;
    // 97 samples over 204 pixels, so about one for every two pixels.
    for (int i = 0; i <= 96; ++i) {
        const float x = static_cast<float>(i) / 96.0f;
        const QPointF point = editor.keyPoint({x, smooth.evaluate(x)});
        if (nearAKey(point))
            continue;
        EXPECT_TRUE(onCurve(point)) << i;
        ++checked;
        // Where the straight curve lies clearly apart, nothing is drawn there.
        const QPointF other = editor.keyPoint({x, straight.evaluate(x)});
        // onCurve also accepts a pixel beside the point, so the two curves must be more than 4
        // pixels apart, or the smooth one could be taken for the straight one.
        if (std::abs(other.y() - point.y()) > 4) {
            EXPECT_FALSE(onCurve(other)) << i;
            ++apart;
        }
    }
    // Guards against a loop that passes because it skipped nearly all its points.
    EXPECT_GT(checked, 70);
    EXPECT_GT(apart, 5);
}

TEST_F(RampEditorTest, EveryValueWrittenReadsBackThroughTheCoresReader) {
    // A ramp as the parameter's spec, so that the reader is asked for a ramp.
    const ParamValue spec = linearRamp(0, 1);
    const auto readBack = [&spec](const json& value) {
        const ParamValue read = readParamValue(value, &spec, "profile");
        // Throws, and so fails the test, if the reader made another kind of value.
        return std::get<Ramp>(read);
    };
    // Chosen for what a round trip could spoil: floats that are not exact, two keys at one
    // position and a negative value.
    editor.setValue(json::parse("[[0, 1], [0.7, 0.9], [0.7, 0.3], [1, -0.25]]"));
    Ramp read = readBack(editor.value());
    EXPECT_EQ(read.keys, keys());
    EXPECT_FALSE(read.linear);

    QTest::mouseClick(button("rampStraight"), Qt::LeftButton);
    read = readBack(editor.value());
    EXPECT_EQ(read.keys, keys());
    EXPECT_TRUE(read.linear);

    // Moves the first of the two keys at 0.7 to a place given by pixels, so its floats are no
    // round numbers.
    press(pointOf(0.7f, 0.9f));
    moveTo(pointOf(0.6f, 0.33f) + QPoint(1, 0));
    release(pointOf(0.6f, 0.33f));
    doubleClick(pointOf(0.15f, 0.4f));
    read = readBack(editor.value());
    EXPECT_EQ(read.keys, keys());
    // The four keys from above and the one added by the double click.
    EXPECT_EQ(read.keys.size(), 5u);
    EXPECT_TRUE(read.linear);

    // A single key: one pair, which the reader must not take for a vector.
    choosePreset(QStringLiteral("Constant"));
    read = readBack(editor.value());
    EXPECT_EQ(read.keys, (std::vector<RampKey>{{0, 1}}));
    EXPECT_TRUE(read.linear);
}

} // namespace
} // namespace velloran::app
