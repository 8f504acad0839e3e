#pragma once

#include "../../ui/tests/qtPrinters.h"
#include "app/panels/LookPanel.h"

#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;

namespace velloran::app {

class ValueSlider;

namespace looktest {

// Signal name to how often it was emitted, the signals never emitted left out.
using SignalCounts = std::map<std::string, int>;

// A panel 380 wide (the Look Settings slot's width), shown on the offscreen platform so that
// its rows have geometry, with a spy on each of its three signals.
class LookPanelTest : public ::testing::Test {
protected:
    LookPanelTest();
    ~LookPanelTest() override;

    // The child of that object name; a failure when there is none.
    template <class T>
    T* find(const char* name) {
        T* child = panel.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    ValueSlider* slider(const char* name) { return find<ValueSlider>(name); }
    QComboBox* combo(const char* name) { return find<QComboBox>(name); }

    // The signals emitted since the last call (or the start), then forgets them.
    SignalCounts takeSignals();
    // The arguments of every surfaceChanged since the last takeSignals.
    QList<QList<QVariant>> surfaceChanges() const { return surfaceSpy; }

    // A drag on the track from one value to another in `moves` steps, then the release;
    // returns how many value changes the slider reported.
    int drag(ValueSlider* slider, double from, double to, int moves = 4);
    // Types the value into the slider's inline editor and presses Return.
    void typeValue(ValueSlider* slider, double value);
    // Picks the item with that text from the combo's popup list.
    void chooseItem(QComboBox* box, const QString& text);
    // Clicks the check box in its middle.
    void click(QWidget* box);
    // Lays the panel out again after rows were shown or hidden.
    void relayout();

    LookPanel panel;
    QSignalSpy materialSpy{&panel, &LookPanel::materialChanged};
    QSignalSpy lightingSpy{&panel, &LookPanel::lightingChanged};
    QSignalSpy surfaceSpy{&panel, &LookPanel::surfaceChanged};
};

// The scalp (skin, with an albedo map), a prop (default) and an eye.
std::vector<LookPanel::SurfaceEntry> threeSurfaces();

} // namespace looktest
} // namespace velloran::app
