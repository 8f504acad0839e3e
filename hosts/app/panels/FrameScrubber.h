#pragma once

#include <QSize>
#include <QWidget>

#include <utility>
#include <vector>

namespace velloran::app {

// The painted track of the timeline: the range as a rounded track, the current frame as a
// yellow fill and a handle, ticks above and the cache strips below (baked frames blue,
// simulated ones emerald over them). A left press or drag picks the whole frame under the
// pointer and reports it through `scrubbed`; the scrubber never changes the range itself.
class FrameScrubber : public QWidget {
    Q_OBJECT

public:
    // (first frame, last frame) of each cached range.
    using Ranges = std::vector<std::pair<double, double>>;

    explicit FrameScrubber(QWidget* parent = nullptr);

    // A last frame below the first becomes the first; the frame is clamped into the range.
    void setRange(double first, double last);
    // Clamped into the range (a NaN to the first frame); repaints, emits nothing.
    void setFrame(double frame);
    // Repaints only when either list differs from the stored one.
    void setCachedRanges(Ranges simulated, Ranges baked);
    // Picks the whole frame at x; a frame other than the current one is taken and signalled.
    void setFrameAt(double x);

    double first() const { return first_; }
    double last() const { return last_; }
    double frame() const { return frame_; }
    const Ranges& simulatedRanges() const { return simulated_; }
    const Ranges& bakedRanges() const { return baked_; }

    QSize sizeHint() const override;

signals:
    void scrubbed(double frame);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double first_ = 1.0;
    double last_ = 1.0;
    double frame_ = 1.0;
    bool dragging_ = false;
    Ranges simulated_;
    Ranges baked_;
};

} // namespace velloran::app
