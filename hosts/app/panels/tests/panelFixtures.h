#pragma once

#include "app/document/GroomDocument.h"
#include "app/panels/ParamPanel.h"
#include "app/ui/tests/qtPrinters.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class QMenu;

namespace velloran::app {
class ValueSlider;
} // namespace velloran::app

namespace velloran::app::paneltest {

// Registers (once) the probe type "P", at behaviour version 2: a Curves input "strands" passed
// through, failing with "halted: its halt switch is on" while "halt" is set and refusing (as
// a graph error) a "tilt" above 8 with "a tilt above 8° is refused", and a parameter
// for every key the panel reads, in this order: ungrouped the fraction "amount" (0.5), the
// written "writes" (clumpId), the read "reads" (lockId), the optional read "weightFrom"
// (weight), the colour field "tint", the vec3 "offset", the ramp "profile", the bool "halt",
// the text "caption" and the map reference "source" (a read-only row); in "Shape" the angle "tilt"
// (2, soft range 0 to 10), the int "steps" (1) and the mappable "density" (1); in "Look" "gain" (1,
// a minimum of 0 only), the fraction "spread" (0.25) and the bare "reach" (0.5), each with its unit
// only while steps is 2, and "gravity" (9.8, a length); in "Curl" the bool "tight" (shown while
// style is curly) and "tightness" (0.5, shown while tight is true); advanced the choice "style"
// (plain, curly) and "jitter". Also registers "OneGroup": three floats, two in the group "Only",
// one advanced.
void registerProbes();

// The fixture graph: Scalp1 -> Scatter1 -> P1 -> P2 -> Guides1 (ToGuides) -> Sim1 (Simulate)
// -> Strands1 (ToStrands) -> Output, with the Value node V1 feeding P1's exposed "gain" and P2
// saved at version 1.
std::string fixtureGraphText();

// A new groom on an 8 x 8 grid scalp with the fixture graph (the probes registered first).
std::unique_ptr<GroomDocument> fixtureDocument();

// The signals of a panel as texts, in the order they came: "edited", "dragging true",
// "dragging false", "message <text>", "notice <text>", "paint <node>.<param>".
class SignalLog {
public:
    explicit SignalLog(ParamPanel& panel);
    QStringList take();
    const QStringList& events() const { return events_; }

private:
    QStringList events_;
};

// The fixture document in a 340 x 900 panel that is shown.
class PanelTest : public ::testing::Test {
protected:
    PanelTest();

    // The row of the parameter; fails the test when there is none.
    const ParamPanel::Row& row(const std::string& name) const;
    // The number slider of the row.
    ValueSlider* slider(const std::string& name) const;
    // The row widget, watched for its deletion by a rebuild.
    QPointer<QWidget> watch(const std::string& name) const;
    // The node's explicit value in the graph JSON (null when none).
    nlohmann::json stored(const std::string& node, const std::string& param) const;
    // The labels of the undo steps up to the undo position.
    std::vector<std::string> undoLabels() const;

    std::unique_ptr<GroomDocument> document = fixtureDocument();
    ParamPanel panel;
    SignalLog log{panel};
};

// Runs `act` on the popup menu once one opens, from the event loop the menu runs.
void whenMenuOpens(std::function<void(QMenu&)> act);
// Chooses the menu's action of that text with the keyboard.
void chooseAction(QMenu& menu, const QString& text);

// Processes the events of `turns` turns of the event loop.
void turnEventLoop(int turns = 1);

} // namespace velloran::app::paneltest
