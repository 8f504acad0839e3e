/*
 * Shows the current photo of the reference window under a scale and pan, and turns mouse input
 * into landmark, flow arrow and mask edits. A press picks the drag kind from the window's mode and
 * modifier keys, moves feed that drag, and the release hands a finished stroke to the window.
 * Landmarks differ: they are added, moved or deleted through the window while the button is still
 * down. Strokes and edits are in image pixels, so input passes through toImage first, and sizes
 * meant for the screen are divided by the scale. Painting draws most layers under the same scale
 * and pan, then the landmarks and brush circle in widget pixels.
 */
#include "app/tools/PhotoView.h"

#include "app/tools/ReferenceWindow.h"
#include "app/tools/drawArrowShape.h"
#include "app/tools/drawMarker.h"
#include "app/tools/markerSideColor.h"
#include "reference/strokeArrowShape.h"

#include <QKeyEvent>
#include <QLineF>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velloran::app {

namespace {

const QColor photoViewBackground(46, 48, 53);
const QColor badLandmarkColor(255, 70, 70);

// Partly transparent, so the photo stays visible under a stroke. The same colours serve stored
// strokes and the one being drawn.
QColor maskStrokeColor(bool hair) {
    return hair ? QColor(80, 230, 120, 120) : QColor(255, 80, 80, 120);
}

// Summed along the path in image pixels, so a stroke that returns to its start still counts its
// full length. Fewer than two points give 0.
float photoStrokeLength(const std::vector<PhotoPoint>& points) {
    float length = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    return length;
}

} // namespace

// Mouse tracking delivers moves with no button down, which the hover highlight and brush circle
// depend on. Click focus lets the view receive the F key.
PhotoView::PhotoView(ReferenceWindow* owner, QWidget* parent) : QWidget(parent), window(owner) {
    setObjectName("referencePhotoView");
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(220, 180);
}

// The tighter side decides the scale, with a 4% margin: a 1000 x 500 photo in a 500 x 500 widget
// gets 0.96 * 0.5 = 0.48, is drawn 480 x 240 and is panned to (10, 130). Without a photo or its
// size the scale and pan stay as they were.
void PhotoView::fitPhoto() {
    const PhotoRecord* photo = window->currentPhoto();
    if (photo && photo->width > 0 && photo->height > 0) {
        const double w = photo->width;
        const double h = photo->height;
        scale = 0.96 * std::min(width() / w, height() / h);
        pan = QPointF((width() - w * scale) / 2.0, (height() - h * scale) / 2.0);
        // Hands the view back to automatic fitting, so the next resize fits again.
        manualView = false;
    }
    update();
}

// The exact inverse of toWidget; points outside the photo are not clamped.
std::pair<double, double> PhotoView::toImage(const QPointF& position) const {
    return {(position.x() - pan.x()) / scale, (position.y() - pan.y()) / scale};
}

std::pair<double, double> PhotoView::toWidget(double x, double y) const {
    return {x * scale + pan.x(), y * scale + pan.y()};
}

void PhotoView::mousePressEvent(QMouseEvent* event) {
    lastPos = event->position();
    if (event->button() == Qt::MiddleButton) {
        drag = PhotoDrag::Pan;
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Alt is tested before the mode, so Alt+drag pans in every mode, like the middle button.
    if (event->modifiers() & Qt::AltModifier) {
        drag = PhotoDrag::Pan;
        return;
    }
    const PhotoRecord* photo = window->currentPhoto();
    if (!photo)
        return;
    const auto [x, y] = toImage(event->position());
    const PhotoPoint pt{static_cast<float>(x), static_cast<float>(y)};
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (window->mode) {
    case Landmarks: {
        // The reach is 10 widget pixels whatever the zoom: at scale 0.25 it is 40 image pixels.
        const int near = window->landmarkNear(x, y, 10.0 / scale);
        if (ctrl) {
            if (near >= 0)
                window->deleteLandmark(0, static_cast<std::size_t>(near));
            // Set even when no landmark was hit, so the rest of a Ctrl+drag neither adds nor moves
            // one.
            drag = PhotoDrag::Consumed;
        } else if (near >= 0) {
            dragIndex = static_cast<std::size_t>(near);
            // True only for a landmark that existed before the press; the first move passes it on
            // and then clears it.
            dragStartsStep = true;
            drag = PhotoDrag::Landmark;
        } else {
            dragIndex = window->addLandmark(0, pt.x, pt.y);
            dragStartsStep = false;
            drag = PhotoDrag::Landmark;
        }
        return;
    }
    case Flow:
        drag = ctrl ? PhotoDrag::Erase : PhotoDrag::Arrow;
        stroke = {pt};
        update();
        return;
    default:
        drag = PhotoDrag::Mask;
        // Ctrl swaps the meaning of the brush: Hair with Ctrl paints backdrop, Backdrop with Ctrl
        // paints hair.
        strokeHair = (window->mode == Hair) != ctrl;
        // The brush size is in widget pixels and is fixed in image pixels at the press: 20 at
        // scale 0.5 gives a radius of 40. Zooming during the stroke does not change it.
        strokeRadius = static_cast<float>(window->brushSize() / scale);
        stroke = {pt};
        update();
        return;
    }
}

void PhotoView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    const QPointF delta = pos - lastPos;
    lastPos = pos;
    hoverPos = pos;
    hovering = true;
    const auto [x, y] = toImage(pos);
    switch (drag) {
    case PhotoDrag::Pan:
        pan += delta;
        manualView = true;
        break;
    case PhotoDrag::Landmark:
        window->moveLandmarkTo(0, dragIndex, x, y, 0.0, dragStartsStep);
        dragStartsStep = false;
        return;
    case PhotoDrag::Consumed:
        return;
    case PhotoDrag::Arrow:
    case PhotoDrag::Erase:
    case PhotoDrag::Mask: {
        const PhotoRecord* photo = window->currentPhoto();
        // Smallest gap between kept points, in image pixels. A mask radius of 40 gives 12, and an
        // arrow on a photo 3000 wide gives 10.
        const double spacing = drag == PhotoDrag::Mask ? std::max(0.3 * strokeRadius, 0.5)
                               : photo                 ? photo->width / 300.0
                                                       : 1.0;
        const PhotoPoint pt{static_cast<float>(x), static_cast<float>(y)};
        // Measured from the last kept point rather than the last mouse position, so slow movement
        // still adds up to a new point.
        if (stroke.empty() || std::hypot(pt.x - stroke.back().x, pt.y - stroke.back().y) >= spacing)
            stroke.push_back(pt);
        break;
    }
    case PhotoDrag::None:
        // Only a highlight on side 0 is cleared here; one on the other side is left alone.
        if (window->mode == Landmarks && window->currentPhoto()) {
            const int near = window->landmarkNear(x, y, 10.0 / scale);
            if (near >= 0)
                window->setHighlight(MarkerRef{0, static_cast<std::size_t>(near)});
            else if (window->highlight() && window->highlight()->side == 0)
                window->setHighlight(std::nullopt);
        }
        break;
    }
    update();
}

void PhotoView::mouseReleaseEvent(QMouseEvent*) {
    // The drag ends before the window is called and before the early return, so no release leaves
    // it active.
    const PhotoDrag ended = drag;
    drag = PhotoDrag::None;
    const PhotoRecord* photo = window->currentPhoto();
    if (!photo)
        return;
    const std::vector<PhotoPoint> finished = std::move(stroke);
    stroke.clear();
    switch (ended) {
    case PhotoDrag::Landmark:
        // Reported even when the landmark did not move, since the press may have just added it.
        window->markersChanged(true);
        break;
    case PhotoDrag::Arrow:
        // Drops clicks and short slips: on a photo 3000 wide an arrow needs a length of at least
        // 30 image pixels.
        if (finished.size() >= 2 && photoStrokeLength(finished) >= photo->width / 100.0)
            window->addFlowArrow(finished, true);
        break;
    case PhotoDrag::Erase:
        // There is no minimum length here, so a plain click passes a stroke of one point. The
        // reach is 10 widget pixels or 1/200 of the photo's width, whichever is larger.
        window->eraseFlowArrows(finished,
                                static_cast<float>(std::max(10.0 / scale, photo->width / 200.0)));
        break;
    case PhotoDrag::Mask:
        window->addMaskStroke(finished, strokeRadius, strokeHair);
        break;
    default:
        break;
    }
    update();
}

void PhotoView::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    // A purely horizontal scroll is left for the parent widget.
    if (steps == 0.0) {
        event->ignore();
        return;
    }
    // The image point under the cursor is taken with the old scale, and the pan is then solved for
    // the new one, so that point stays under the cursor. One notch of 120 zooms by 1.15.
    const auto [x, y] = toImage(event->position());
    scale = std::clamp(scale * std::pow(1.15, steps), 0.02, 64.0);
    pan = event->position() - QPointF(x, y) * scale;
    manualView = true;
    update();
}

void PhotoView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F && event->modifiers() == Qt::NoModifier) {
        fitPhoto();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PhotoView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovering = false;
    if (window->highlight() && window->highlight()->side == 0)
        window->setHighlight(std::nullopt);
    update();
}

void PhotoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Once the user has panned or zoomed, a resize keeps their view until the photo is fitted
    // again.
    if (!manualView)
        fitPhoto();
}

// The area comes from the photo's recorded size, so an unreadable image still gets a grey
// rectangle of the right shape for the overlays.
void PhotoView::drawPhoto(QPainter& painter, const QImage& image, int width, int height) {
    const QRectF area(pan.x(), pan.y(), width * scale, height * scale);
    if (image.isNull()) {
        painter.fillRect(area, QColor(70, 70, 70));
        return;
    }
    if (scale >= 1.0) {
        painter.drawImage(area, image);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // The pan is not part of the key, so panning reuses the reduced copy, while a new image, zoom
    // or screen ratio rebuilds it.
    const std::tuple<qint64, double, qreal> key{image.cacheKey(), scale, ratio};
    if (key != shownPhotoKey) {
        shownPhotoKey = key;
        // Sized in device pixels: a photo 4000 wide at scale 0.25 on a screen of ratio 2 becomes
        // 2000 wide. At least 1, as an empty size would give a null image.
        const QSize size(std::max(1, int(std::lround(width * scale * ratio))),
                         std::max(1, int(std::lround(height * scale * ratio))));
        shownPhoto = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        shownPhoto.setDevicePixelRatio(ratio);
    }
    painter.drawImage(area, shownPhoto);
}

void PhotoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), photoViewBackground);
    PhotoRecord* photo = window->currentPhoto();
    if (!photo) {
        painter.setPen(QColor(200, 200, 200));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         ReferenceWindow::tr("Import a photo (Import Photo... above)"));
        return;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    drawPhoto(painter, photo->image, photo->width, photo->height);
    painter.save();
    // From here to the restore, coordinates are image pixels. Cosmetic pens keep their width on
    // screen, while mask pens scale with the photo and so cover the area they mark.
    painter.setTransform(QTransform(scale, 0.0, 0.0, scale, pan.x(), pan.y()));

    const bool tint = window->maskTintShown();
    const bool field = window->flowFieldShown();
    if (tint || field) {
        if (const ReferenceViewPreview* preview = window->analysis()) {
            if (tint)
                painter.drawImage(QRectF(preview->crop.x, preview->crop.y, preview->crop.width,
                                         preview->crop.height),
                                  window->analysisImage);
            if (field) {
                QPen pen(QColor(150, 215, 255, 210), 1.2);
                pen.setCosmetic(true);
                painter.setPen(pen);
                QList<QLineF> lines;
                lines.reserve(static_cast<qsizetype>(preview->segments.size()));
                for (const auto& s : preview->segments)
                    lines.append(QLineF(s[0], s[1], s[2], s[3]));
                painter.drawLines(lines);
            }
        }
    }

    for (const MaskStroke& touchUp : photo->state.annotations().maskStrokes) {
        painter.setPen(QPen(maskStrokeColor(touchUp.include), 2.0 * touchUp.radius, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        drawPolyline(painter, touchUp.points);
    }

    QPen meshPen(QColor(255, 255, 255, static_cast<int>(window->overlayOpacity() * 255.0)), 1.0);
    meshPen.setCosmetic(true);
    painter.setPen(meshPen);
    const std::vector<OverlaySegment>& segments = window->meshOverlay();
    QList<QLineF> meshLines;
    meshLines.reserve(static_cast<qsizetype>(segments.size()));
    for (const OverlaySegment& s : segments)
        meshLines.append(QLineF(s.x0, s.y0, s.x1, s.y1));
    painter.drawLines(meshLines);

    for (const StrokeShape& shape : window->flowArrowShapes())
        drawArrowShape(painter, shape, QColor(255, 158, 38));

    // A single point has no direction yet, so nothing is shown until the second; a mask stroke
    // shows from its first.
    if ((drag == PhotoDrag::Arrow || drag == PhotoDrag::Erase) && stroke.size() >= 2) {
        const bool arrow = drag == PhotoDrag::Arrow;
        drawArrowShape(
            painter,
            strokeArrowShape(stroke, arrow ? static_cast<float>(photo->width / 40.0) : 0.0f),
            arrow ? QColor(255, 230, 102) : QColor(255, 77, 77));
    }
    if (drag == PhotoDrag::Mask && !stroke.empty()) {
        painter.setPen(
            QPen(maskStrokeColor(strokeHair), 2.0 * strokeRadius, Qt::SolidLine, Qt::RoundCap));
        drawPolyline(painter, stroke);
    }
    painter.restore();

    const MarkerPairs& landmarks = photo->state.annotations().landmarks;
    const std::vector<MarkerPoint>& onPhoto = landmarks.sides[0];
    const CameraSolve& solve = photo->solve;
    const std::optional<MarkerRef>& lit = window->highlight();
    for (std::size_t i = 0; i < onPhoto.size(); ++i) {
        const auto [px, py] = toWidget(onPhoto[i].position.x, onPhoto[i].position.y);
        const QPointF p(px, py);
        // The solver's lists may be shorter than the landmarks, so each is checked against its own
        // size.
        const bool bad = solve.solved && i < solve.outliers.size() && solve.outliers[i];
        // A negative projected x means there is no position to draw; otherwise a line joins the
        // landmark to where the solved camera puts it.
        if (solve.solved && i < solve.projected.size() && solve.projected[i].first >= 0.0) {
            const auto [qx, qy] = toWidget(solve.projected[i].first, solve.projected[i].second);
            const QPointF q(qx, qy);
            painter.setPen(QPen(bad ? badLandmarkColor : markerSideColor(1), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawLine(p, q);
            painter.drawEllipse(q, 2.5, 2.5);
        }
        // Numbers start at 1. The highlight is compared by index alone, so one on the other side
        // also lights its partner here.
        drawMarker(painter, p, static_cast<int>(i + 1), bad ? badLandmarkColor : markerSideColor(0),
                   i < landmarks.sides[1].size(), lit && lit->index == i, false);
    }

    if ((window->mode == Hair || window->mode == Backdrop) && hovering && drag == PhotoDrag::None) {
        painter.setPen(QPen(QColor(255, 255, 255, 180), 1.0));
        painter.setBrush(Qt::NoBrush);
        // Already in widget pixels, so the circle matches the stroke a press would start at this
        // zoom.
        const double r = window->brushSize();
        painter.drawEllipse(hoverPos, r, r);
    }
}

} // namespace velloran::app
