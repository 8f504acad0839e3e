#include "app/viewport/Viewport.h"

#include "app/render/gpuFrameMs.h"
#include "app/viewport/BrushSession.h"
#include "app/viewport/rhiApiFromEnvironment.h"
#include "display/DisplayFrame.h"
#include "display/DisplayGeometry.h"
#include "mesh/ScalpMesh.h"

#include <QTimer>

namespace velloran::app {

Viewport::Viewport(QWidget* parent) : RhiWidget(parent) {
    RhiApi api = RhiApi::OpenGL;
    if (rhiApiFromEnvironment(api))
        setApi(api);
    setSampleCount(4);
    // 4 samples made llvmpipe's frame of the sample groom 450 ms against 190 ms at one sample,
    // which the coverage shaders' stochastic path was made for.
    setSoftwareSampleCount(1);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    settleTimer_ = new QTimer(this);
    settleTimer_->setSingleShot(true);
    settleTimer_->setInterval(150);
    connect(settleTimer_, &QTimer::timeout, this, &Viewport::settle);
    nextFrameTimer_ = new QTimer(this);
    nextFrameTimer_->setObjectName("nextFrameTimer");
    nextFrameTimer_->setSingleShot(true);
    nextFrameTimer_->setInterval(0);
    connect(nextFrameTimer_, &QTimer::timeout, this, [this] { update(); });
}

Viewport::~Viewport() {
    // The renderer's GPU objects go while the QRhi and its context still exist.
    makeCurrent();
    renderer_.releaseResources();
    doneCurrent();
}

QString Viewport::apiName() const { return app::apiName(api()); }

void Viewport::frameBounds(const SceneBounds& bounds) {
    camera_.frame(bounds);
    cameraMoved();
}

void Viewport::setDisplayFrame(const DisplayFrame& frame) {
    renderer_.setDisplayFrame(frame);
    continuous_ = false;
    update();
}

void Viewport::setScalp(std::shared_ptr<const ScalpMesh> mesh) {
    renderer_.setScalp(std::move(mesh));
    continuous_ = false;
    update();
}

void Viewport::setBrushSession(BrushSession* session) {
    brush_ = session;
    syncBrushView();
}

void Viewport::setToolMode(ToolMode mode) {
    if (mode != ToolMode::Camera && !brush_)
        mode = ToolMode::Camera;
    if (mode == toolMode_)
        return;
    if (brush_ && brush_->tool.active)
        brush_->cancelStroke();
    toolMode_ = mode;
    dragMode_ = DragMode::None;
    setMouseTracking(mode == ToolMode::Brush);
    setCursor(mode == ToolMode::Camera ? Qt::ArrowCursor : Qt::CrossCursor);
    if (brush_ && mode != ToolMode::Brush)
        brush_->clearOverlay();
    updateBrushOverlay();
    Q_EMIT toolModeChanged(mode);
}

void Viewport::setInteracting(bool interacting) {
    LookdevRenderer& lookdev = renderer_.lookdev();
    lookdev.interacting = interacting;
    if (!interacting && lookdev.reducedFrame()) {
        lookdev.resetInteraction();
        update();
    }
}

void Viewport::updateBrushOverlay() {
    if (brush_ && toolMode_ != ToolMode::Camera) {
        renderer_.setBrushOverlay(brush_->overlay, brush_->overlayVersion);
    } else {
        static const DisplayGeometry none;
        renderer_.setBrushOverlay(none, 0);
    }
    update();
}

void Viewport::syncBrushView() {
    if (brush_)
        brush_->setView(camera_, width(), height());
}

void Viewport::initialize(QRhiCommandBuffer*) {}

void Viewport::render(QRhiCommandBuffer* commands) {
    if (!rhi() || !renderTarget())
        return;
    followed_ = continuous_ && frameClock_.isValid();
    if (followed_)
        frameIntervalMs_ = double(frameClock_.nsecsElapsed()) / 1e6;
    frameClock_.restart();
    if (!rendererRead_)
        readRenderer();

    QElapsedTimer cpu;
    cpu.start();
    renderer_.render(rhi(), commands, renderTarget(), camera_);
    renderCpuMs_ = double(cpu.nsecsElapsed()) / 1e6;
    renderGpuMs_ = gpuFrameMs(rhi());

    const LookdevRenderer& lookdev = renderer_.lookdev();
    const bool lookdevDrew = renderer_.lookdevDrew();
    continuous_ = (lookdevDrew && lookdev.isRefining()) || renderer_.gpuPreviewPending();
    if (continuous_)
        nextFrameTimer_->start();
    if (lookdevDrew && lookdev.reducedFrame())
        settleTimer_->start();
    Q_EMIT frameDrawn();
}

void Viewport::releaseResources() { renderer_.releaseResources(); }

void Viewport::readRenderer() {
    rendererRead_ = true;
    renderer_.lookdev().reducedFirstFrame = softwareRasteriser();
    Q_EMIT rendererKnown();
}

void Viewport::settle() {
    LookdevRenderer& lookdev = renderer_.lookdev();
    if (lookdev.reducedFrame()) {
        lookdev.resetInteraction();
        update();
    }
}

void Viewport::cameraMoved() {
    renderer_.lookdev().resetAccumulation();
    continuous_ = false;
    Q_EMIT cameraChanged();
    update();
}

} // namespace velloran::app
