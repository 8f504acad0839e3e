#include "app/render/RhiWidget.h"

#include "app/render/ColorTarget.h"
#include "app/render/gpuFrameMs.h"
#include "app/render/isSoftwareRasteriser.h"
#include "app/render/readbackImage.h"

#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhigles2_p.h>
#include <QtGui/private/qrhinull_p.h>

#include <algorithm>
#include <utility>

namespace velloran::app {

RhiWidget::RhiWidget(QWidget* parent) : QOpenGLWidget(parent) {
    // A paint that leaves its frame to later steps draws nothing into the widget, which must go
    // on showing the last frame: by default Qt clears the framebuffer before each paint.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

RhiWidget::~RhiWidget() {
    if (QOpenGLContext* current = context())
        disconnect(current, nullptr, this, nullptr);
    makeCurrent();
    releaseRhi();
    doneCurrent();
}

void RhiWidget::setApi(Api api) { api_ = drawnApi(api); }

void RhiWidget::setSampleCount(int samples) { sampleCount_ = std::max(samples, 1); }

void RhiWidget::setSoftwareSampleCount(int samples) { softwareSampleCount_ = std::max(samples, 0); }

int RhiWidget::drawnSampleCount() const {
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

void RhiWidget::initializeGL() {
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &RhiWidget::contextGoing,
            Qt::DirectConnection);
    createRhi();
}

void RhiWidget::createRhi() {
    if (api_ == Api::Null) {
        QRhiNullInitParams params;
        rhi_.reset(QRhi::create(QRhi::Null, &params));
    } else {
        fallbackSurface_.reset(QRhiGles2InitParams::newFallbackSurface(context()->format()));
        QRhiGles2InitParams params;
        params.format = context()->format();
        params.fallbackSurface = fallbackSurface_.get();
        QRhiGles2NativeHandles imported;
        imported.context = context();
        rhi_.reset(QRhi::create(QRhi::OpenGLES2, &params, QRhi::EnableProfiling, &imported));
    }
    if (rhi_) {
        const QRhiDriverInfo info = rhi_->driverInfo();
        rendererName_ = QString::fromUtf8(info.deviceName);
        softwareRasteriser_ = isSoftwareRasteriser(*rhi_);
        watchGpuFrameTime(rhi_.get());
    }
}

void RhiWidget::paintGL() {
    const QSize pixelSize = size() * devicePixelRatio();
    if (std::exchange(showPending_, false) && targetDrawn_ &&
        target_->colorTexture->pixelSize() == pixelSize) {
        showColorTexture();
        frameShown();
        return;
    }
    if (drawFrame(nullptr) && frameWhole())
        showColorTexture();
}

void RhiWidget::showDrawnFrame() {
    targetDrawn_ = target_ != nullptr;
    showPending_ = targetDrawn_;
    QOpenGLWidget::update();
}

void RhiWidget::update() {
    showPending_ = false;
    QOpenGLWidget::update();
}

RhiWidget::TargetState RhiWidget::ensureTarget() {
    const QSize pixelSize = size() * devicePixelRatio();
    const int samples = drawnSampleCount();
    if (target_ && target_->colorTexture->pixelSize() == pixelSize && targetSamples_ == samples)
        return TargetState::Kept;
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
    if (target != TargetState::Failed) {
        if (target == TargetState::Made)
            initialize(commands);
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
        record(commands);
        rhi_->endOffscreenFrame();
        rhi_->finish();
        // OpenGL's frame ends with a flush: a CPU rasteriser would still be drawing the step
        // while the next one is timed, and that one then waits for it (70 ms holds behind
        // look-dev slices planned for 35).
        if (rhi_->backend() == QRhi::OpenGLES2)
            context()->functions()->glFinish();
    }
    doneCurrent();
    return begun;
}

void RhiWidget::showColorTexture() {
    QOpenGLExtraFunctions* gl = context()->extraFunctions();
    const GLuint widgetFramebuffer = defaultFramebufferObject();
    if (rhi_->backend() != QRhi::OpenGLES2) {
        gl->glBindFramebuffer(GL_FRAMEBUFFER, widgetFramebuffer);
        gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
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

QImage RhiWidget::grabFramebuffer() { return readBack(true); }

QImage RhiWidget::grabLastFrame() {
    const bool current = rhi_ && target_ && targetDrawn_ &&
                         target_->colorTexture->pixelSize() == size() * devicePixelRatio();
    return readBack(!current);
}

QImage RhiWidget::readBack(bool drawFirst) {
    // Makes the context, and with it the QRhi, for a widget never shown.
    if (!rhi_)
        QOpenGLWidget::grabFramebuffer();
    if (!rhi_)
        return QImage();
    makeCurrent();
    QRhiReadbackResult readback;
    bool done = false;
    if (drawFirst) {
        done = drawFrame(&readback);
    } else {
        QRhiCommandBuffer* commands = nullptr;
        if (rhi_->beginOffscreenFrame(&commands) == QRhi::FrameOpSuccess) {
            QRhiResourceUpdateBatch* batch = rhi_->nextResourceUpdateBatch();
            batch->readBackTexture(QRhiReadbackDescription(target_->colorTexture.get()), &readback);
            commands->resourceUpdate(batch);
            done = rhi_->endOffscreenFrame() == QRhi::FrameOpSuccess;
        }
    }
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
    releaseTarget();
    if (readFramebuffer_ && context()) {
        context()->extraFunctions()->glDeleteFramebuffers(1, &readFramebuffer_);
        readFramebuffer_ = 0;
    }
    rhi_.reset();
    fallbackSurface_.reset();
}

void RhiWidget::contextGoing() {
    makeCurrent();
    if (rhi_)
        releaseResources();
    releaseRhi();
    doneCurrent();
}

} // namespace velloran::app
