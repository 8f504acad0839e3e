/*
 * Builds the slider rows for numbers and turns slider drags and live ramp or colour edits into one
 * recorded change per gesture. The value from before the gesture waits in liveStartValue_ while
 * the steps go through commitParam with false; finishGesture then records the change from that
 * start to the document's present value. Sliders announce the start and end of a drag themselves,
 * while editLive works them out from its live flag.
 */
#include "app/panels/ParamPanel.h"

#include "app/document/GroomDocument.h"
#include "app/panels/conditionHolds.h"
#include "app/panels/detail/jsonFields.h"
#include "app/panels/paramValueFormat.h"
#include "app/panels/paramValueText.h"
#include "app/panels/softRangeAround.h"
#include "app/ui/ColorEditor.h"
#include "app/ui/RampEditor.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velloran::app {

QWidget* ParamPanel::numberEditor(Row& row, const nlohmann::json& param,
                                  const nlohmann::json& value, const QString& caption) {
    const bool integer = row.kind == "int";
    auto* slider = new ValueSlider(content_);
    slider->setStacked(true);
    slider->setCaption(caption);
    slider->setFill(integer ? theme::purple() : theme::blue());

    std::string unit = detail::textField(param, "unit");
    if (const nlohmann::json* unitWhen = detail::jsonField(param, "unitWhen");
        unitWhen && !unitWhen->is_null()) {
        const std::string controller = detail::textField(*unitWhen, "param");
        row.unitWhenHeld = conditionHolds(*unitWhen, document_->paramValue(node_, controller));
        // A unit tied to a condition on another param is dropped while the condition fails. The
        // row keeps the condition and its result, so the unit shown can be traced to them.
        if (!row.unitWhenHeld)
            unit.clear();
        row.unitWhen = *unitWhen;
    }
    row.unit = unit;
    const std::string shownUnit = unit == "length" && row.name == "gravity" ? "acceleration" : unit;
    int decimals = -1;
    if (const nlohmann::json* given = detail::numberField(param, "decimals"))
        decimals = int(std::clamp(given->get<double>(), -1.0, 12.0));
    const ValueFormat format = paramValueFormat(shownUnit, integer, decimals);
    // The slider works in shown numbers, which are stored numbers times this scale. With a scale
    // of 100, a stored 0.25 is shown as 25.
    row.scale = format.scale;

    const nlohmann::json* defaultNumber = detail::numberField(param, "default");
    const double fallback = (defaultNumber ? defaultNumber->get<double>() : 0.0) * format.scale;
    const nlohmann::json* softMin = detail::numberField(param, "softMin");
    const nlohmann::json* softMax = detail::numberField(param, "softMax");
    // The soft range counts only when both ends are given; with one or none, a range around the
    // default is used.
    const auto [low, high] = softMin && softMax ? std::pair(softMin->get<double>() * format.scale,
                                                            softMax->get<double>() * format.scale)
                                                : softRangeAround(fallback);
    const nlohmann::json* hardMin = detail::numberField(param, "min");
    const nlohmann::json* hardMax = detail::numberField(param, "max");
    slider->setRange(low, high);
    if (integer) {
        slider->setInteger(true);
    } else {
        slider->setDecimals(format.decimals);
        // One step is a 200th of the range but at least 0.001: a range of 0 to 10 steps by 0.05,
        // while 0 to 0.1 would give 0.0005 and gets 0.001.
        slider->setStep(std::max((high - low) / 200.0, 0.001));
    }
    // A missing hard limit becomes -1e9 or 1e9 in shown numbers, without the scale.
    slider->setLimits(hardMin ? hardMin->get<double>() * format.scale : -1e9,
                      hardMax ? hardMax->get<double>() * format.scale : 1e9);
    slider->setFormatter(
        [format, integer](double shown) { return paramValueText(format, integer, shown); });
    // Set before the signals are connected, so that the starting value does not reach dragValue as
    // an edit.
    slider->setValue(value.is_number() ? value.get<double>() * format.scale : fallback);

    const std::string name = row.name;
    const double scale = format.scale;
    connect(slider, &ValueSlider::pressed, this, [this, name] { dragStarted(name); });
    connect(slider, &ValueSlider::valueChanged, this,
            [this, name, integer, scale](double shown) { dragValue(name, integer, scale, shown); });
    connect(slider, &ValueSlider::released, this, [this, name] { dragEnded(name); });
    row.editors.push_back(slider);
    return slider;
}

void ParamPanel::dragStarted(const std::string& name) {
    const HandlerScope handler(*this);
    dragActive_ = true;
    gestureParam_ = name;
    gestureRefused_ = false;
    // The old value has to be read here, before the first step changes the document, or
    // finishGesture would have no true start to record from.
    if (document_ && !node_.empty())
        liveStartValue_ = document_->paramValue(node_, name);
    emit dragging(true);
}

void ParamPanel::dragValue(const std::string& name, bool integer, double scale, double shown) {
    if (building_)
        return;
    // Rounding makes 2.6 a JSON integer 3. Other numbers go back to stored units, so 25 shown at a
    // scale of 100 is committed as 0.25.
    commitParam(name, integer ? nlohmann::json(std::lround(shown)) : nlohmann::json(shown / scale),
                false);
}

void ParamPanel::dragEnded(const std::string& name) {
    const HandlerScope handler(*this);
    dragActive_ = false;
    emit dragging(false);
    // edited() follows only when finishGesture accepted the change; a removed node or a refused
    // record sends none.
    if (document_ && !node_.empty() && finishGesture(name))
        emit edited();
}

void ParamPanel::editRampLive(const std::string& name, bool live) {
    if (building_)
        return;
    // The row is looked up by name at each signal, since a rebuild may have replaced it, and its
    // editor holds the value to commit.
    if (const Row* row = findRow(name); row && row->rampEditor)
        editLive(name, row->rampEditor->value(), live);
}

void ParamPanel::editColorLive(const std::string& name, bool live) {
    if (building_)
        return;
    if (const Row* row = findRow(name); row && row->colorEditor) {
        const std::array<float, 3> color = row->colorEditor->color();
        editLive(name, nlohmann::json::array({color[0], color[1], color[2]}), live);
    }
}

// Takes live as true for the steps of a gesture and false for its end or for a lone edit. Calls
// with true, true, false save the start once, commit three values without recording and then
// finish the gesture.
void ParamPanel::editLive(const std::string& name, const nlohmann::json& value, bool live) {
    const HandlerScope handler(*this);
    // A final call with no gesture open is a single edit, which has no start value to compare with
    // and is committed at once.
    if (!live && !liveEditActive_) {
        commitParam(name, value, true);
        return;
    }
    if (live && !liveEditActive_) {
        liveStartValue_ =
            document_ && !node_.empty() ? document_->paramValue(node_, name) : nlohmann::json();
        liveEditActive_ = true;
        gestureParam_ = name;
        gestureRefused_ = false;
    }
    // The closing call commits its value too, before finishing, because it may differ from that of
    // the last live step.
    commitParam(name, value, false);
    if (live)
        return;
    liveEditActive_ = false;
    if (document_ && !node_.empty())
        finishGesture(name);
}

// Returns whether the gesture ended without an error on a node that still exists. The caller must
// have tested document_, which is used here without a check.
bool ParamPanel::finishGesture(const std::string& name) {
    // Read and cleared before the early returns, so that a refusal in this gesture does not carry
    // over into the next.
    const bool refused = std::exchange(gestureRefused_, false);
    // A node removed during the gesture has no step to take: its removal is the step.
    if (!document_->node(node_)) {
        scheduleRebuild();
        return false;
    }
    // Lands a value the preview hook kept, and records nothing when it equals the start.
    if (const std::string error = document_->recordParamChange(node_, name, liveStartValue_,
                                                               document_->paramValue(node_, name));
        !error.empty()) {
        emit message(QString::fromStdString(error));
        scheduleRebuild();
        return false;
    }
    // A refused step is still shown by the editor under the pointer: show the document's value.
    if (refused)
        scheduleRebuild();
    return true;
}

} // namespace velloran::app
