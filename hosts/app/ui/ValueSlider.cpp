/*
 * Turns drags, wheel notches and typed text into one limited number and paints it as a track with
 * a fill and text. Track clicks and drags end in setLiveValue, which holds them to the soft range;
 * the wheel, commitEdit and setValue store the value themselves, and all of them pass it through
 * snapped for the hard limits. Painting, hit tests and the editor's place share trackRect and
 * valueRect. The editor is made by the first beginEdit and afterwards only hidden and shown, so
 * its visibility is the editing state; eventFilter handles its Escape key and focus loss.
 */
#include "app/ui/ValueSlider.h"

#include "app/ui/NumberText.h"
#include "app/ui/detail/textLine.h"
#include "app/ui/paintGlass.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusTipEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velloran::app {

ValueSlider::ValueSlider(QWidget* parent)
    : QWidget(parent), fill_(theme::sliderColor(theme::blue())) {
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::SizeHorCursor);
    // Only the editor takes keyboard focus.
    setFocusPolicy(Qt::NoFocus);
}

void ValueSlider::setRange(double lo, double hi) {
    min_ = lo;
    // setRange(5, 5) gives 5 to 5.000000001, which leaves paintEvent a span other than zero to
    // divide by.
    max_ = hi < lo + 1e-9 ? lo + 1e-9 : hi;
    value_ = snapped(value_);
    update();
}

void ValueSlider::setLimits(double lo, double hi) {
    hardMin_ = lo;
    hardMax_ = std::max(lo, hi);
    value_ = snapped(value_);
    update();
}

void ValueSlider::setValue(double value) {
    // A NaN would pass the clamp to the hard limits and then compare unequal to everything.
    if (std::isnan(value))
        return;
    // Snapped before the range is widened, so the soft range grows only to a permitted value: with
    // range 0 to 1 and hard maximum 2, setting 3 stores 2 and makes the range 0 to 2.
    value_ = snapped(value);
    min_ = std::min(min_, value_);
    max_ = std::max(max_, value_);
    update();
}

void ValueSlider::setStep(double step) { step_ = step; }

// Switching it off again restores neither the rounded-off fraction nor a step of 0.
void ValueSlider::setInteger(bool integer) {
    integer_ = integer;
    if (integer) {
        if (step_ <= 0)
            step_ = 1;
        value_ = snapped(value_);
    }
    update();
}

void ValueSlider::setDecimals(int decimals) {
    decimals_ = std::max(decimals, 0);
    update();
}

void ValueSlider::setFormatter(Formatter formatter) {
    formatter_ = std::move(formatter);
    update();
}

void ValueSlider::setFill(const QColor& color) {
    fill_ = theme::sliderColor(color);
    update();
}

void ValueSlider::setCaption(const QString& caption) {
    caption_ = caption;
    // Includes the 10 px between caption and track: a 50 px text gives 60, where the track starts.
    // Without a caption the track starts at the left edge.
    captionWidth_ =
        caption.isEmpty() ? 0 : detail::textAdvance(theme::uiFont(14, 600), caption) + 10;
    updateGeometry();
}

void ValueSlider::setStacked(bool stacked) {
    stacked_ = stacked;
    updateGeometry();
    update();
}

void ValueSlider::setTrackWidth(int width) {
    trackWidth_ = width;
    updateGeometry();
}

void ValueSlider::setValueWidth(int width) {
    valueWidth_ = width;
    updateGeometry();
}

void ValueSlider::setEditText(const QString& text) {
    if (editing())
        editor_->setText(text);
}

QString ValueSlider::defaultText(double value) const {
    return integer_ ? trimmedNumber(std::round(value), 0) : trimmedNumber(value, decimals_);
}

QString ValueSlider::valueText() const {
    return formatter_ ? formatter_(value_) : defaultText(value_);
}

// isHidden asks about the editor itself; isVisible would also be false while a parent is hidden.
bool ValueSlider::editing() const { return editor_ && !editor_->isHidden(); }

QString ValueSlider::editText() const { return editing() ? editor_->text() : QString(); }

// std::clamp needs a lower limit that is not above the upper one, which setLimits keeps true.
double ValueSlider::snapped(double value) const {
    const double limited = std::clamp(value, hardMin_, hardMax_);
    return integer_ ? std::round(limited) : limited;
}

// Callers check for a positive step first, as this divides by it. From minimum 0.5 with step 0.2,
// the value 1.04 is 2.7 steps away, rounds to 3 and becomes 1.1.
double ValueSlider::stepped(double value) const {
    return min_ + std::round((value - min_) / step_) * step_;
}

void ValueSlider::setLiveValue(double value) {
    if (std::isnan(value))
        return;
    // The clamp is needed after stepping too: in a range of 0 to 1 with step 0.6, the right end
    // rounds to 2 steps, 1.2, and comes back to 1.
    const double v = snapped(std::clamp(value, min_, max_));
    if (v == value_)
        return;
    value_ = v;
    update();
    emit valueChanged(value_);
}

void ValueSlider::setFromX(double x) {
    const QRect track = trackRect();
    // With the track at 60 and 96 px wide, x = 108 gives 0.5, the middle of the range. A drag past
    // either end stays at that end, and a track without width divides by 1.
    const double t = std::clamp((x - track.left()) / std::max(track.width(), 1), 0.0, 1.0);
    double v = min_ + (max_ - min_) * t;
    if (step_ > 0)
        v = stepped(v);
    setLiveValue(v);
}

// Stacked, the track covers y 26 to 33, so the press slack of 6 px reaches up to y 20, just below
// the value text, and down to the hinted height of 40.
QRect ValueSlider::trackRect() const {
    if (stacked_)
        return QRect(0, 26, width(), 8);
    return QRect(captionWidth_, (height() - 8) / 2, trackWidth_, 8);
}

// Stacked, the text gets a third of the width or more if it needs it: at 150 px wide, a 70 px text
// takes 82 and starts at 68. Since this measures valueText, the rectangle can change with the
// value.
QRect ValueSlider::valueRect() const {
    if (stacked_) {
        const int textWidth = detail::textAdvance(theme::monoFont(13, 500), valueText()) + 12;
        const int w = std::max(width() / 3, textWidth);
        return QRect(width() - w, 0, w, 20);
    }
    if (valueWidth_ <= 0)
        return QRect();
    // QRect::right() is the last pixel inside, so 9 px stay clear between track and text.
    return QRect(trackRect().right() + 10, 0, valueWidth_, height());
}

QSize ValueSlider::sizeHint() const {
    if (stacked_)
        return QSize(trackWidth_, 40);
    const int valueSpace = valueWidth_ > 0 ? valueWidth_ + 10 : 0;
    return QSize(captionWidth_ + trackWidth_ + valueSpace, 28);
}

QSize ValueSlider::minimumSizeHint() const { return QSize(48, sizeHint().height()); }

void ValueSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // An open edit is stored first, so that its own pressed and released come before this
    // gesture's pressed.
    if (editing())
        commitEdit();
    dragging_ = true;
    moved_ = false;
    lastX_ = event->position().x();
    const QPoint point = event->position().toPoint();
    // The thin track is easier to hit with 6 px of slack above and below.
    const QRect hitArea = trackRect().adjusted(0, -6, 0, 6);
    pressOnValue_ = valueRect().contains(point);
    relativeDrag_ = !hitArea.contains(point);
    // Emitted before setFromX, so that the change made by the press itself already lies inside the
    // gesture.
    emit pressed();
    if (!relativeDrag_)
        setFromX(lastX_);
    event->accept();
}

void ValueSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const double x = event->position().x();
    // Jitter of less than 1 px between two events does not turn a click into a drag.
    if (std::abs(x - lastX_) >= 1)
        moved_ = true;
    if (relativeDrag_) {
        // A full track width of motion moves the value by the whole soft range.
        double change = (x - lastX_) * (max_ - min_) / std::max(trackRect().width(), 1);
        // On a 96 px track with range 0 to 1, 24 px of motion adds 0.25, or 0.025 with Shift.
        if (event->modifiers() & Qt::ShiftModifier)
            change *= 0.1;
        double v = value_ + change;
        // Integer mode only rounds, in setLiveValue: with step 5 a relative drag can stop at 7,
        // while a press on the track snaps to the step.
        if (step_ > 0 && !integer_)
            v = stepped(v);
        setLiveValue(v);
    } else {
        setFromX(x);
    }
    lastX_ = x;
    event->accept();
}

void ValueSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    // The gesture is closed before beginEdit, so an edit that follows is bracketed on its own.
    emit released();
    // A click on the value text edits it; a drag that starts there adjusts the value.
    if (pressOnValue_ && !moved_)
        beginEdit();
    event->accept();
}

void ValueSlider::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Ends the gesture: the release that follows emits nothing.
    dragging_ = false;
    beginEdit();
    event->accept();
}

void ValueSlider::wheelEvent(QWheelEvent* event) {
    // Partial deltas of smooth wheels are not accumulated.
    const int steps = event->angleDelta().y() / 120;
    // One notch is 120 units, so a delta of 90 gives 0 steps; the ignored event goes on to the
    // parent, which may scroll.
    if (steps == 0) {
        event->ignore();
        return;
    }
    // Without a step, 50 notches cross the soft range. The increment is added to the value as it
    // stands, not aligned to the step grid: 0.33 with step 0.1 becomes 0.43.
    const double increment = step_ > 0 ? step_ : (max_ - min_) / 50;
    const double v = snapped(std::clamp(value_ + steps * increment, min_, max_));
    if (v != value_) {
        value_ = v;
        update();
        // The new value is already stored when pressed goes out, here and in commitEdit; a drag
        // emits pressed before it changes anything.
        emit pressed();
        emit valueChanged(value_);
        emit released();
    }
    event->accept();
}

void ValueSlider::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding takes the mouse grab: no release will come, so the gesture ends here.
    if (dragging_) {
        dragging_ = false;
        emit released();
    }
}

void ValueSlider::beginEdit() {
    // Font, alignment and colours are read once, at this first edit.
    if (!editor_) {
        editor_ = new QLineEdit(this);
        editor_->setFont(theme::monoFont(13, 500));
        editor_->setAlignment(stacked_ ? Qt::AlignRight : Qt::AlignLeft);
        editor_->setStyleSheet(
            QStringLiteral("QLineEdit { background: rgba(255,255,255,0.10); border: 1px solid %1; "
                           "border-radius: 6px; padding: 0 4px; color: %2; }")
                .arg(fill_.name(QColor::HexRgb), theme::text().name(QColor::HexRgb)));
        editor_->installEventFilter(this);
        connect(editor_, &QLineEdit::returnPressed, this, &ValueSlider::commitEdit);
    }
    // The raw value, not the formatter's text, so that typing starts from the exact number.
    editor_->setText(integer_ ? trimmedNumber(std::round(value_), 0)
                              : trimmedNumber(value_, std::max(decimals_, 6)));
    placeEditor();
    editor_->show();
    editor_->raise();
    editor_->selectAll();
    editor_->setFocus();
    // Repaints without the painted value text, which would otherwise show around the editor.
    update();
}

void ValueSlider::placeEditor() {
    if (!editor_)
        return;
    // Beside the track, a value width of 36 gives max(44, 56) = 56 px, enough to type in even
    // where the shown text is short.
    if (stacked_)
        editor_->setGeometry(width() / 2, 0, width() / 2, 20);
    else
        editor_->setGeometry(valueRect().left() - 4, (height() - 22) / 2,
                             std::max(valueWidth_ + 8, 56), 22);
}

bool ValueSlider::commitEdit() {
    if (!editing())
        return false;
    bool ok = false;
    // The C locale reads a decimal point whatever the user's language.
    const double typed = QLocale::c().toDouble(editor_->text().trimmed(), &ok);
    // The C locale reads "nan" and "inf": neither is a value a document can store.
    if (!ok || !std::isfinite(typed)) {
        // A status tip reaches whatever status line the window has, however deep the slider.
        QStatusTipEvent why(tr("Type a number"));
        QCoreApplication::sendEvent(this, &why);
        return false;
    }
    // Hidden before the signals go out: editing() is now false, so a focus loss or a slot that
    // calls commitEdit finds nothing left to store.
    editor_->hide();
    const double v = snapped(typed);
    if (v != value_) {
        min_ = std::min(min_, v);
        max_ = std::max(max_, v);
        value_ = v;
        update();
        emit pressed();
        emit valueChanged(value_);
        emit released();
    }
    update();
    return true;
}

void ValueSlider::cancelEdit() {
    // Once hidden, the editor no longer counts as editing, so the focus it loses here cannot store
    // the dropped text.
    if (editor_)
        editor_->hide();
    update();
}

bool ValueSlider::eventFilter(QObject* watched, QEvent* event) {
    if (editor_ && watched == editor_) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancelEdit();
            // Consumes the key, so that Escape ends only the edit and does not also close a
            // surrounding dialog.
            return true;
        }
        // Focus loss keeps a number and drops anything else; the editor still gets the event.
        if (event->type() == QEvent::FocusOut && !commitEdit())
            cancelEdit();
    }
    return QWidget::eventFilter(watched, event);
}

void ValueSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool isEditing = editing();
    if (stacked_) {
        painter.setFont(theme::uiFont(13, 600));
        painter.setPen(theme::textDim());
        const QRect value = valueRect();
        detail::drawTextLine(painter, QRect(0, 0, value.left() - 6, 20),
                             Qt::AlignLeft | Qt::AlignVCenter, caption_);
        if (!isEditing) {
            painter.setFont(theme::monoFont(13, 500));
            painter.setPen(theme::text());
            detail::drawTextLine(painter, value, Qt::AlignRight | Qt::AlignVCenter, valueText());
        }
    } else if (!caption_.isEmpty()) {
        painter.setFont(theme::uiFont(14, 600));
        painter.setPen(theme::textDim());
        detail::drawTextLine(painter, QRect(0, 0, captionWidth_ - 10, height()),
                             Qt::AlignLeft | Qt::AlignVCenter, caption_);
    }

    // Plain rounded rectangles: the glass shape without outline, from its cache.
    const QRect track = trackRect();
    paintGlass(painter, track, 4, theme::trackColor(), QColor());
    // Clamped because setRange can leave the value outside the soft range; the track then shows
    // empty or full.
    const double t = std::clamp((value_ - min_) / (max_ - min_), 0.0, 1.0);
    // On a 96 px track, 0.25 fills 24 px; 0.02 rounds to 2 px and is drawn as 8, while 0 draws no
    // fill.
    const int filled = int(std::lround(track.width() * t));
    if (filled > 0) {
        // A non-empty fill is never shorter than its rounded ends.
        paintGlass(painter, QRect(track.left(), track.top(), std::max(filled, 8), track.height()),
                   4, fill_, QColor());
    }

    if (!stacked_ && valueWidth_ > 0 && !isEditing) {
        painter.setFont(theme::monoFont(13, 500));
        painter.setPen(theme::text());
        detail::drawTextLine(painter, valueRect(), Qt::AlignLeft | Qt::AlignVCenter, valueText());
    }
}

void ValueSlider::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The editor's place depends on the widget's size, so an open one has to follow it.
    placeEditor();
}

} // namespace velloran::app
