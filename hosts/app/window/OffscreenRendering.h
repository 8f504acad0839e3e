#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace velloran::app {

class GpuLookPreview;
class GroomRenderer;
class LongCommandHost;
class OffscreenView;
class ViewSettings;
class WindowRefreshes;
struct OffscreenResult;
struct RefreshReadings;
struct ShownState;
struct WindowViews;

// The view drawn offscreen: pictures of the view as it stands for Save Image, screenshots and
// benchmarks, and the kept offscreen view the benchmarks draw frame by frame. It reaches the
// window through its host. User-interface thread only.
class OffscreenRendering {
public:
    OffscreenRendering(LongCommandHost& host, WindowRefreshes& refreshes, WindowViews& views,
                       ShownState& shown, RefreshReadings& readings, GpuLookPreview& gpuPreview,
                       std::unique_ptr<OffscreenView>& offscreen, ViewSettings& viewSettings)
        : host_(host), refreshes_(refreshes), views_(views), shown_(shown), readings_(readings),
          gpuPreview_(gpuPreview), offscreen_(offscreen), viewSettings_(viewSettings) {}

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
    LongCommandHost& host_;
    WindowRefreshes& refreshes_;
    WindowViews& views_;
    ShownState& shown_;
    RefreshReadings& readings_;
    GpuLookPreview& gpuPreview_;
    // The window's kept offscreen view, which this part makes and drops.
    std::unique_ptr<OffscreenView>& offscreen_;
    ViewSettings& viewSettings_;
};

} // namespace velloran::app
