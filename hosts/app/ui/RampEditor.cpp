/*
 * Keeps a ramp, its view range and a selected key index in step while the user edits the curve.
 * keyPoint maps keys to pixels and keyAt maps pixels back, so painting, hit tests and dragging
 * share one rectangle and range. Values set from outside and presets both go through loadKeys,
 * which sorts the keys, clears the selection and refits the range. A press picks a key, moves
 * write it straight into the ramp, and the release refits the range. The ramp keeps at least one
 * key, and the selected index holds only for the current key order.
 */
#include "app/ui/RampEditor.h"

#include "app/ui/RoundButton.h"
#include "app/ui/brushList.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "graph/ParamValueJson.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

struct RampPreset {
    const char* name;
    std::vector<RampKey> keys;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<RampPreset>& rampPresets() {
    static const std::vector<RampPreset> presets = {
        {"constant", {{0.0f, 1.0f}}},
        {"up", {{0.0f, 0.0f}, {1.0f, 1.0f}}},
        {"down", {{0.0f, 1.0f}, {1.0f, 0.0f}}},
        {"ease", {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}}},
        {"bell", {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}}},
        {"taper", {{0.0f, 1.0f}, {0.7f, 0.9f}, {1.0f, 0.2f}}},
    };
    return presets;
}

// The keys of a JSON array: each element of exactly two numbers, both finite as 32-bit floats.
std::vector<RampKey> rampKeysOf(const nlohmann::json& elements) {
    std::vector<RampKey> keys;
    // No array means no keys; loadKeys then puts in the default key.
    if (!elements.is_array())
        return keys;
    for (const nlohmann::json& element : elements) {
        // The size is tested before the indexing, because [] on a const JSON array does not check
        // its bounds. [[0, 1], [0.5], ["a", 2]] gives the one key (0, 1).
        if (!element.is_array() || element.size() != 2 || !element[0].is_number() ||
            !element[1].is_number())
            continue;
        // 1e39 is a finite double but an infinite float: the view range could not hold it.
        const RampKey key{static_cast<float>(element[0].get<double>()),
                          static_cast<float>(element[1].get<double>())};
        if (std::isfinite(key.position) && std::isfinite(key.value))
            keys.push_back(key);
    }
    return keys;
}

// The common look of the three strip buttons. The parent owns the button; in both colour calls the
// first colour is for unchecked, the second for checked.
RoundButton* stripButton(const QString& label, const QString& tip, QWidget* parent) {
    auto* button = new RoundButton(parent);
    button->setText(label);
    button->setToolTip(tip);
    button->setDiameter(24);
    button->setRadius(8);
    button->setPadding(10);
    button->setFontSize(12);
    button->setFontWeight(700);
    button->setFill(QColor(255, 255, 255, 20), theme::accent(theme::blue()));
    button->setTextColors(theme::textSoft(), theme::accentText(Qt::white));
    return button;
}

QColor curveColor() { return theme::sliderColor(theme::yellow()); }

} // namespace

RampEditor::RampEditor(QWidget* parent) : QWidget(parent) {
    // Delete and Backspace reach keyPressEvent only while the editor has the keyboard focus.
    setFocusPolicy(Qt::ClickFocus);
    setMinimumHeight(126);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the strip to the bottom; the space above it is where paintEvent draws the
    // plot.
    layout->addStretch(1);
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(0, 4, 0, 0);
    strip->setSpacing(6);
    smoothButton_ = stripButton(
        QStringLiteral("Smooth"),
        QStringLiteral(
            "A monotone cubic through the keys: no overshoot, flat at peaks and valleys"),
        this);
    smoothButton_->setObjectName(QStringLiteral("rampSmooth"));
    straightButton_ = stripButton(QStringLiteral("Straight"),
                                  QStringLiteral("Straight segments between the keys"), this);
    straightButton_->setObjectName(QStringLiteral("rampStraight"));
    presetsButton_ = stripButton(QStringLiteral("Presets"),
                                 QStringLiteral("Replace the curve with a preset"), this);
    presetsButton_->setObjectName(QStringLiteral("rampPresets"));
    // Each button toggles itself on a click and no group ties the two together, so showMode has to
    // set both.
    smoothButton_->setCheckable(true);
    straightButton_->setCheckable(true);
    strip->addWidget(smoothButton_);
    strip->addWidget(straightButton_);
    strip->addStretch(1);
    strip->addWidget(presetsButton_);
    layout->addLayout(strip);

    presetsMenu_ = new QMenu(this);
    presetsMenu_->setObjectName(QStringLiteral("rampPresetsMenu"));
    for (const RampPreset& preset : rampPresets()) {
        const std::vector<RampKey>& keys = preset.keys;
        // The lambda captures a copy of the keys, so each action carries its own preset.
        presetsMenu_->addAction(theme::brushLabel(preset.name), this,
                                [this, keys] { applyPreset(keys); });
    }
    connect(smoothButton_, &RoundButton::clicked, this, [this] { setLinear(false); });
    connect(straightButton_, &RoundButton::clicked, this, [this] { setLinear(true); });
    connect(presetsButton_, &RoundButton::clicked, this, [this] {
        presetsMenu_->popup(presetsButton_->mapToGlobal(QPoint(0, presetsButton_->height() + 4)));
    });
    // Comes last: setValue ends in showMode, which needs both mode buttons to exist.
    setValue(nlohmann::json::array({nlohmann::json::array({0.0, 1.0})}));
}

void RampEditor::setValue(const nlohmann::json& value) {
    // Stays null for an object without "keys" and for JSON that is neither object nor array; these
    // load as the default key, in Smooth mode.
    const nlohmann::json* elements = nullptr;
    bool linear = false;
    if (value.is_object()) {
        const auto keys = value.find("keys");
        if (keys != value.end()) {
            elements = &*keys;
            // Anything but true is Smooth.
            const auto mode = value.find("linear");
            linear = mode != value.end() && mode->is_boolean() && mode->get<bool>();
        }
    } else if (value.is_array()) {
        elements = &value;
    }
    loadKeys(elements ? rampKeysOf(*elements) : std::vector<RampKey>());
    // loadKeys leaves the mode alone, so it is set here. {"keys": [[0, 0], [1, 2]], "linear":
    // true} gives a Straight ramp with a view range of 0 to 2.
    ramp_.linear = linear;
    showMode();
    update();
}

nlohmann::json RampEditor::value() const { return writeParamValue(ramp_); }

// The 32 px taken off the height leave room for the button strip. At the minimum height of 126 the
// plot ends at y 95, and the 24 px buttons start near y 102.
QRectF RampEditor::plotRect() const { return QRectF(1, 1, width() - 2, height() - 32); }

// Keys on the border of the range are drawn as dots of radius 5 plus half the pen width, at most 6
// px; the 7 px margin keeps them inside the plot.
QRectF RampEditor::innerRect() const { return plotRect().adjusted(7, 7, -7, -7); }

// Pixel y grows downwards, so values are measured up from the bottom edge. In a 220 by 140 widget
// the inner rectangle is 204 by 94 at (8, 8); with the range 0 to 1, the key (0.5, 0.5) lands on
// (110, 55).
QPointF RampEditor::keyPoint(const RampKey& key) const {
    const QRectF inner = innerRect();
    const double span = std::max(0.000001, double(rangeMax_) - double(rangeMin_));
    return QPointF(inner.left() + inner.width() * key.position,
                   inner.bottom() - inner.height() * (key.value - rangeMin_) / span);
}

// The inverse of keyPoint. Dividing by at least 1 px keeps a collapsed widget from dividing by
// zero. A pointer outside the plot gives the nearest border: with the range 0 to 1 and the bottom
// at y 102, y 0 works out at about 1.09 and becomes 1.
RampKey RampEditor::keyAt(const QPointF& point) const {
    const QRectF inner = innerRect();
    const double position = (point.x() - inner.left()) / std::max(1.0, inner.width());
    const double value = rangeMin_ + (double(rangeMax_) - double(rangeMin_)) *
                                         (inner.bottom() - point.y()) /
                                         std::max(1.0, inner.height());
    // The value is narrowed to float before it is clamped, so rounding cannot carry it past the
    // range.
    return RampKey{static_cast<float>(std::clamp(position, 0.0, 1.0)),
                   std::clamp(static_cast<float>(value), rangeMin_, rangeMax_)};
}

int RampEditor::keyUnder(const QPointF& point) const {
    int nearest = -1;
    // Serves as the reach and as the best distance so far. The strict comparison below leaves out
    // a key exactly 12 px away and keeps the earlier of two equally near keys.
    double nearestDistance = 12;
    for (std::size_t i = 0; i < ramp_.keys.size(); ++i) {
        const QPointF offset = keyPoint(ramp_.keys[i]) - point;
        const double distance = std::hypot(offset.x(), offset.y());
        if (distance < nearestDistance) {
            nearest = static_cast<int>(i);
            nearestDistance = distance;
        }
    }
    return nearest;
}

void RampEditor::loadKeys(std::vector<RampKey> keys) {
    if (keys.empty())
        keys = {{0.0f, 1.0f}};
    ramp_.keys = std::move(keys);
    ramp_.sortKeys();
    // The old index would point at some other key, or past the end of the new list.
    selected_ = -1;
    fitRange();
}

// Fits the view to the key values in half steps, with 0 to 1 as the least it shows. Values from
// -0.3 to 1.2 give -0.5 to 1.5.
void RampEditor::fitRange() {
    float lo = 0.0f;
    float hi = 1.0f;
    for (const RampKey& key : ramp_.keys) {
        lo = std::min(lo, key.value);
        hi = std::max(hi, key.value);
    }
    // During a drag the range may only grow. Shrinking it would change the scale keyAt uses, and
    // the dragged key would jump under a still pointer.
    if (dragging_) {
        rangeMin_ = std::min(rangeMin_, lo);
        rangeMax_ = std::max(rangeMax_, hi);
        return;
    }
    rangeMin_ = lo < 0.0f ? std::floor(2.0f * lo) / 2.0f : 0.0f;
    rangeMax_ = hi > 1.0f ? std::ceil(2.0f * hi) / 2.0f : 1.0f;
}

// setChecked does not emit clicked, so this cannot call back into setLinear.
void RampEditor::showMode() {
    smoothButton_->setChecked(!ramp_.linear);
    straightButton_->setChecked(ramp_.linear);
}

void RampEditor::setLinear(bool linear) {
    // A click on the button that is on has just turned it off.
    if (ramp_.linear == linear) {
        showMode();
        return;
    }
    ramp_.linear = linear;
    showMode();
    update();
    emit edited(false);
}

// Needs a valid selection and at least two keys; both callers check this first. They also do the
// repaint and emit the signal.
void RampEditor::removeSelected() {
    ramp_.keys.erase(ramp_.keys.begin() + selected_);
    selected_ = -1;
    fitRange();
}

// Replaces the keys but keeps the Smooth or Straight mode.
void RampEditor::applyPreset(const std::vector<RampKey>& keys) {
    loadKeys(keys);
    showMode();
    update();
    emit edited(false);
}

QSize RampEditor::sizeHint() const { return QSize(220, 140); }

void RampEditor::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !plotRect().contains(event->position())) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A press on an empty part of the plot gives -1, which clears the selection and starts no
    // drag.
    selected_ = keyUnder(event->position());
    dragging_ = selected_ >= 0;
    update();
}

void RampEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before fitRange, which would otherwise only widen. Once a lone key at 1.8 has been
    // dragged down to 0.6, the range goes from 0 to 2 back to 0 to 1.
    dragging_ = false;
    fitRange();
    update();
    emit edited(false);
}

// Qt delivers a press and a release before the double-click, so a key hit here was already
// selected and its drag has ended.
void RampEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !plotRect().contains(event->position())) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const int hit = keyUnder(event->position());
    if (hit >= 0) {
        // The last key stays, since the ramp must not become empty.
        if (ramp_.keys.size() < 2)
            return;
        selected_ = hit;
        removeSelected();
    } else {
        // keyAt clamps to the view range, so a new key needs no refit.
        const RampKey added = keyAt(event->position());
        ramp_.keys.push_back(added);
        ramp_.sortKeys();
        // Sorting may have moved the new key, so its index is looked up by value; among equal keys
        // the first is selected.
        selected_ = static_cast<int>(std::find(ramp_.keys.begin(), ramp_.keys.end(), added) -
                                     ramp_.keys.begin());
    }
    update();
    emit edited(false);
}

void RampEditor::mouseMoveEvent(QMouseEvent* event) {
    // Both are tested because new keys or a Delete in the middle of a drag clear the selection
    // while dragging_ stays set.
    if (!dragging_ || selected_ < 0) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    RampKey key = keyAt(event->position());
    const std::size_t index = static_cast<std::size_t>(selected_);
    // The keys keep their order while one is dragged.
    if (index > 0)
        key.position = std::max(key.position, ramp_.keys[index - 1].position);
    if (index + 1 < ramp_.keys.size())
        key.position = std::min(key.position, ramp_.keys[index + 1].position);
    // The position now lies between its neighbours, so no sort is needed and selected_ stays
    // right. With neighbours at 0.2 and 0.6, a pointer at 0.75 gives 0.6; two keys may share a
    // position.
    ramp_.keys[index] = key;
    update();
    emit edited(true);
}

void RampEditor::keyPressEvent(QKeyEvent* event) {
    const bool removal = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    // Other keys, and a removal that cannot be done, go to the base class, which leaves them for
    // the parent widget.
    if (!removal || selected_ < 0 || ramp_.keys.size() < 2) {
        QWidget::keyPressEvent(event);
        return;
    }
    removeSelected();
    update();
    emit edited(false);
}

void RampEditor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 14));
    painter.drawRoundedRect(plot, 10, 10);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme::washSoft(), 1));
    for (const float position : {0.25f, 0.5f, 0.75f})
        painter.drawLine(keyPoint({position, rangeMin_}), keyPoint({position, rangeMax_}));
    for (float level = std::ceil(2.0f * rangeMin_) / 2.0f; level <= rangeMax_ + 0.0001f;
         level += 0.5f) {
        // Halves are exact as floats, so the levels 0 and 1 can be compared directly.
        const bool edge = level == 0.0f || level == 1.0f;
        painter.setPen(QPen(edge ? theme::textMuted() : theme::washSoft(), 1));
        painter.drawLine(keyPoint({0.0f, level}), keyPoint({1.0f, level}));
    }

    QPainterPath curve;
    // 97 samples, with both ends included; 24, 48 and 72 fall exactly on the quarter lines. In a
    // 220 px wide editor they lie about 2 px apart.
    for (int i = 0; i <= 96; ++i) {
        const float x = static_cast<float>(i) / 96.0f;
        const QPointF point = keyPoint({x, ramp_.evaluate(x)});
        if (i == 0)
            curve.moveTo(point);
        else
            curve.lineTo(point);
    }
    const QColor color = curveColor();
    // A copy, so that the edges which close the fill are not stroked with the curve. The fill
    // reaches down to the bottom of the range, not to the 0 line.
    QPainterPath fill = curve;
    fill.lineTo(keyPoint({1.0f, rangeMin_}));
    fill.lineTo(keyPoint({0.0f, rangeMin_}));
    fill.closeSubpath();
    QColor fillColor = color;
    fillColor.setAlpha(40);
    painter.setPen(Qt::NoPen);
    painter.fillPath(fill, fillColor);
    painter.strokePath(curve, QPen(color, 2));

    for (std::size_t i = 0; i < ramp_.keys.size(); ++i) {
        if (static_cast<int>(i) == selected_) {
            painter.setPen(QPen(theme::text(), 2));
            painter.setBrush(theme::text());
        } else {
            painter.setPen(QPen(theme::ink(), 1.5));
            painter.setBrush(color);
        }
        painter.drawEllipse(keyPoint(ramp_.keys[i]), 5, 5);
    }

    // The readout shows only during a drag, with two decimals: (0.333, 1) reads "0.33, 1.00".
    if (dragging_ && selected_ >= 0) {
        const RampKey& key = ramp_.keys[static_cast<std::size_t>(selected_)];
        painter.setFont(theme::monoFont(11, 500));
        painter.setPen(theme::textSoft());
        painter.drawText(plot.adjusted(8, 4, -8, -4), Qt::AlignRight | Qt::AlignTop,
                         QStringLiteral("%1, %2").arg(QString::number(key.position, 'f', 2),
                                                      QString::number(key.value, 'f', 2)));
    }
}

} // namespace velloran::app
