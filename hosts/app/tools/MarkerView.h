#pragma once

#include "app/render/OrbitCamera.h"
#include "brush/ToolView.h"
#include "reference/MarkerPoint.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velloran {
class ScalpMesh;
}

namespace velloran::app {

class GroomRenderer;
class MarkerViewHost;
class OffscreenTarget;

// One mesh rendered offscreen with a camera of its own, the host's markers of one side painted
// over it, and mouse input turned into camera moves or marker edits through the host. The mesh
// is rendered again only when the camera, the mesh or the size changed; markers and the
// highlight are painted over the kept image.
class MarkerView : public QWidget {
    Q_OBJECT

public:
    // What a mouse drag does.
    enum DragMode { None = 0, Orbit = 1, Pan = 2, Dolly = 3, DragMarker = 4, Held = 5 };

    // The host outlives the view. Named "transferOldView" for side 0, else "transferNewView".
    MarkerView(MarkerViewHost* host, int side, QWidget* parent);
    ~MarkerView() override;

    // Null allowed; frames the mesh.
    void setMesh(std::shared_ptr<const ScalpMesh> mesh);
    const std::shared_ptr<const ScalpMesh>& mesh() const { return mesh_; }
    int side() const { return side_; }
    // Fits the camera to the mesh's bounding box and renders again.
    void frameMesh();
    // The mesh image is rendered again at the next paint.
    void invalidate();
    // Drops the GPU objects; the host calls it before destroying the QRhi the view renders with.
    void releaseResources();

    OrbitCamera& camera() { return camera_; }
    int dragMode() const { return dragMode_; }
    // Mesh renders so far.
    uint64_t renderCount() const { return renderCount_; }
    const QImage& image() const { return image_; }

    // The camera's view for the widget's (logical) size.
    ToolView toolView() const;
    // The widget position of a world point; false when it does not project.
    bool project(const Vec3f& point, QPointF* position) const;
    // The marker of this side nearest the position within `radius` (the later one of equals);
    // -1 for none.
    int pickMarker(QPointF position, float radius) const;
    // The mesh point under the position; false without a mesh or on a miss.
    bool pickSurface(QPointF position, MarkerPoint* point) const;
    // The mesh lies between the camera and the point.
    bool isOccluded(const Vec3f& point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The kept image, rendered again when stale or of another size; null without one.
    const QImage& renderImage();
    // `project` through a view made once for many points.
    bool projectIn(const ToolView& view, const Vec3f& point, QPointF* position) const;
    // Ctrl+click deletes, a click on a marker drags it, a click on the mesh adds one.
    void editMarkers(QPointF position, bool control);
    void hover(QPointF position);

    MarkerViewHost* host_;
    int side_;
    std::shared_ptr<const ScalpMesh> mesh_;
    OrbitCamera camera_;
    std::unique_ptr<GroomRenderer> renderer_;
    std::unique_ptr<OffscreenTarget> target_;
    QImage image_;
    bool stale_ = true;
    int dragMode_ = None;
    QPoint lastPosition_;
    std::size_t draggedIndex_ = 0;
    bool firstMove_ = false;
    uint64_t renderCount_ = 0;
};

} // namespace velloran::app
