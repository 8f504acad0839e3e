/*
 * Keeps a frame inside a range, paints both as a track and turns mouse positions into frames.
 * Painting and picking each build a ScrubberGeometry from the same size and range, so the handle
 * and the pointer agree. Frames set by the program pass through clampedFrame and stay silent; only
 * setFrameAt, which the mouse handlers call, emits `scrubbed`.
 */
#include "app/panels/FrameScrubber.h"

#include "app/panels/scrubberGeometry.h"
#include "app/ui/themeColors.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace velloran::app {
namespace {

// NaN fails both comparisons and would come out unchanged, so it is caught first. In 1 to 10, 12
// gives 10 and -3 gives 1.
double clampedFrame(double frame, double first, double last) {
    if (std::isnan(frame))
        return first;
    return frame > last ? last : (frame < first ? first : frame);
}

void paintStrips(QPainter& painter, const ScrubberGeometry& geometry,
                 const FrameScrubber::Ranges& ranges, const QColor& color) {
    painter.setBrush(color);
    for (const auto& [a, b] : ranges)
        if (const std::optional<QRectF> strip = geometry.strip(a, b))
            painter.drawRoundedRect(*strip, 1.5, 1.5);
}

} // namespace

FrameScrubber::FrameScrubber(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FrameScrubber::setRange(double first, double last) {
    first_ = first;
    last_ = last > first ? last : first;
    // A shorter range pulls the frame in: frame 80 becomes 50 when 1 to 100 shrinks to 1 to 50.
    frame_ = clampedFrame(frame_, first_, last_);
    update();
}

void FrameScrubber::setFrame(double frame) {
    frame_ = clampedFrame(frame, first_, last_);
    update();
}

void FrameScrubber::setCachedRanges(Ranges simulated, Ranges baked) {
    if (simulated == simulated_ && baked == baked_)
        return;
    simulated_ = std::move(simulated);
    baked_ = std::move(baked);
    update();
}

void FrameScrubber::setFrameAt(double x) {
    const double frame = ScrubberGeometry(size(), first_, last_).frameAt(x);
    // Several moves within one frame signal once.
    if (frame == frame_)
        return;
    // Stored before the signal, so a slot that reads frame() gets the new value.
    frame_ = frame;
    update();
    emit scrubbed(frame);
}

QSize FrameScrubber::sizeHint() const { return {260, 24}; }

void FrameScrubber::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    setFrameAt(event->position().x());
}

void FrameScrubber::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void FrameScrubber::mouseMoveEvent(QMouseEvent* event) {
    // A move with another button held must not scrub.
    if (dragging_)
        setFrameAt(event->position().x());
}

void FrameScrubber::paintEvent(QPaintEvent*) {
    const ScrubberGeometry geometry(size(), first_, last_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::trackColor());
    painter.drawRoundedRect(geometry.track(), 4, 4);
    painter.setBrush(theme::yellow());
    painter.drawRoundedRect(geometry.fill(frame_), 4, 4);

    painter.setPen(QPen(theme::washSoft(), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const double top = geometry.track().top();
    for (int i = 1; i < geometry.tickCount(); ++i) {
        const double x = geometry.tickX(i);
        painter.drawLine(QPointF(x, top - 3.0), QPointF(x, top));
    }

    // Drops the tick pen, which would outline the strips.
    painter.setPen(Qt::NoPen);
    paintStrips(painter, geometry, baked_, theme::blue());
    paintStrips(painter, geometry, simulated_, theme::emerald());

    painter.setPen(QPen(theme::ink(), 1.5));
    painter.setBrush(theme::text());
    painter.drawEllipse(geometry.handleCentre(frame_), 7.0, 7.0);
}

} // namespace velloran::app
