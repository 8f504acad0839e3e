#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace velloran::app {

// Where a frame scrubber of `size` over first..last draws and picks: painting and the mouse
// share these numbers so that the handle sits where a click lands.
class ScrubberGeometry {
public:
    // A last frame below the first counts as the first.
    ScrubberGeometry(QSizeF size, double first, double last);

    // Left 2, 8 high, centred vertically, 2 short of either side.
    QRectF track() const { return track_; }
    // last - first when above 1, else 1.
    double span() const { return span_; }
    // The frame's x on the track, clamped to its ends; a NaN frame sits at the left end.
    double xOf(double frame) const;
    // The yellow fill from the track's left up to the frame, never narrower than 8.
    QRectF fill(double frame) const;
    // 10 above a span of 24, else the whole frames of the span; none below 2.
    int tickCount() const;
    // Tick i of tickCount(), 1 <= i < tickCount().
    double tickX(int i) const;
    // A cache strip 3 px under the track, at least 3 px wide; none for a range outside
    // first..last.
    std::optional<QRectF> strip(double a, double b) const;
    QPointF handleCentre(double frame) const;
    // The whole frame under x (half away from zero), clamped into first..last.
    double frameAt(double x) const;

private:
    double width_;
    double first_;
    double last_;
    double span_;
    QRectF track_;
};

} // namespace velloran::app
