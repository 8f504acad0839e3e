#include "app/viewport/Viewport.h"

#include "app/lookdev/Surface.h"
#include "app/render/gpuFrameMs.h"
#include "app/strokes/BrushSession.h"
#include "app/viewport/LookdevShaderWarmup.h"
#include "app/viewport/RefinementHold.h"
#include "app/viewport/StrandDraw.h"
#include "app/viewport/rhiApiFromEnvironment.h"
#include "app/viewport/setBrushView.h"
#include "app/viewport/shaderWarmupStamp.h"
#include "display/DisplayFrame.h"
#include "display/DisplayGeometry.h"
#include "mesh/ScalpMesh.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QTimer>

#include <utility>

namespace velloran::app {
namespace {

// A refine slice, drawn offscreen. On llvmpipe at 1440 x 900 (a whole sample of the sample
// groom about 2 s, a loaded machine) slices aimed at 35 ms let input wait 21 ms (median), 76 ms
// (p95) and converged in 25 s; at 25 ms 16 ms, 73 ms and 40 s: the frame that shows a sample and
// begins the next is what input waits for at the tail.
constexpr double refineSliceMs = 35.0;

// A step of a lines frame drawn in steps (a CPU rasteriser). A step overruns its aim by its
// pass's own cost, and the paint that shows the frame follows the last one: after a stroke's
// release at a million strands the window was held 53 ms (median) at 35 ms, 43 ms at 28.
constexpr double linesStepMs = 28.0;

// The share of the strands a moving view draws on a CPU rasteriser, at most, and what its
// strands may cost a frame: the paint's composition and the frame's other items took 25-30 ms
// more at 1440 x 900 on llvmpipe.
constexpr float movingStrandShare = 0.5f;
constexpr double motionStrandsMs = 20.0;

// How often a refinement that waits behind the lines looks again whether its wait is over.
constexpr int refineWaitPollMs = 20;

// New strand buffers past this are made and filled on a worker: a CPU rasteriser zeroes a new
// buffer as it is made, about 0.75 ms a megabyte here, which would hold the window.
constexpr uint64_t stagedUploadBytes = uint64_t(32) << 20;

// How often a frame waiting for staged buffers looks whether they are filled.
constexpr int stagedUploadPollMs = 10;

// How often a frame that left out a prop looks whether its map's colour, read aside, has come.
constexpr int propColorsPollMs = 10;

// How often a lines frame's next step looks whether its strands' list is culled.
constexpr int linesWaitPollMs = 5;

// Lists past this many segments are culled on a thread of their own on a CPU rasteriser: at
// a million strands (11.6 million) it took 60 ms, at the sample's default budget (150 thousand)
// 2-3 ms.
constexpr uint64_t asideCullSegments = 2'000'000;

} // namespace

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
    refineTimer_ = new QTimer(this);
    refineTimer_->setObjectName("refineTimer");
    refineTimer_->setSingleShot(true);
    refineTimer_->setInterval(0);
    connect(refineTimer_, &QTimer::timeout, this, &Viewport::refineOffscreen);
    // Qt runs due timers before the window system's events in each turn of its loop: a stage
    // armed by a paint ran straight after it, and input waited for both.
    afterPaintTimer_ = new QTimer(this);
    afterPaintTimer_->setObjectName("afterPaintTimer");
    afterPaintTimer_->setSingleShot(true);
    afterPaintTimer_->setInterval(0);
    connect(afterPaintTimer_, &QTimer::timeout, this, [this] { nextRefinementTimer()->start(); });
    refineWaitTimer_ = new QTimer(this);
    refineWaitTimer_->setObjectName("refineWaitTimer");
    refineWaitTimer_->setSingleShot(true);
    refineWaitTimer_->setInterval(refineWaitPollMs);
    connect(refineWaitTimer_, &QTimer::timeout, this, &Viewport::refineOffscreen);
    linesWaitTimer_ = new QTimer(this);
    linesWaitTimer_->setObjectName("linesWaitTimer");
    linesWaitTimer_->setSingleShot(true);
    linesWaitTimer_->setInterval(linesWaitPollMs);
    connect(linesWaitTimer_, &QTimer::timeout, this, &Viewport::refineOffscreen);
    stagedUploadTimer_ = new QTimer(this);
    stagedUploadTimer_->setObjectName("stagedUploadTimer");
    stagedUploadTimer_->setSingleShot(true);
    stagedUploadTimer_->setInterval(stagedUploadPollMs);
    connect(stagedUploadTimer_, &QTimer::timeout, this, [this] {
        if (renderer_.stagedUploadRunning())
            stagedUploadTimer_->start();
        else
            update();
    });
    propColorsTimer_ = new QTimer(this);
    propColorsTimer_->setObjectName("propColorsTimer");
    propColorsTimer_->setSingleShot(true);
    propColorsTimer_->setInterval(propColorsPollMs);
    connect(propColorsTimer_, &QTimer::timeout, this, [this] {
        if (renderer_.propColorsRunning())
            propColorsTimer_->start();
        else
            update();
    });
    renderer_.stagedUploadBytes = stagedUploadBytes;
    renderer_.lookdev().refineSliceMs = refineSliceMs;
    refinementHold_ = new RefinementHold(this);
    connect(refinementHold_, &RefinementHold::heldChanged, this, &Viewport::updateRefinementHeld);
}

Viewport::~Viewport() {
    shaderWarmup_.reset();
    // The renderer's GPU objects go while the QRhi and its context still exist.
    makeCurrent();
    renderer_.releaseResources();
    doneCurrent();
}

QString Viewport::apiName() const { return app::apiName(api()); }

void Viewport::frameBounds(const SceneBounds& bounds) {
    camera_.frame(bounds);
    // Over look-dev's picture of hair a jump of the view is a motion of its own: the lines show
    // the new view at once, and its first sample follows behind them. Drawn whole in the paint,
    // that sample held the window 0.4 s on a CPU rasteriser. Over the empty scene at the start,
    // the motion's thinned lines were a whole frame before the whole lines' steps: 60 ms.
    if (renderer_.lookdevDrew() && renderer_.lookdev().hairFrameDrawn())
        beginSettlingMotion();
    cameraMoved();
}

// A frame that changes nothing is not drawn: a commit's result equals the drag's last step, and
// the whole lines frame held the window 85 ms on a CPU rasteriser.
bool Viewport::setDisplayFrame(const DisplayFrame& frame) {
    if (!renderer_.setDisplayFrame(frame))
        return false;
    continuous_ = false;
    update();
    return true;
}

bool Viewport::setScalp(std::shared_ptr<const ScalpMesh> mesh) {
    if (!renderer_.setScalp(std::move(mesh)))
        return false;
    continuous_ = false;
    update();
    return true;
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
    // A drag left so (Escape in a stroke) ends its motion as its release would.
    if (std::exchange(dragMode_, DragMode::None) != DragMode::None)
        setInteracting(false);
    setMouseTracking(mode == ToolMode::Brush);
    setCursor(mode == ToolMode::Camera ? Qt::ArrowCursor : Qt::CrossCursor);
    if (brush_ && mode != ToolMode::Brush)
        brush_->clearOverlay();
    updateBrushOverlay();
    Q_EMIT toolModeChanged(mode);
}

void Viewport::setInteracting(bool interacting) {
    LookdevRenderer& lookdev = renderer_.lookdev();
    interactionSet_ = interacting;
    lookdev.interacting = interacting;
    setInMotion(interacting);
    if (!interacting && lookdev.reducedFrame())
        resumeWholeLookdev();
}

void Viewport::resumeWholeLookdev() {
    LookdevRenderer& lookdev = renderer_.lookdev();
    lookdev.resetInteraction();
    // Behind whole lines on show look-dev goes on between frames: a frame would draw the same
    // lines again, which after a drag held the window 85 ms on a CPU rasteriser.
    if (lookdev.linesOnShow() && !renderer_.strandDraw().thinned)
        refineTimer_->start();
    else
        update();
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
        setBrushView(*brush_, camera_, width(), height());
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
    warmShadersOnce();

    // This frame leaves the open steps of the last: their next one would only ask for a frame.
    if (renderer_.linesSliceOpen()) {
        refineTimer_->stop();
        linesWaitTimer_->stop();
    }
    // Its end decides what follows.
    refineWaitTimer_->stop();
    afterPaintTimer_->stop();
    QElapsedTimer cpu;
    cpu.start();
    renderer_.render(rhi(), commands, renderTarget(), camera_, frameMaySlice());
    renderCpuMs_ = double(cpu.nsecsElapsed()) / 1e6;
    renderGpuMs_ = gpuFrameMs(rhi());
    // The frame's later steps follow as offscreen steps; the last one shows it.
    if (renderer_.linesSliceOpen()) {
        refineTimer_->start();
        return;
    }
    followFrame();
}

bool Viewport::frameWhole() const { return !renderer_.linesSliceOpen(); }

bool Viewport::frameDue() const {
    return paintDue() || offscreenStepRunning() || nextFrameTimer_->isActive() ||
           refineTimer_->isActive() || afterPaintTimer_->isActive();
}

void Viewport::frameShown() { followFrame(); }

void Viewport::followFrame() {
    const LookdevRenderer& lookdev = renderer_.lookdev();
    const bool lookdevDrew = renderer_.lookdevDrew();
    continuous_ = refinementGoesOn();
    // Held refinement draws nothing new: the hold's end asks for its next stage.
    const bool held =
        lookdev.refinementHeld && !renderer_.gpuPreviewPending() && !lookdev.buildPending();
    if (continuous_ && !held)
        afterPaintTimer_->start();
    else if (renderer_.lookdevPrepareDue())
        refineTimer_->start();
    else if (renderer_.wholeStrandsDue())
        nextFrameTimer_->start();
    if (renderer_.stagedUploadDue())
        stagedUploadTimer_->start();
    if (renderer_.propColorsDue())
        propColorsTimer_->start();
    if (lookdevDrew && lookdev.reducedFrame())
        settleTimer_->start();
    Q_EMIT frameDrawn();
}

void Viewport::refineOffscreen() {
    // The paint begins a frame or shows this one, and its end asks for the next stage: a step
    // now would delay it, or draw what it replaces.
    if (paintDue())
        return;
    // The device still draws the last step: the next one would wait for it, input with it.
    if (offscreenStepRunning()) {
        refineAfterStep_ = true;
        return;
    }
    if (renderer_.linesSliceOpen()) {
        drawLinesStep();
        return;
    }
    if (renderer_.lookdevPrepareDue()) {
        drawOffscreen([&](QRhiCommandBuffer* commands) {
            renderer_.prepareLookdev(rhi(), commands, renderTarget());
        });
        // Its first frame goes behind the lines on show: a frame drew them again, which held the
        // window 40 ms after the 34 of the preparation at 1440 x 900 on a CPU rasteriser.
        (renderer_.lookdevReadyBehindLines() ? refineTimer_ : nextFrameTimer_)->start();
        return;
    }
    LookdevRenderer& lookdev = renderer_.lookdev();
    bool drew = false;
    drawOffscreen(
        [&](QRhiCommandBuffer* commands) { drew = lookdev.continueRefinement(rhi(), commands); });
    if (drew && lookdev.sliceOpen()) {
        refineTimer_->start();
        return;
    }
    // On a CPU rasteriser a frame of the lines costs 60-130 ms, and these stages change nothing
    // of it: three such frames followed the first frame with hair.
    if (renderer_.lookdevBehindStandIn() && !lookdev.refinementHeld) {
        auto behind = GroomRenderer::BehindLines::NeedsFrame;
        drawOffscreen([&](QRhiCommandBuffer* commands) {
            behind = renderer_.advanceLookdevBehindLines(rhi(), commands, renderTarget(), camera_);
        });
        if (behind == GroomRenderer::BehindLines::Advanced) {
            refineTimer_->start();
            return;
        }
        // The lines on show stay as they are: a frame would only draw them again, which after a
        // drag's last step held the window 85 ms on a CPU rasteriser.
        if (behind == GroomRenderer::BehindLines::Waiting && !drew) {
            refineWaitTimer_->start();
            return;
        }
        drew = drew || behind == GroomRenderer::BehindLines::ImageReady;
    }
    // A finished sample is shown; a change needs a whole frame; a hold's end asks for its own.
    // The frame waits for a turn of the event loop: posted now, its paint came straight after
    // the step, and input waited for both (84 ms at 1440 x 900 on a CPU rasteriser).
    if (drew || !lookdev.refinementHeld)
        nextFrameTimer_->start();
}

void Viewport::drawLinesStep() {
    if (renderer_.leaveLinesSliceToLanding()) {
        update();
        return;
    }
    // Its strands wait for their list, or for the fill of what they stand in for.
    if (renderer_.linesSliceWaits()) {
        linesWaitTimer_->start();
        return;
    }
    bool drew = false;
    drawOffscreen([&](QRhiCommandBuffer* commands) {
        drew = renderer_.continueLinesSlice(commands, keepTarget());
    });
    linesStepTimed_ = drew;
    if (renderer_.linesSliceOpen())
        refineTimer_->start();
    else if (drew)
        showDrawnFrame();
    else
        update();
}

void Viewport::offscreenStepDone() {
    if (std::exchange(linesStepTimed_, false))
        renderer_.noteLinesStepMs(offscreenStepMs());
    if (std::exchange(refineAfterStep_, false))
        refineTimer_->start();
}

void Viewport::releaseResources() { renderer_.releaseResources(); }

void Viewport::readRenderer() {
    rendererRead_ = true;
    LookdevRenderer& lookdev = renderer_.lookdev();
    lookdev.reducedFirstFrame = softwareRasteriser();
    // On llvmpipe a refine sample of the sample groom at 1440 x 900 took 5.7 s at 4 samples and
    // 1.9 s at one; the jittered samples smooth the edges as they accumulate.
    if (softwareRasteriser())
        lookdev.sceneSampleCount = 1;
    // There an orbit's or a drag's look-dev frame held the window 300-420 ms, the lines 50.
    lookdev.linesWhileMoving = softwareRasteriser();
    // There a lines frame of the sample cost 56 ms at 111k points and 36 ms at half of them.
    if (softwareRasteriser()) {
        renderer_.movingStrandShare = movingStrandShare;
        renderer_.motionStrandsMs = motionStrandsMs;
        renderer_.linesStepMs = linesStepMs;
        renderer_.asideCullSegments = asideCullSegments;
    }
    Q_EMIT rendererKnown();
}

void Viewport::updateRefinementHeld() {
    LookdevRenderer& lookdev = renderer_.lookdev();
    const bool held = refinementHold_->held() || shaderWarmup_;
    if (held == lookdev.refinementHeld)
        return;
    lookdev.refinementHeld = held;
    // Held as look-dev became ready behind the lines, it has yet to begin there; held as a
    // motion settled, the motion's last frame asked for none (it refined nothing), and the lines
    // stayed on show, idle, until the next edit.
    if (!held && (continuous_ || refinementGoesOn() || renderer_.lookdevReadyBehindLines()))
        nextRefinementTimer()->start();
}

bool Viewport::refinementGoesOn() const {
    const LookdevRenderer& lookdev = renderer_.lookdev();
    // Lines on show may hide a first sample's slices, which go on as a refinement's do.
    return ((renderer_.lookdevDrew() || lookdev.linesStoodIn()) && lookdev.isRefining()) ||
           renderer_.gpuPreviewPending();
}

QTimer* Viewport::nextRefinementTimer() const {
    const LookdevRenderer& lookdev = renderer_.lookdev();
    const bool lookdevDrew = renderer_.lookdevDrew();
    // Behind lines that stay on show, or a held picture, the refinement's next stages are
    // offscreen steps too.
    const bool linesOnShow = lookdev.linesOnShow() || renderer_.lookdevReadyBehindLines();
    const bool behindLines =
        ((!lookdevDrew && linesOnShow) || (lookdevDrew && lookdev.pictureHeld())) &&
        !renderer_.wholeStrandsDue() && !renderer_.gpuPreviewPending();
    return lookdev.sliceOpen() || behindLines ? refineTimer_ : nextFrameTimer_;
}

void Viewport::warmShadersOnce() {
    // The warm-up draws on a context of another thread, which not every platform allows.
    if (shaderWarmupTried_ || shaderStamp_.isEmpty() || !softwareRasteriser() ||
        !renderer_.lookdevEnabled() || !QOpenGLContext::supportsThreadedOpenGL())
        return;
    shaderWarmupTried_ = true;
    if (shaderStampMatches(shaderStamp_, rendererName()))
        return;
    // The viewport outlives the thread: its destructor stops the warm-up first.
    shaderWarmup_ = std::make_unique<LookdevShaderWarmup>(
        LookdevShaderWarmup::lookOf(renderer_, size() * devicePixelRatio()), [this] {
            QMetaObject::invokeMethod(this, &Viewport::shaderWarmupFinished, Qt::QueuedConnection);
        });
    updateRefinementHeld();
}

void Viewport::shaderWarmupFinished() {
    shaderWarmup_.reset();
    writeShaderStamp(shaderStamp_, rendererName());
    updateRefinementHeld();
    // Frames drawn meanwhile may have found nothing to refine while held: the next stage, or
    // a frame where none is due, looks again.
    if (!renderer_.lookdev().refinementHeld)
        nextRefinementTimer()->start();
}

void Viewport::setInMotion(bool moving) {
    if (renderer_.inMotion == moving)
        return;
    renderer_.inMotion = moving;
    // The motion's own frames follow its start; at its end the thinned strands come back whole.
    if (!moving && renderer_.strandDraw().thinned)
        update();
}

void Viewport::beginSettlingMotion() {
    LookdevRenderer& lookdev = renderer_.lookdev();
    if (!lookdev.linesWhileMoving || dragMode_ != DragMode::None)
        return;
    settlingMotion_ = true;
    beginDragMotion();
    settleTimer_->start();
}

void Viewport::beginDragMotion() {
    renderer_.lookdev().interacting = true;
    setInMotion(true);
}

void Viewport::settle() {
    LookdevRenderer& lookdev = renderer_.lookdev();
    if (settlingMotion_) {
        settlingMotion_ = false;
        // A drag begun during the run, or a value dragged, ends the motion at its release.
        if (dragMode_ == DragMode::None && !interactionSet_) {
            lookdev.interacting = false;
            setInMotion(false);
        }
    }
    if (lookdev.reducedFrame())
        resumeWholeLookdev();
}

void Viewport::cameraMoved() {
    renderer_.lookdev().resetAccumulation();
    continuous_ = false;
    Q_EMIT cameraChanged();
    update();
}

} // namespace velloran::app
