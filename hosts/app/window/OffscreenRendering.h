#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace velloran::app {

class MainWindow;
class GroomRenderer;
struct OffscreenResult;

// The view drawn offscreen: pictures of the view as it stands for Save Image, screenshots and
// benchmarks, and the kept offscreen view the benchmarks draw frame by frame. Part of the
// window, which it reaches whole. User-interface thread only.
class OffscreenRendering {
public:
    explicit OffscreenRendering(MainWindow& window) : window_(window) {}

    // The last of `frames` (at least one) frames of a renderer made for the call, on a QRhi of
    // its own; null when nothing could be drawn. Each out pointer may be null.
    QImage render(QSize size, int frames, double* averageMs, QString* backend,
                  int* lookdevDrawCalls, double* firstFrameMs, double* gpuMs);
    // Makes the kept offscreen view at this size (the same size keeps it) and notes its
    // rasteriser; false, reporting it once, when it cannot draw.
    bool prepare(QSize size);
    // One frame of the kept view with the viewport's camera; the empty result without one.
    OffscreenResult renderFrame(bool readBack);
    // A renderer for an offscreen picture of the view as it is: the last evaluation's scalp and
    // hair (or cards), the display layers, the look and the props. The viewport takes the
    // complete frame the display builder made for it.
    std::unique_ptr<GroomRenderer> makeRenderer();

private:
    MainWindow& window_;
};

} // namespace velloran::app
