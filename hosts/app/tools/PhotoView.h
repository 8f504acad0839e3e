#pragma once

#include "reference/PhotoPoint.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

namespace velloran::app {

class ReferenceWindow;

// What the held mouse button does in the photo view.
enum class PhotoDrag : int { None = 0, Pan, Landmark, Arrow, Erase, Mask, Consumed };

// The reference window's current photo under a zoom and pan of its own, with its overlays,
// arrows, touch-ups and photo-side landmarks. It stores no annotation: every edit goes through
// the window, which repaints it.
class PhotoView : public QWidget {
public:
    PhotoView(ReferenceWindow* window, QWidget* parent);

    // Fits the current photo into the view (its own zoom and pan are forgotten).
    void fitPhoto();
    // Photo pixels under a widget position, and back.
    std::pair<double, double> toImage(const QPointF& position) const;
    std::pair<double, double> toWidget(double x, double y) const;

    ReferenceWindow* window;
    double scale = 1.0;
    QPointF pan{0.0, 0.0};
    bool manualView = false;
    PhotoDrag drag = PhotoDrag::None;
    QPointF lastPos{0.0, 0.0};
    QPointF hoverPos;
    bool hovering = false;
    std::size_t dragIndex = 0;
    bool dragStartsStep = false;
    std::vector<PhotoPoint> stroke;
    bool strokeHair = true;
    float strokeRadius = 8.0f;
    // The photo resampled once per zoom below 1:1, so that a drag repaints a 12-megapixel photo
    // without resampling it; keyed by the image, the scale and the device pixel ratio.
    QImage shownPhoto;
    std::tuple<qint64, double, qreal> shownPhotoKey{0, 0.0, 0.0};

private:
    // Draws the photo (a grey area when its file could not be read) in widget pixels.
    void drawPhoto(QPainter& painter, const QImage& image, int width, int height);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velloran::app
