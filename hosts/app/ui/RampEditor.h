#pragma once

#include "strands/Ramp.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <nlohmann/json_fwd.hpp>

class QMenu;

namespace velloran::app {

class RoundButton;

// The curve editor of a ramp value: keys (position 0..1, value) drawn as the core's ramp,
// Smooth or Straight, added by double-click, dragged, removed by double-click or Delete, and
// replaced by presets. User changes emit `edited`; setValue emits nothing.
class RampEditor : public QWidget {
    Q_OBJECT

public:
    explicit RampEditor(QWidget* parent = nullptr);

    // A bare array of [position, value] pairs (Smooth) or an object with "keys" and "linear".
    // Elements that are not two numbers finite as 32-bit floats are skipped; no key left gives
    // the single key (0, 1). Emits nothing.
    void setValue(const nlohmann::json& value);
    // The ramp's JSON form: a bare array when Smooth, {"keys", "linear": true} when Straight.
    nlohmann::json value() const;

    const Ramp& ramp() const { return ramp_; }
    // The selected key's index, -1 for none.
    int selected() const { return selected_; }
    bool dragging() const { return dragging_; }
    float rangeMin() const { return rangeMin_; }
    float rangeMax() const { return rangeMax_; }
    // Where the curve is drawn; the buttons sit below it.
    QRectF plotRect() const;
    QPointF keyPoint(const RampKey& key) const;

    QSize sizeHint() const override;

signals:
    // True for each move of a dragged key, false for every finished change.
    void edited(bool live);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF innerRect() const;
    // Clamped to 0..1 and to the view range.
    RampKey keyAt(const QPointF& point) const;
    // The nearest key within 12 px, the lower index on a tie; -1 for none.
    int keyUnder(const QPointF& point) const;
    void loadKeys(std::vector<RampKey> keys);
    void fitRange();
    void setLinear(bool linear);
    void showMode();
    void removeSelected();
    void applyPreset(const std::vector<RampKey>& keys);

    Ramp ramp_;
    float rangeMin_ = 0.0f;
    float rangeMax_ = 1.0f;
    int selected_ = -1;
    bool dragging_ = false;
    RoundButton* smoothButton_ = nullptr;
    RoundButton* straightButton_ = nullptr;
    RoundButton* presetsButton_ = nullptr;
    QMenu* presetsMenu_ = nullptr;
};

} // namespace velloran::app
