#pragma once

#include "../../ui/tests/qtPrinters.h"
#include "app/overlay/LookCard.h"

#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;

namespace velloran::app {

class ColorEditor;
class ValueSlider;

namespace looktest {

// Signal name to how often it was emitted, the signals never emitted left out.
using SignalCounts = std::map<std::string, int>;

// A card at its hinted size, shown on the offscreen platform so that its rows have geometry,
// with a spy on each of its eight signals.
class LookCardTest : public ::testing::Test {
protected:
    LookCardTest();
    ~LookCardTest() override;

    // The child of that object name; a failure when there is none.
    template <class T>
    T* find(const char* name) {
        T* child = card.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    ValueSlider* slider(const char* name);

    // The signals emitted since the last call (or the start), then forgets them.
    SignalCounts takeSignals();
    // The arguments of every emission of a signal since the last takeSignals.
    QList<QList<QVariant>> arguments(const char* signal) const;

    // Lays the card out again at its hinted size (after pages or rows changed).
    void relayout();
    // A drag on the track from one value to another in `moves` steps, then the release.
    void drag(ValueSlider* slider, double from, double to, int moves = 4);
    // Types the value into the slider's inline editor and presses Return.
    void typeValue(ValueSlider* slider, double value);
    // Presses the segment of that index.
    void pressSegment(Segmented* strip, int index);
    // Picks the item with that text from the combo's popup list.
    void chooseItem(QComboBox* box, const QString& text);
    // Types "#rrggbb" into the editor's field and presses Return, the focus left where it was.
    void typeColor(ColorEditor* editor, const QString& hex);
    bool shown(const QWidget* widget) const;

    LookCard card;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    std::vector<std::string> signalNames;
};

// Surfaces of every kind: the scalp (skin), a prop (default) and an eye.
std::vector<LookCard::SurfaceEntry> threeSurfaces();

} // namespace looktest
} // namespace velloran::app
