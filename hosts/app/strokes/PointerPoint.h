#pragma once

namespace velloran::app {

// A pointer position in widget pixels, y down, as a brush call takes it. Made from the
// toolkit's point types (anything with x() and y()) where the viewport hands on its events, so
// that brushing needs no toolkit of its own.
struct PointerPoint {
    double x = 0.0;
    double y = 0.0;

    PointerPoint() = default;
    PointerPoint(double px, double py) : x(px), y(py) {}
    template <class Point>
    requires requires(const Point& p) {
        double(p.x());
        double(p.y());
    }
    PointerPoint(const Point& p) : x(double(p.x())), y(double(p.y())) {}
};

} // namespace velloran::app
