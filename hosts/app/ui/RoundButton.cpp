/*
 * Paints a button entirely from stored look settings, on top of the click, checked and enabled
 * handling of QAbstractButton. Setters store a value and ask for a repaint, a new layout pass or
 * both, depending on what the value affects. Enter and leave events keep a hover flag, which
 * paintEvent combines with the checked and enabled states to choose colours. sizeHint adds up the
 * same paddings and gaps that paintEvent steps through, so the two have to be changed together.
 */
#include "app/ui/RoundButton.h"

#include "app/ui/IconPixmaps.h"
#include "app/ui/detail/cacheKeyText.h"
#include "app/ui/detail/cachedShape.h"
#include "app/ui/detail/textLine.h"
#include "app/ui/paintGlass.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QPainter>

#include <algorithm>

namespace velloran::app {
namespace {

// The checked ring inside the shape's edge.
void paintRing(QPainter& painter, const QRect& shape, double radius, const QColor& color,
               double width) {
    // Radius, colour and width are all the drawing lambda takes from outside, and all three are
    // spelled into this text for paintCachedShape. A further input to the lambda belongs here too.
    QString parameters = detail::keyNumber(radius);
    parameters += u':';
    parameters += detail::keyHex(color.rgba());
    parameters += u':';
    parameters += detail::keyNumber(width);
    detail::paintCachedShape(
        painter, shape, u"ring", parameters, [&](QPainter& target, const QRectF& rect) {
            target.setRenderHint(QPainter::Antialiasing);
            target.setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            target.setBrush(Qt::NoBrush);
            // A pen is centred on its path, so the path moves in by half the width. A 2 px ring on
            // a shape of radius 8 follows a path 1 px inside with radius 7, and its outer edge
            // meets the shape's edge.
            const double half = width / 2;
            target.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius - half,
                                   radius - half, Qt::AbsoluteSize);
        });
}

} // namespace

RoundButton::RoundButton(QWidget* parent)
    : QAbstractButton(parent), iconColor_(theme::text()), iconColorChecked_(Qt::white),
      fill_(theme::panelFill()), fillChecked_(theme::blue()), textColor_(theme::text()),
      textColorChecked_(Qt::white) {
    // Qt does not fill the background first, and paintEvent draws only the shape, so whatever lies
    // behind shows around the round corners.
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

// Setting the same icon again costs no layout pass and no repaint. A real change needs both, as
// the icon size counts in the width of a labelled button.
void RoundButton::setIcon(const QString& path, int size) {
    if (path == iconPath_ && size == iconSize_)
        return;
    iconPath_ = path;
    iconSize_ = size;
    updateGeometry();
    update();
}

void RoundButton::setIconColors(const QColor& normal, const QColor& checked) {
    if (normal == iconColor_ && checked == iconColorChecked_)
        return;
    iconColor_ = normal;
    iconColorChecked_ = checked;
    update();
}

void RoundButton::setFill(const QColor& normal, const QColor& checked) {
    if (normal == fill_ && checked == fillChecked_)
        return;
    fill_ = normal;
    fillChecked_ = checked;
    update();
}

void RoundButton::setTextColors(const QColor& normal, const QColor& checked) {
    if (normal == textColor_ && checked == textColorChecked_)
        return;
    textColor_ = normal;
    textColorChecked_ = checked;
    update();
}

void RoundButton::setDiameter(int diameter) {
    if (diameter == diameter_)
        return;
    diameter_ = diameter;
    updateGeometry();
    update();
}

void RoundButton::setDimText(const QString& text) {
    if (text == dimText_)
        return;
    dimText_ = text;
    updateGeometry();
    update();
}

// The title is not part of sizeHint, so a change only repaints. Whoever places the button has to
// give it the extra width.
void RoundButton::setTitle(const QString& text, int x, double opacity) {
    if (text == title_ && x == titleX_ && opacity == titleOpacity_)
        return;
    title_ = text;
    titleX_ = x;
    titleOpacity_ = opacity;
    update();
}

void RoundButton::setIconUntinted(bool untinted) {
    iconUntinted_ = untinted;
    update();
}

// A negative radius is stored as it is and resolved at paint time, so a pill stays a pill when the
// height changes.
void RoundButton::setRadius(double radius) {
    radius_ = radius;
    update();
}

// The ring lies inside the shape, so the size hint does not change.
void RoundButton::setCheckedRing(const QColor& color, double width) {
    ringColor_ = color;
    ringWidth_ = width;
    update();
}

void RoundButton::setPadding(int padding) {
    padding_ = padding;
    updateGeometry();
}

void RoundButton::setFontSize(int pixelSize) {
    fontSize_ = pixelSize;
    updateGeometry();
}

void RoundButton::setFontWeight(int weight) {
    fontWeight_ = weight;
    updateGeometry();
}

// Without a label the button is a square of the diameter, and dim text is ignored. With the
// default padding of 20, a label 50 px wide gives 90; a 20 px icon adds 28 and dim text 30 px wide
// adds 36, 154 in all.
QSize RoundButton::sizeHint() const {
    if (text().isEmpty())
        return QSize(diameter_, diameter_);
    int width = detail::textAdvance(theme::uiFont(fontSize_, fontWeight_), text()) + 2 * padding_;
    if (!iconPath_.isEmpty())
        width += iconSize_ + 8;
    if (!dimText_.isEmpty())
        width += detail::textAdvance(theme::uiFont(fontSize_, 600), dimText_) + 6;
    return QSize(width, diameter_);
}

void RoundButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RoundButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RoundButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool checked = isChecked();
    const bool enabled = isEnabled();
    QColor base = checked ? fillChecked_ : fill_;
    if (!enabled) {
        // Half of the fill's own alpha, so a faint fill fades in proportion: 200 becomes 100.
        base.setAlpha(base.alpha() / 2);
    } else if (hovered_) {
        // lighter keeps the alpha, so a fully transparent fill would show no hover at all; it gets
        // a wash instead. Other fills brighten by 8 percent when checked, 25 when not.
        if (base.alpha() > 0)
            base = base.lighter(checked ? 108 : 125);
        else
            base = theme::washLight();
    }
    const double r = radius_ >= 0 ? radius_ : height() / 2.0;
    QRect shape = rect();
    if (!title_.isEmpty()) {
        // The button proper is the circle at the left end; the hover wash spans the title too.
        shape.setWidth(std::min(width(), diameter_));
        // On a titled button the wash covers the whole widget: at 200 px wide with a diameter of
        // 44, it spans 200 while the circle takes 44.
        if (hovered_ && enabled)
            paintGlass(painter, rect(), r, theme::washLight(), QColor());
        if (!checked && hovered_)
            base = fill_;
    }
    if (base.alpha() > 0) {
        // Tests the stored fill, not base, so the outline does not vanish when hovering or
        // disabling changes the painted colour.
        const bool outlined = !checked && fill_ == theme::panelFill();
        paintGlass(painter, shape, r, base, outlined ? theme::panelOutline() : QColor());
    }
    // The colour starts out invalid and the width 0, so there is no ring until setCheckedRing is
    // called. It comes after the fill, which would cover it.
    if (checked && ringWidth_ > 0 && ringColor_.isValid())
        paintRing(painter, shape, r, ringColor_, ringWidth_);

    QColor tint = checked ? iconColorChecked_ : iconColor_;
    QColor label = checked ? textColorChecked_ : textColor_;
    // Disabled overrides both colour pairs. An untinted icon does not use the tint and keeps its
    // look.
    if (!enabled) {
        tint = theme::textMuted();
        label = tint;
    }
    const QString labelText = text();
    // x is the left edge of the next part and moves right as parts are drawn. Without a label the
    // icon is centred in the shape, not the widget: 20 px in a circle of 44 starts at 12. With
    // one, it starts at the padding.
    int x = labelText.isEmpty() ? (shape.width() - iconSize_) / 2 : padding_;
    if (!iconPath_.isEmpty()) {
        const double ratio = devicePixelRatioF();
        const QPixmap icon = iconUntinted_ ? iconPixmap(iconPath_, iconSize_, ratio)
                                           : tintedIcon(iconPath_, tint, iconSize_, ratio);
        painter.drawPixmap(x, (height() - iconSize_) / 2, icon);
        x += iconSize_ + 8;
    }
    // The test against the width keeps the title's rectangle from being empty or negative while
    // the button is narrow.
    if (!title_.isEmpty() && titleOpacity_ > 0 && titleX_ < width()) {
        QColor titleColor = checked ? theme::text() : theme::textSoft();
        // Scales the colour's own alpha instead of replacing it: 0.8 at opacity 0.5 gives 0.4.
        titleColor.setAlphaF(float(titleColor.alphaF() * titleOpacity_));
        painter.setPen(titleColor);
        painter.setFont(theme::uiFont(13, 700));
        detail::drawTextLine(painter, QRect(titleX_, 0, width() - titleX_, height()),
                             Qt::AlignLeft | Qt::AlignVCenter, title_);
    }
    if (!labelText.isEmpty()) {
        const QFont font = theme::uiFont(fontSize_, fontWeight_);
        painter.setFont(font);
        painter.setPen(label);
        // The label is drawn from x in exactly its measured width, so any width beyond sizeHint
        // stays free on the right.
        const int advance = detail::textAdvance(font, labelText);
        detail::drawTextLine(painter, QRect(x, 0, advance, height()),
                             Qt::AlignLeft | Qt::AlignVCenter, labelText);
        if (!dimText_.isEmpty()) {
            QColor dim = label;
            dim.setAlpha(140);
            painter.setPen(dim);
            painter.setFont(theme::uiFont(fontSize_, 600));
            detail::drawTextLine(painter, QRect(x + advance + 6, 0, advance + 100, height()),
                                 Qt::AlignLeft | Qt::AlignVCenter, dimText_);
        }
    }
}

} // namespace velloran::app
