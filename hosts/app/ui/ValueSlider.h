#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace velloran::app {

// The application's numeric control: a thin painted track with a caption and a value text.
// Clicking or dragging on the track sets the value (absolute), dragging elsewhere moves it
// (relative, a tenth as fast with Shift), the wheel steps it, and a click on the value text or a
// double click opens an inline editor. The track spans a soft range that a typed or set value
// beyond it widens; no value ever leaves the hard limits. Every user gesture is bracketed by
// `pressed` and `released`, with `valueChanged` for each change in between; setters emit
// nothing.
class ValueSlider : public QWidget {
    Q_OBJECT

public:
    using Formatter = std::function<QString(double)>;

    explicit ValueSlider(QWidget* parent = nullptr);

    // The soft range; hi is raised to lo + 1e-9 at least. The value is not moved into it.
    void setRange(double lo, double hi);
    // The hard limits; hi is raised to lo at least.
    void setLimits(double lo, double hi);
    // Snapped to the hard limits (and to a whole number in integer mode), the soft range widened
    // to hold it. A NaN leaves the value as it was.
    void setValue(double value);
    // Drags and track clicks snap to multiples of the step from the range's start; 0: none.
    void setStep(double step);
    // Whole values only; switching it on makes a missing step 1.
    void setInteger(bool integer);
    // Decimals of the default value text; negative counts as 0.
    void setDecimals(int decimals);
    // The value text; an empty function restores the default (integers, or trimmed decimals).
    void setFormatter(Formatter formatter);
    // The track fill, unless the theme forces one slider colour.
    void setFill(const QColor& color);
    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }
    // Caption above the track instead of beside it.
    void setStacked(bool stacked);
    // The track's length when the caption is beside it.
    void setTrackWidth(int width);
    // The value text's width when the caption is beside the track; 0 or less: no value text.
    void setValueWidth(int width);
    // Replaces the editor's text while it is shown.
    void setEditText(const QString& text);

    double value() const { return value_; }
    double minimum() const { return min_; }
    double maximum() const { return max_; }
    double step() const { return step_; }
    // The value as the slider shows it.
    QString valueText() const;
    bool editing() const;
    // The editor's text while editing, else empty.
    QString editText() const;

    // Opens the inline editor holding the value at six or more decimals.
    void beginEdit();
    // Stores the typed number and closes the editor; false, with the editor left open, when the
    // text is not a finite number (said by a status tip "Type a number") or nothing is being
    // edited.
    bool commitEdit();
    // Closes the editor; the value stays.
    void cancelEdit();

    QRect trackRect() const;
    // The value text's rectangle; empty beside the track without value text.
    QRect valueRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(double value);
    void pressed();
    void released();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Clamped to the hard limits, whole in integer mode; the step is not applied.
    double snapped(double value) const;
    // The nearest multiple of the step from the range's start.
    double stepped(double value) const;
    // A user's value: clamped to the soft range, snapped, and signalled when it changed.
    void setLiveValue(double value);
    void setFromX(double x);
    void placeEditor();
    QString defaultText(double value) const;

    double min_ = 0;
    double max_ = 1;
    double value_ = 0.5;
    double step_ = 0;
    double hardMin_ = -1e300;
    double hardMax_ = 1e300;
    int decimals_ = 2;
    bool integer_ = false;
    QColor fill_;
    int trackWidth_ = 96;
    int valueWidth_ = 36;
    int captionWidth_ = 0;
    QString caption_;
    Formatter formatter_;
    bool dragging_ = false;
    bool relativeDrag_ = false;
    bool moved_ = false;
    bool pressOnValue_ = false;
    double lastX_ = 0;
    bool stacked_ = false;
    QLineEdit* editor_ = nullptr;
};

} // namespace velloran::app
