/*
 * Shows a scalp mesh with numbered markers over it and turns mouse input into camera moves and
 * marker edits. Markers and highlight are read and changed through the host, by side, while the
 * view keeps its own mesh, camera and cached picture. Camera and mesh changes mark that picture
 * stale, and the next paint renders it anew; markers are painted on top each time, so changing
 * them needs a repaint but no render. A press chooses the drag mode, moves act on it, and the
 * release clears it and tells the host when a marker was held.
 */
#include "app/tools/MarkerView.h"

#include "app/render/CameraToolView.h"
#include "app/render/OffscreenTarget.h"
#include "app/tools/MarkerViewHost.h"
#include "app/tools/drawMarker.h"
#include "app/viewport/GroomRenderer.h"
#include "mesh/BoundsFit.h"
#include "mesh/ScalpMesh.h"
#include "reference/scalpMarkerLocations.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

// Used for the rendered picture and for the plain fill, so the view keeps its colour when there is
// nothing to render.
const QColor markerViewBackground(46, 48, 53);
// Wherever the view picks a marker.
constexpr float markerPickRadius = 10.0f;

// Half away from zero, as std::lround does.
QPoint roundedPosition(QPointF position) {
    // For example, 2.5 becomes 3 and -2.5 becomes -3.
    return {int(std::lround(position.x())), int(std::lround(position.y()))};
}

} // namespace

// The host is held as a plain pointer and used by painting and mouse events, so it has to outlive
// them.
MarkerView::MarkerView(MarkerViewHost* host, int side, QWidget* parent)
    : QWidget(parent), host_(host), side_(side) {
    // Without tracking, Qt sends moves only while a button is down, and hovering would never
    // highlight a marker.
    setMouseTracking(true);
    setMinimumSize(220, 180);
    setFocusPolicy(Qt::ClickFocus);
    setObjectName(side == 0 ? "transferOldView" : "transferNewView");
}

MarkerView::~MarkerView() { releaseResources(); }

// The mesh may be null; painting then shows the host's text instead. A renderer that does not
// exist yet gets the mesh when renderImage creates it.
void MarkerView::setMesh(std::shared_ptr<const ScalpMesh> mesh) {
    mesh_ = std::move(mesh);
    if (renderer_)
        renderer_->setScalp(mesh_);
    frameMesh();
}

void MarkerView::frameMesh() {
    if (mesh_) {
        const Box3f box = pointBounds(*mesh_);
        // The last value is false for an inverted box, with its minimum above its maximum, so the
        // camera can tell that there is nothing to frame.
        camera_.frame({box.min, box.max, box.min.x <= box.max.x});
    }
    invalidate();
}

void MarkerView::invalidate() {
    stale_ = true;
    update();
}

// Call this while the host's rhi is still alive, as the target was made on it. The cached image
// stays usable, and the next render creates renderer and target again.
void MarkerView::releaseResources() {
    if (renderer_)
        renderer_->releaseResources();
    target_.reset();
    renderer_.reset();
}

ToolView MarkerView::toolView() const {
    // The sizes are held to at least 1, so a view without an area does not give a projection with
    // a zero dimension.
    return viewProjection(camera_, std::max(1, width()), std::max(1, height()));
}

bool MarkerView::project(const Vec3f& point, QPointF* position) const {
    return projectIn(toolView(), point, position);
}

bool MarkerView::projectIn(const ToolView& view, const Vec3f& point, QPointF* position) const {
    float x = 0.0f, y = 0.0f;
    // On failure `position` is left as it was.
    if (!view.project(point, &x, &y))
        return false;
    // The view's pixel y runs bottom-up.
    *position = QPointF(x, std::max(1, height()) - y);
    return true;
}

// Returns the index of the nearest marker within `radius` pixels, or -1. Only distances on the
// screen count, so a marker behind the mesh can be picked too.
int MarkerView::pickMarker(QPointF position, float radius) const {
    const std::vector<MarkerPoint>& points = host_->markers().sides[side_ == 0 ? 0 : 1];
    const ToolView view = toolView();
    const float h = float(std::max(1, height()));
    int picked = -1;
    double best = double(radius) * double(radius);
    for (std::size_t i = 0; i < points.size(); ++i) {
        float x = 0.0f, y = 0.0f;
        if (!view.project(points[i].position, &x, &y))
            continue;
        const double dx = double(x) - position.x(), dy = double(h - y) - position.y();
        const double squared = dx * dx + dy * dy;
        // Squares are compared, which saves the root: with a radius of 10, an offset of (6, 8)
        // gives 100 and still counts. On a tie the later marker wins, which is also the one
        // painted on top.
        if (squared <= best) {
            best = squared;
            picked = int(i);
        }
    }
    return picked;
}

bool MarkerView::pickSurface(QPointF position, MarkerPoint* point) const {
    if (!mesh_)
        return false;
    Vec3f origin, direction;
    // The mouse's y runs down from the top and the view's runs up, hence the flip: in a view 180
    // high, y = 30 becomes 150.
    if (!toolView().ray(float(position.x()), float(std::max(1, height()) - position.y()), &origin,
                        &direction))
        return false;
    return scalpRayLocation(*mesh_, origin, direction, point);
}

bool MarkerView::isOccluded(const Vec3f& point) const {
    if (!mesh_)
        return false;
    const Vec3f eye = camera_.eye();
    const float distance = length(point - eye);
    // Written as a negation so that a NaN distance ends here too, along with a point at the eye,
    // which would divide by zero.
    if (!(distance > 0.0f))
        return false;
    float t = 0.0f;
    // The direction has length 1, so `t` is a distance. Markers lie on the mesh, and the ray may
    // hit the surface right at the marker; the 0.999 keeps that from hiding it. At a distance of
    // 100, a hit at 99.95 leaves the marker visible and one at 99.5 hides it.
    return mesh_->intersectRay(eye, (point - eye) * (1.0f / distance), nullptr, &t) &&
           0.999f * distance > t;
}

const QImage& MarkerView::renderImage() {
    const qreal ratio = devicePixelRatioF();
    const QSize wanted(std::max(1, int(width() * ratio)), std::max(1, int(height() * ratio)));
    // Comparing the size in device pixels catches a resize or a move to a screen of another ratio,
    // though neither calls invalidate.
    if (!stale_ && !image_.isNull() && image_.size() == wanted)
        return image_;
    QRhi* rhi = host_->rhi();
    if (rhi && mesh_) {
        // Created on first use, because the host may have no rhi when the view is built.
        if (!renderer_) {
            renderer_ = std::make_unique<GroomRenderer>();
            renderer_->setLookdev(false);
            renderer_->background = markerViewBackground;
            renderer_->setScalp(mesh_);
        }
        if (!target_ || target_->size() != wanted) {
            // The old target goes first, so that two of them never take up graphics memory at
            // once.
            target_.reset();
            target_ = std::make_unique<OffscreenTarget>(wanted, rhi, 4);
        }
        // Without a usable target the picture becomes null and stays stale, so the next paint
        // tries again.
        if (target_->renderTarget()) {
            image_ = target_->render(*renderer_, camera_, true).image;
            if (!image_.isNull()) {
                // The format widgets paint in: every later repaint is then a plain copy.
                image_.convertTo(QImage::Format_ARGB32_Premultiplied);
                // Lets the painter draw the picture at the widget's logical size, one image pixel
                // to one device pixel.
                image_.setDevicePixelRatio(ratio);
            }
            stale_ = false;
            ++renderCount_;
            return image_;
        }
    }
    image_ = QImage();
    return image_;
}

void MarkerView::paintEvent(QPaintEvent*) {
    const QImage& image = renderImage();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (image.isNull())
        painter.fillRect(rect(), markerViewBackground);
    else
        painter.drawImage(QPointF(0, 0), image);
    if (!mesh_) {
        painter.setPen(QColor(200, 200, 200));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, host_->emptyText(side_));
        return;
    }
    if (!host_->markersEnabled())
        return;
    const MarkerPairs& markers = host_->markers();
    const std::vector<MarkerPoint>& points = markers.sides[side_ == 0 ? 0 : 1];
    // Markers pair up by index: with three here and two on the other side, the third is drawn as
    // unpaired.
    const std::size_t otherCount = markers.sides[side_ == 0 ? 1 : 0].size();
    const std::optional<MarkerRef>& highlight = host_->highlight();
    const QColor color = host_->markerColor(side_);
    const ToolView view = toolView();
    for (std::size_t i = 0; i < points.size(); ++i) {
        QPointF at;
        if (!projectIn(view, points[i].position, &at))
            continue;
        // A highlight of either side lights the pair in both views.
        drawMarker(painter, at, int(i + 1), color, i < otherCount,
                   highlight && highlight->index == i, isOccluded(points[i].position));
    }
}

void MarkerView::mousePressEvent(QMouseEvent* event) {
    lastPosition_ = roundedPosition(event->position());
    switch (event->button()) {
    case Qt::LeftButton:
        // Alt turns the left button into orbiting even over a marker; so does a view without a
        // mesh or with its markers disabled.
        if (!(event->modifiers() & Qt::AltModifier) && host_->markersEnabled() && mesh_) {
            // Set before the edit, which changes it to DragMarker only when it gets hold of a
            // marker. A press beside the mesh therefore moves neither camera nor marker.
            dragMode_ = Held;
            editMarkers(event->position(), event->modifiers() & Qt::ControlModifier);
        } else {
            dragMode_ = Orbit;
        }
        break;
    case Qt::MiddleButton:
        dragMode_ = Pan;
        break;
    case Qt::RightButton:
        dragMode_ = Dolly;
        break;
    default:
        break;
    }
}

void MarkerView::editMarkers(QPointF position, bool control) {
    const int picked = pickMarker(position, markerPickRadius);
    if (control) {
        // With Control a press only removes; on an empty spot it does nothing, and never adds a
        // marker.
        if (picked >= 0)
            host_->removeMarker(side_, std::size_t(picked));
        return;
    }
    if (picked >= 0) {
        draggedIndex_ = std::size_t(picked);
        // Goes to the host with the first move of this drag and is false from then on, so that one
        // drag makes one undo step.
        firstMove_ = true;
        dragMode_ = DragMarker;
        return;
    }
    MarkerPoint point;
    if (pickSurface(position, &point)) {
        draggedIndex_ = host_->addMarker(side_, point);
        // Adding made the undo step already.
        firstMove_ = false;
        dragMode_ = DragMarker;
    }
}

void MarkerView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = roundedPosition(event->position());
    const QPoint delta = position - lastPosition_;
    lastPosition_ = position;
    switch (dragMode_) {
    case Orbit:
        camera_.orbit(-0.4f * delta.x(), 0.4f * delta.y());
        invalidate();
        break;
    case Pan:
        camera_.pan(float(delta.x()), float(delta.y()), height());
        invalidate();
        break;
    case Dolly:
        // Right and up give factors above 1, left and down below: 40 pixels to the right give 1.2,
        // 40 pixels down give 0.8.
        camera_.dolly(1.0f + 0.005f * float(delta.x() - delta.y()));
        invalidate();
        break;
    case DragMarker: {
        // An undo by shortcut during the drag may have taken the marker away: hold instead.
        if (draggedIndex_ >= host_->markers().sides[side_ == 0 ? 0 : 1].size()) {
            dragMode_ = Held;
            break;
        }
        MarkerPoint point;
        // Off the mesh, the marker waits at its last place on the surface, and firstMove_ stays
        // set until a move really happens.
        if (pickSurface(event->position(), &point)) {
            host_->moveMarker(side_, draggedIndex_, point, firstMove_);
            firstMove_ = false;
        }
        break;
    }
    case None:
        if (host_->markersEnabled())
            hover(event->position());
        break;
    default:
        break;
    }
}

void MarkerView::hover(QPointF position) {
    const int picked = pickMarker(position, markerPickRadius);
    if (picked >= 0)
        host_->setHighlight(MarkerRef{side_, std::size_t(picked)});
    else if (host_->highlight() && host_->highlight()->side == side_)
        host_->setHighlight(std::nullopt);
}

void MarkerView::mouseReleaseEvent(QMouseEvent*) {
    const bool dragged = dragMode_ == DragMarker;
    // Cleared before the host is called, so whatever that call sets off finds the view idle. The
    // host hears of the end of a marker drag even if the marker did not move.
    dragMode_ = None;
    if (dragged)
        host_->markersChanged(true);
}

void MarkerView::leaveEvent(QEvent*) {
    if (host_->highlight() && host_->highlight()->side == side_)
        host_->setHighlight(std::nullopt);
}

void MarkerView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of a usual wheel. The division drops smaller amounts; -240
    // gives two steps of 1.1, a factor of 1.21 in all.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    for (int i = 0; i < std::abs(steps); ++i)
        camera_.dolly(steps > 0 ? 0.9f : 1.1f);
    invalidate();
}

} // namespace velloran::app
