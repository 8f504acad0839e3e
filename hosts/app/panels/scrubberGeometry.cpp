#include "app/panels/scrubberGeometry.h"

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

// t in 0..1; NaN (a NaN frame, or an empty widget) counts as 0.
double clampedUnit(double t) { return t > 0.0 ? std::min(t, 1.0) : 0.0; }

} // namespace

ScrubberGeometry::ScrubberGeometry(QSizeF size, double first, double last)
    : width_(size.width()), first_(first), last_(last > first ? last : first),
      span_(last_ - first_ > 1.0 ? last_ - first_ : 1.0),
      track_(2.0, size.height() * 0.5 - 4.0, size.width() - 4.0, 8.0) {}

double ScrubberGeometry::xOf(double frame) const {
    return clampedUnit((frame - first_) / span_) * track_.width() + track_.left();
}

QRectF ScrubberGeometry::fill(double frame) const {
    const double width = std::max(track_.width() * clampedUnit((frame - first_) / span_), 8.0);
    return {track_.left(), track_.top(), width, track_.height()};
}

int ScrubberGeometry::tickCount() const {
    const int count = span_ > 24.0 ? 10 : static_cast<int>(span_);
    return count < 2 ? 0 : count;
}

double ScrubberGeometry::tickX(int i) const {
    return track_.left() + track_.width() * i / tickCount();
}

std::optional<QRectF> ScrubberGeometry::strip(double a, double b) const {
    if (first_ > b || a > last_)
        return std::nullopt;
    const double x0 = xOf(a);
    const double x1 = xOf(b);
    return QRectF(x0, track_.bottom() + 3.0, std::max(x1 - x0, 3.0), 3.0);
}

QPointF ScrubberGeometry::handleCentre(double frame) const {
    return {xOf(frame), track_.center().y()};
}

double ScrubberGeometry::frameAt(double x) const {
    const double t = clampedUnit((x - 2.0) / std::max(width_ - 4.0, 1.0));
    // A one-frame range has a span of 1, so its right half would pick a frame past the end.
    return std::clamp(std::round(t * span_ + first_), first_, last_);
}

} // namespace velloran::app
