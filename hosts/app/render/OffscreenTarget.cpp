/*
 * Draws single frames without a window and reports their time and picture. The constructor sets up
 * the QRhi and then the buffers; render records the caller's drawing and an optional read-back
 * into one offscreen frame and then waits for the GPU. A missing QRhi or target shows as a result
 * with 0 frames.
 */
#include "app/render/OffscreenTarget.h"

#include "app/render/ColorTarget.h"
#include "app/render/createOffscreenRhi.h"
#include "app/render/drainDebugMessages.h"
#include "app/render/gpuFrameMs.h"
#include "app/render/readbackImage.h"
#include "app/render/waitForGpuIdle.h"

#include <QElapsedTimer>
#include <QtGui/private/qrhi_p.h>

namespace velloran::app {

OffscreenTarget::OffscreenTarget(QSize size, QRhi* rhi, int sampleCount) : rhi_(rhi), size_(size) {
    if (!rhi_) {
        ownedRhi_ = createOffscreenRhi();
        rhi_ = ownedRhi_.get();
    }
    if (!rhi_)
        return;
    watchGpuFrameTime(rhi_);
    target_ = makeColorTarget(*rhi_, size_, sampleCount);
}

OffscreenTarget::~OffscreenTarget() = default;

OffscreenResult OffscreenTarget::render(const OffscreenDraw& draw, bool readBack) {
    OffscreenResult result;
    if (!rhi_)
        return result;
    result.backend = QString::fromLatin1(rhi_->backendName());
    if (!target_)
        return result;
    QElapsedTimer timer;
    timer.start();
    QRhiCommandBuffer* commands = nullptr;
    if (rhi_->beginOffscreenFrame(&commands) != QRhi::FrameOpSuccess)
        return result;
    draw(rhi_, commands, target_->renderTarget.get());
    // Declared outside the branch because endOffscreenFrame fills it in, so it has to live past
    // that call.
    QRhiReadbackResult readback;
    if (readBack) {
        QRhiResourceUpdateBatch* batch = rhi_->nextResourceUpdateBatch();
        batch->readBackTexture(QRhiReadbackDescription(target_->colorTexture.get()), &readback);
        commands->resourceUpdate(batch);
    }
    const bool ended = rhi_->endOffscreenFrame() == QRhi::FrameOpSuccess;
    waitForGpuIdle(rhi_);
    drainDebugMessages(rhi_);
    if (!ended)
        return result;
    // One call draws one frame, so both times are the same: 12,500,000 ns gives 12.5 ms in each.
    // The clock is read after the wait, which puts the GPU's work in the figure.
    result.msPerFrame = result.firstFrameMs = double(timer.nsecsElapsed()) / 1e6;
    result.gpuMsPerFrame = gpuFrameMs(rhi_);
    result.frames = 1;
    if (readBack && rhi_->backend() != QRhi::Null)
        result.image = readbackImage(readback, rhi_->isYUpInFramebuffer());
    return result;
}

} // namespace velloran::app
