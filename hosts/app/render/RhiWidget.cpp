/*
 * Draws frames through QRhi into an offscreen ColorTarget and shows them in one of two ways:
 * blitted into the framebuffer of an OpenGL surface (Composed), or read back into an image that
 * paintEvent draws (Painted). ensureRhi chooses the way. Requests go through requestPaint to
 * paintFrame, which shows the target as it stands or has drawFrame call initialize and render.
 * Other GPU work goes through drawOffscreen, whose end a timer polls for while paints are held
 * back. GPU objects must go before the QRhi and its context, which orders the release code.
 */
#include "app/render/RhiWidget.h"

#include "app/render/ColorTarget.h"
#include "app/render/RhiWidgetSurface.h"
#include "app/render/gpuFrameMs.h"
#include "app/render/isSoftwareRasteriser.h"
#include "app/render/readbackImage.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QPainter>
#include <QSurfaceFormat>
#include <QTimer>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhigles2_p.h>
#include <QtGui/private/qrhinull_p.h>

#include <algorithm>
#include <utility>

namespace velloran::app {

RhiWidget::RhiWidget(QWidget* parent) : QWidget(parent) {
    // Painted frames cover the widget: nothing is drawn under them.
    setAttribute(Qt::WA_OpaquePaintEvent);
    stepPoll_ = new QTimer(this);
    stepPoll_->setSingleShot(true);
    stepPoll_->setTimerType(Qt::PreciseTimer);
    connect(stepPoll_, &QTimer::timeout, this, &RhiWidget::pollOffscreenStep);
}

RhiWidget::~RhiWidget() {
    // Deleting the surface below would otherwise send aboutToBeDestroyed to contextGoing halfway
    // through destruction. The GPU objects are released first, while the context still exists.
    if (surface_ && surface_->context())
        disconnect(surface_->context(), nullptr, this, nullptr);
    makeCurrent();
    releaseRhi();
    doneCurrent();
    delete surface_;
}

void RhiWidget::setApi(Api api) { api_ = drawnApi(api); }

void RhiWidget::setSampleCount(int samples) { sampleCount_ = std::max(samples, 1); }

void RhiWidget::setSoftwareSampleCount(int samples) { softwareSampleCount_ = std::max(samples, 0); }

int RhiWidget::drawnSampleCount() const {
    // With sampleCount_ 4 and softwareSampleCount_ 1, a CPU rasteriser draws 1 sample and a GPU 4;
    // a softwareSampleCount_ of 0 gives 4 on both.
    return softwareRasteriser_ && softwareSampleCount_ > 0 ? softwareSampleCount_ : sampleCount_;
}

QRhiRenderTarget* RhiWidget::renderTarget() const {
    return target_ ? target_->renderTarget.get() : nullptr;
}

QRhiRenderTarget* RhiWidget::keepTarget() const {
    return target_ ? target_->keepTarget.get() : nullptr;
}

QRhiTexture* RhiWidget::colorTexture() const {
    return target_ ? target_->colorTexture.get() : nullptr;
}

void RhiWidget::initialize(QRhiCommandBuffer*) {}

void RhiWidget::releaseResources() {}

// Callers check for null: the surface may not have its context yet, and the Null back end has
// none.
QOpenGLContext* RhiWidget::context() const {
    if (surface_)
        return surface_->context();
    if (!rhi_ || rhi_->backend() != QRhi::OpenGLES2)
        return nullptr;
    return static_cast<const QRhiGles2NativeHandles*>(rhi_->nativeHandles())->context;
}

void RhiWidget::makeCurrent() {
    if (surface_)
        surface_->makeCurrent();
    else if (rhi_)
        rhi_->makeThreadLocalNativeContextCurrent();
}

void RhiWidget::doneCurrent() {
    // The QRhi's own context stays current: its next frame would make it current again.
    if (surface_)
        surface_->doneCurrent();
}

void RhiWidget::ensureRhi() {
    // A surface ends the call even while rhi_ is null, because its QRhi is made later, in
    // surfaceInitialized.
    if (rhi_ || surface_)
        return;
    if (api_ == Api::Null) {
        QRhiNullInitParams params;
        rhi_.reset(QRhi::create(QRhi::Null, &params));
        presentation_ = Presentation::Painted;
        rhiMade();
        return;
    }
    // Automatic asks the device first: only its name tells a CPU rasteriser.
    if (wantedPresentation_ != Presentation::Composed && createOwnRhi()) {
        if (wantedPresentation_ == Presentation::Painted || isSoftwareRasteriser(*rhi_)) {
            presentation_ = Presentation::Painted;
            rhiMade();
            return;
        }
        // The device is no CPU rasteriser and painting was not demanded, so this QRhi has served
        // its purpose. It goes before the fallback surface it uses.
        rhi_.reset();
        fallbackSurface_.reset();
    }
    // Also reached when createOwnRhi failed, so even a wish for Painted can end up Composed.
    presentation_ = Presentation::Composed;
    surface_ =
        new RhiWidgetSurface(this, {[this] { surfaceInitialized(); }, [this] { paintFrame(); }});
    surface_->setGeometry(rect());
    surface_->show();
}

bool RhiWidget::createOwnRhi() {
    QRhiGles2InitParams params;
    params.format = QSurfaceFormat::defaultFormat();
    // The QRhi makes its context current on this surface when it has no window, so the surface has
    // to outlive the QRhi.
    fallbackSurface_.reset(QRhiGles2InitParams::newFallbackSurface(params.format));
    params.fallbackSurface = fallbackSurface_.get();
    rhi_.reset(QRhi::create(QRhi::OpenGLES2, &params, QRhi::EnableProfiling));
    if (!rhi_)
        fallbackSurface_.reset();
    return rhi_ != nullptr;
}

void RhiWidget::surfaceInitialized() {
    QOpenGLContext* surfaceContext = surface_->context();
    // Direct, because the GPU objects must be gone by the time the signal returns and the context
    // is destroyed.
    connect(surfaceContext, &QOpenGLContext::aboutToBeDestroyed, this, &RhiWidget::contextGoing,
            Qt::DirectConnection);
    fallbackSurface_.reset(QRhiGles2InitParams::newFallbackSurface(surfaceContext->format()));
    QRhiGles2InitParams params;
    params.format = surfaceContext->format();
    params.fallbackSurface = fallbackSurface_.get();
    QRhiGles2NativeHandles imported;
    // The QRhi works in the surface's own context, which lets showColorTexture use the target's
    // texture there without a read-back.
    imported.context = surfaceContext;
    rhi_.reset(QRhi::create(QRhi::OpenGLES2, &params, QRhi::EnableProfiling, &imported));
    if (rhi_)
        rhiMade();
}

void RhiWidget::rhiMade() {
    const QRhiDriverInfo info = rhi_->driverInfo();
    rendererName_ = QString::fromUtf8(info.deviceName);
    softwareRasteriser_ = isSoftwareRasteriser(*rhi_);
    watchGpuFrameTime(rhi_.get());
}

void RhiWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Composed, the surface must be there before the window's first composition. Painted, the
    // first frame is drawn before the window is on screen, as a QOpenGLWidget's is: its one-time
    // work (look-dev's targets, 0.4 s on a CPU rasteriser) then holds no input.
    ensureRhi();
    if (!surface_ && frameAsked_)
        paintFrame();
}

void RhiWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Composed, the surface draws at its own resize.
    if (surface_)
        surface_->setGeometry(rect());
    else
        frameAsked_ = true;
}

void RhiWidget::paintEvent(QPaintEvent*) {
    ensureRhi();
    if (surface_)
        return;
    // Qt's own repaints (a sibling over the widget, an expose) show the frame on show. A frame
    // asked for while an offscreen step runs waits for the step's end, once: its read-back would
    // wait for the step's drawing, and input with it (the step and the frame back to back held the
    // window 98 ms on a CPU rasteriser).
    if (frameAsked_ && stepRunning_ && !frameDeferred_)
        frameDeferred_ = true;
    else if (frameAsked_)
        paintFrame();
    QPainter painter(this);
    // Compared in device-independent pixels: a 1600 x 1200 image at a ratio of 2 fits an 800 x 600
    // widget. At any other size the black fill covers what the image leaves open, since Qt draws
    // no background under an opaque widget.
    const QSize shownSize = shown_.deviceIndependentSize().toSize();
    if (shownSize != size() || shown_.isNull())
        painter.fillRect(rect(), Qt::black);
    if (!shown_.isNull())
        painter.drawImage(QPoint(0, 0), shown_);
}

void RhiWidget::paintFrame() {
    // Cleared before drawing, so that a request made from within render survives and leads to
    // another frame.
    frameAsked_ = false;
    frameDeferred_ = false;
    const QSize pixelSize = size() * devicePixelRatio();
    // The exchange comes first so that the pending show is used up whichever way the test goes.
    // The target is shown undrawn only if it holds a whole frame at the current pixel size; after
    // a resize a new frame is drawn.
    if (std::exchange(showPending_, false) && targetDrawn_ &&
        target_->colorTexture->pixelSize() == pixelSize) {
        showColorTexture();
        frameShown();
        return;
    }
    // A frame that is not yet whole is not copied out.
    if (drawFrame(nullptr) && frameWhole())
        showColorTexture();
}

void RhiWidget::requestPaint() {
    frameAsked_ = true;
    // While a step runs the paint would only show the last frame again: the step's end asks
    // for it.
    if (surface_)
        surface_->update();
    else if (stepRunning_)
        frameDeferred_ = true;
    else
        QWidget::update();
}

// Declares that the target already holds a whole frame, so that paintFrame shows it without
// calling render. Without a target this amounts to a plain request for a frame.
void RhiWidget::showDrawnFrame() {
    targetDrawn_ = target_ != nullptr;
    showPending_ = targetDrawn_;
    requestPaint();
}

void RhiWidget::update() {
    // An update asks for new drawing, so a pending show of the old content is withdrawn.
    showPending_ = false;
    requestPaint();
}

RhiWidget::TargetState RhiWidget::ensureTarget() {
    const QSize pixelSize = size() * devicePixelRatio();
    const int samples = drawnSampleCount();
    // Sizes are in device pixels: 800 x 600 at a ratio of 2 needs a target of 1600 x 1200. A
    // changed size or sample count gives a new target, and drawFrame then calls initialize again.
    if (target_ && target_->colorTexture->pixelSize() == pixelSize && targetSamples_ == samples)
        return TargetState::Kept;
    // The old buffers go before the new ones are made, so the two sets do not take up memory
    // together. After a failure there is no target and targetDrawn_ is false.
    releaseTarget();
    target_ = makeColorTarget(*rhi_, pixelSize, samples);
    if (!target_)
        return TargetState::Failed;
    targetSamples_ = samples;
    return TargetState::Made;
}

bool RhiWidget::drawFrame(QRhiReadbackResult* readback) {
    QElapsedTimer clock;
    clock.start();
    QRhiCommandBuffer* commands = nullptr;
    if (!rhi_ || rhi_->beginOffscreenFrame(&commands) != QRhi::FrameOpSuccess)
        return false;
    const TargetState target = ensureTarget();
    showPending_ = false;
    // Without a target nothing is recorded, but the frame has begun and still has to be ended
    // below.
    if (target != TargetState::Failed) {
        if (target == TargetState::Made)
            initialize(commands);
        // Drawing in slices relies on content kept from an earlier pass, so it is ruled out for a
        // fresh target and where there is no keepTarget. A read-back needs the whole picture at
        // once. The flag holds during render only.
        frameMaySlice_ = !readback && target == TargetState::Kept && target_->keepTarget;
        render(commands);
        frameMaySlice_ = false;
        if (readback) {
            QRhiResourceUpdateBatch* batch = rhi_->nextResourceUpdateBatch();
            batch->readBackTexture(QRhiReadbackDescription(target_->colorTexture.get()), readback);
            commands->resourceUpdate(batch);
        }
    }
    const bool drawn =
        rhi_->endOffscreenFrame() == QRhi::FrameOpSuccess && target != TargetState::Failed;
    // Drawing can succeed with the frame still in parts; targetDrawn_ then stays false, which
    // keeps grabLastFrame from taking an unfinished picture.
    targetDrawn_ = drawn && frameWhole();
    drawMs_ = double(clock.nsecsElapsed()) / 1e6;
    return drawn;
}

bool RhiWidget::drawOffscreen(const std::function<void(QRhiCommandBuffer*)>& record) {
    if (!rhi_)
        return false;
    makeCurrent();
    QRhiCommandBuffer* commands = nullptr;
    const bool begun = rhi_->beginOffscreenFrame(&commands) == QRhi::FrameOpSuccess;
    if (begun) {
        // Steps recorded before the poll has seen an end share one clock, so stepMs_ covers them
        // together, and the fence moves on to the latest.
        if (!stepRunning_)
            stepClock_.start();
        record(commands);
        rhi_->endOffscreenFrame();
        // Waited for here, a look-dev slice planned for 35 ms held the window 50-70 on a CPU
        // rasteriser, all but 3-4 of them in glFinish while the rasteriser's threads drew.
        if (rhi_->backend() == QRhi::OpenGLES2)
            stepFence_.set(*context());
        stepRunning_ = true;
        // A short step has often ended by the loop's next turn.
        stepPoll_->start(0);
    }
    doneCurrent();
    return begun;
}

void RhiWidget::pollOffscreenStep() {
    if (!stepRunning_)
        return;
    makeCurrent();
    // Without an OpenGL context there is no fence to ask, and the step counts as ended at the
    // first poll.
    const bool ended = !context() || stepFence_.passed(*context());
    doneCurrent();
    if (!ended) {
        // The timer is single-shot, so each poll arms the next one; the event loop handles input
        // in between.
        stepPoll_->start(1);
        return;
    }
    // Cleared before offscreenStepDone, which may start another step through drawOffscreen;
    // clearing it afterwards would lose that step.
    stepRunning_ = false;
    stepMs_ = double(stepClock_.nsecsElapsed()) / 1e6;
    // frameDeferred_ stays set until paintFrame, so the paint asked for here draws even if another
    // step has started by then.
    if (frameDeferred_)
        QWidget::update();
    offscreenStepDone();
}

// Drops the step without waiting for it and without calling offscreenStepDone. The context has to
// be current for the release.
void RhiWidget::stopOffscreenStep() {
    if (context())
        stepFence_.release(*context());
    stepRunning_ = false;
    stepPoll_->stop();
}

void RhiWidget::showColorTexture() {
    if (!surface_) {
        QRhiReadbackResult readback;
        // Off OpenGL, or when the read-back fails, the image is emptied and paintEvent shows
        // black.
        if (rhi_->backend() == QRhi::OpenGLES2 && readColorTexture(readback))
            copyOpaqueReadback(readback, rhi_->isYUpInFramebuffer(), shown_);
        else
            shown_ = QImage();
        shown_.setDevicePixelRatio(devicePixelRatio());
        return;
    }
    QOpenGLExtraFunctions* gl = context()->extraFunctions();
    const GLuint widgetFramebuffer = surface_->defaultFramebufferObject();
    if (rhi_->backend() != QRhi::OpenGLES2) {
        gl->glBindFramebuffer(GL_FRAMEBUFFER, widgetFramebuffer);
        gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // The framebuffer object is made once and kept until releaseRhi, while the texture is attached
    // anew each time because ensureTarget may have replaced it.
    if (!readFramebuffer_)
        gl->glGenFramebuffers(1, &readFramebuffer_);
    const QSize pixels = target_->colorTexture->pixelSize();
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               GLuint(target_->colorTexture->nativeTexture().object), 0);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, widgetFramebuffer);
    gl->glBlitFramebuffer(0, 0, pixels.width(), pixels.height(), 0, 0, pixels.width(),
                          pixels.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, widgetFramebuffer);
}

QImage RhiWidget::shownFrame() {
    if (!surface_)
        return shown_.convertToFormat(QImage::Format_RGBA8888);
    const QSize pixels = surface_->size() * surface_->devicePixelRatio();
    if (!surface_->context() || pixels.isEmpty())
        return QImage();
    QImage image(pixels, QImage::Format_RGBA8888);
    surface_->makeCurrent();
    QOpenGLFunctions* gl = surface_->context()->functions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, surface_->defaultFramebufferObject());
    gl->glReadPixels(0, 0, pixels.width(), pixels.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                     image.bits());
    surface_->doneCurrent();
    // OpenGL returns the bottom row first, so the image is flipped to put row 0 at the top.
    return std::move(image).mirrored();
}

QImage RhiWidget::grabFramebuffer() { return readBack(true); }

QImage RhiWidget::grabLastFrame() {
    // The target serves as the last frame only while it is whole and matches the widget's present
    // size; otherwise readBack draws a new one.
    const bool current = rhi_ && target_ && targetDrawn_ &&
                         target_->colorTexture->pixelSize() == size() * devicePixelRatio();
    return readBack(!current);
}

// Records nothing but the copy, in an offscreen frame of its own. endOffscreenFrame waits for it,
// so the data is there on return.
bool RhiWidget::readColorTexture(QRhiReadbackResult& readback) {
    QRhiCommandBuffer* commands = nullptr;
    if (rhi_->beginOffscreenFrame(&commands) != QRhi::FrameOpSuccess)
        return false;
    QRhiResourceUpdateBatch* batch = rhi_->nextResourceUpdateBatch();
    batch->readBackTexture(QRhiReadbackDescription(target_->colorTexture.get()), &readback);
    commands->resourceUpdate(batch);
    return rhi_->endOffscreenFrame() == QRhi::FrameOpSuccess;
}

QImage RhiWidget::readBack(bool drawFirst) {
    ensureRhi();
    // Makes the surface's context, and with it the QRhi, for a widget never shown.
    if (!rhi_ && surface_)
        surface_->grabFramebuffer();
    if (!rhi_)
        return QImage();
    makeCurrent();
    QRhiReadbackResult readback;
    const bool done = drawFirst ? drawFrame(&readback) : readColorTexture(readback);
    doneCurrent();
    if (!done || rhi_->backend() == QRhi::Null)
        return QImage();
    QImage image = readbackImage(readback, rhi_->isYUpInFramebuffer());
    image.setDevicePixelRatio(devicePixelRatio());
    return image;
}

void RhiWidget::releaseTarget() {
    target_.reset();
    targetDrawn_ = false;
    targetSamples_ = 0;
}

void RhiWidget::releaseRhi() {
    // The fence, the target and the read framebuffer are freed while the QRhi and its context
    // exist, then the QRhi, then the fallback surface it uses. Callers make the context current
    // first.
    stopOffscreenStep();
    releaseTarget();
    shown_ = QImage();
    if (readFramebuffer_ && context()) {
        context()->extraFunctions()->glDeleteFramebuffers(1, &readFramebuffer_);
        readFramebuffer_ = 0;
    }
    rhi_.reset();
    fallbackSurface_.reset();
}

void RhiWidget::contextGoing() {
    makeCurrent();
    // The releaseResources hook runs while the QRhi is still there; only then does the widget drop
    // its own objects.
    if (rhi_)
        releaseResources();
    releaseRhi();
    doneCurrent();
}

} // namespace velloran::app
