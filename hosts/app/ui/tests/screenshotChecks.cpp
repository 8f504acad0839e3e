/*
 * Judges from the pixels of a widget picture whether controls were really painted and whether a
 * panel hides what lies under it. contrastInside measures the spread of each channel within one
 * picture, and shownThrough compares two pictures pixel by pixel. expectDrawnWhereLaidOut walks a
 * widget tree and holds each suitable widget to a contrast limit, while expectNothingShowsThrough
 * draws the panel alone over a flat ground and compares. Widget coordinates are used directly as
 * image pixels, so the pictures must have one pixel per widget unit.
 */
#include "screenshotChecks.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace velloran::app {
namespace {

std::array<int, 4> channels(QRgb pixel) {
    return {qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel)};
}

// Takes the largest difference of the four channels, not their sum: (10, 20, 30, 255) against (12,
// 15, 30, 255) gives 5.
int channelDifference(QRgb a, QRgb b) {
    const std::array<int, 4> x = channels(a);
    const std::array<int, 4> y = channels(b);
    int largest = 0;
    for (size_t c = 0; c < x.size(); ++c)
        largest = std::max(largest, std::abs(x[c] - y[c]));
    return largest;
}

QString shownText(const QString& text) {
    // Markup is reduced to the text it displays, so a label holding only empty tags counts as
    // having no text.
    if (!Qt::mightBeRichText(text))
        return text.trimmed();
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText().trimmed();
}

// Whether the widget shows text of its own, which must then read clearly.
bool showsText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->pixmap().isNull() && !shownText(label->text()).isEmpty();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !button->text().trimmed().isEmpty();
    // A placeholder is not part of text(), so a field showing only its placeholder does not count
    // as showing text.
    if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        return !field->text().trimmed().isEmpty();
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return !box->currentText().trimmed().isEmpty();
    return false;
}

// Widgets that only hold others or scroll them, and paint nothing a test can expect.
bool isContainer(const QWidget* widget) {
    // The exact type is compared, not the inheritance: a QLabel is a QFrame but is not taken for a
    // plain one. A subclass without Q_OBJECT reports its base's meta-object and so counts as that
    // base.
    const QMetaObject* type = widget->metaObject();
    for (const QMetaObject* plain :
         {&QWidget::staticMetaObject, &QFrame::staticMetaObject, &QScrollArea::staticMetaObject,
          &QStackedWidget::staticMetaObject, &QSplitter::staticMetaObject,
          &QSplitterHandle::staticMetaObject, &QGroupBox::staticMetaObject})
        if (type == plain)
            return true;
    if (qobject_cast<const QScrollBar*>(widget))
        return true;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->pixmap().isNull() && shownText(label->text()).isEmpty();
    // Any other widget with a visible child widget is passed over too, since expectDrawn visits
    // the children by themselves. A spin box, for example, is judged by the line edit inside it.
    for (const QObject* child : widget->children())
        if (const auto* inner = qobject_cast<const QWidget*>(child);
            inner && !inner->isWindow() && inner->isVisible())
            return true;
    return false;
}

void expectDrawn(const QImage& image, const QWidget* grabbed, const QWidget* widget,
                 const char* name, QPoint origin) {
    // A hidden widget ends the walk for everything below it. Popups and dialogs are windows of
    // their own and are not in the picture, unless one of them is the grabbed widget itself.
    if (!widget->isVisible() || (widget != grabbed && widget->isWindow()))
        return;
    for (const QObject* child : widget->children())
        if (const auto* inner = qobject_cast<const QWidget*>(child))
            expectDrawn(image, grabbed, inner, name, origin);
    // Text is asked about first, so a button or box with text is measured even if it has visible
    // children.
    const bool text = showsText(widget);
    if (!text && isContainer(widget))
        return;
    const QRect local = widget->rect();
    // Scrolled partly out of view or clipped by a parent: the part shown proves nothing.
    if (local.width() < 4 || local.height() < 4 || widget->visibleRegion() != QRegion(local))
        return;
    // Moves the widget into the picture's coordinates: at (120, 50) in the grabbed widget, with
    // the picture taken at origin (100, 40), it lies at (20, 10).
    const QRect placed(widget->mapTo(grabbed, QPoint(0, 0)) - origin, widget->size());
    if (!image.rect().contains(placed))
        return;
    const int needed = text ? legibleContrast : drawnContrast;
    fprintf(stderr, "%s %s %s %d/%d\n", name, widget->metaObject()->className(),
            qPrintable(widget->objectName()), contrastInside(image, placed), needed);
    EXPECT_GE(contrastInside(image, placed), needed)
        << name << ": " << widget->metaObject()->className() << " '"
        << widget->objectName().toStdString() << "' is blank where the layout puts it, at "
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
}

} // namespace

int shownThrough(const QImage& with, const QImage& without, const QRect& panel, int radius) {
    // Clipping to both pictures keeps every pixel read in range. If nothing is left the loops do
    // not run and the result is 0.
    const QRect inside = panel.adjusted(1, 1, -1, -1) & with.rect() & without.rect();
    int largest = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // For a panel from x = 0 to 99 with radius 8, the corner columns are 0 to 7 and 92 to
            // 99. A pixel is skipped only when its row is a corner row as well, so the straight
            // edges are still compared.
            const bool cornerColumn = x < panel.left() + radius || x > panel.right() - radius;
            const bool cornerRow = y < panel.top() + radius || y > panel.bottom() - radius;
            if (cornerColumn && cornerRow)
                continue;
            largest = std::max(largest, channelDifference(with.pixel(x, y), without.pixel(x, y)));
        }
    return largest;
}

void expectNothingShowsThrough(const QImage& image, const QWidget* grabbed, QWidget* panel,
                               const QColor& ground, int radius, const char* name) {
    const QRect placed(panel->mapTo(grabbed, QPoint(0, 0)), panel->size());
    // The reference is as large as the picture, so both can be read at the same coordinates.
    QImage alone(image.size(), QImage::Format_ARGB32_Premultiplied);
    alone.fill(ground);
    QPainter painter(&alone);
    // grab() renders the panel and its children without the widgets behind it. Drawing that over
    // the ground blends the translucent parts with the flat colour alone. grab() is not const,
    // which is why the panel is passed as a plain pointer.
    painter.drawPixmap(placed.topLeft(), panel->grab());
    painter.end();
    EXPECT_LE(shownThrough(image, alone, placed, radius), illegibleContrast)
        << name << ": what lies under " << panel->objectName().toStdString() << " shows through it";
}

int contrastInside(const QImage& image, const QRect& area) {
    const QRect inside = area & image.rect();
    // An area outside the picture has no contrast, which fails any positive limit.
    if (inside.isEmpty())
        return 0;
    // The bounds start at opposite ends so that the first pixel sets both. This relies on the area
    // not being empty, otherwise high minus low would be -255.
    std::array<int, 4> low{255, 255, 255, 255};
    std::array<int, 4> high{0, 0, 0, 0};
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const std::array<int, 4> pixel = channels(image.pixel(x, y));
            for (size_t c = 0; c < pixel.size(); ++c) {
                low[c] = std::min(low[c], pixel[c]);
                high[c] = std::max(high[c], pixel[c]);
            }
        }
    int largest = 0;
    // The spread is taken within a channel: red from 20 to 70 and green from 30 to 35 give 50. The
    // lowest and highest values may come from pixels far apart.
    for (size_t c = 0; c < low.size(); ++c)
        largest = std::max(largest, high[c] - low[c]);
    return largest;
}

void expectDrawnWhereLaidOut(const QImage& image, const QWidget* grabbed, const QWidget* root,
                             const char* name, QPoint origin) {
    // The walk begins at root, but positions are mapped to grabbed, which must therefore be root
    // itself or one of its ancestors.
    expectDrawn(image, grabbed, root, name, origin);
}

} // namespace velloran::app
