#include "app/viewport/GroomRenderer.h"

#include "app/viewport/GpuPreviewHook.h"
#include "app/viewport/writtenSceneBounds.h"

#include <QDebug>

namespace velloran::app {
namespace {

// On OpenGL QRhi runs what it records when the frame ends, while the preview's engine binds and
// dispatches on QRhi's context at once: what QRhi recorded runs first, and it forgets the
// bindings it cached afterwards.
class ExternalCommands {
public:
    ExternalCommands(QRhi* rhi, QRhiCommandBuffer* commands)
        : commands_(rhi->backend() == QRhi::OpenGLES2 ? commands : nullptr) {
        if (commands_)
            commands_->beginExternal();
    }
    ~ExternalCommands() {
        if (commands_)
            commands_->endExternal();
    }
    ExternalCommands(const ExternalCommands&) = delete;
    ExternalCommands& operator=(const ExternalCommands&) = delete;

private:
    QRhiCommandBuffer* commands_;
};

} // namespace

void GroomRenderer::runGpuPreview(QRhi* rhi, QRhiCommandBuffer* commands, bool lookdevActive) {
    gpuPreviewPending_ = false;
    gpuPreviewRan_ = false;
    gpuPreviewItem_ = nullptr;
    if (!gpuPreview_)
        return;
    const ExternalCommands external(rhi, commands);
    gpuPreview_->syncRhi(rhi);
    if (!gpuPreview_->hasPendingRun())
        return;

    GpuPreviewTargets targets;
    bool busy = false;
    if (lookdevActive) {
        const LookdevRenderer::PointTarget point = lookdev_.gpuPointTarget();
        targets.texture = point.texture;
        targets.textureWidth = point.width;
        targets.pointCount = point.pointCount;
        busy = point.hairUploaded;
    } else {
        // The strands, dim strands and coloured strands layers, in that order; not buffers a
        // staged fill writes in place.
        for (const uint32_t id : {1u, 0u, 2u}) {
            DrawItem& item = *items_[id];
            const uint64_t vertices = item.positions ? uint64_t(item.positions->size()) / 12 : 0;
            if (drawsLayer(item) && vertices != 0 && vertices == gpuPreview_->pointCount()) {
                gpuPreviewItem_ = &item;
                break;
            }
        }
        if (!gpuPreviewItem_) {
            gpuPreviewError_ = "no strand lines item draws the graph's output";
            gpuPreviewPending_ = true;
            return;
        }
        DrawItem& item = *gpuPreviewItem_;
        targets.points = item.positions.get();
        if (item.kind == DrawKind::LitLines) {
            targets.second = item.normals.get();
            targets.third = item.tangents.get();
        }
        targets.extra = item.texCoords.get();
        targets.pointCount = uint64_t(item.positions->size()) / 12;
        busy = item.uploadedThisFrame;
    }

    if ((!targets.texture && !targets.points) || targets.pointCount == 0 || busy) {
        gpuPreviewPending_ = true;
        return;
    }
    std::string reason;
    if (gpuPreview_->run(rhi, targets, reason)) {
        gpuPreviewError_.clear();
        gpuPreviewRan_ = true;
        if (lookdevActive) {
            lookdev_.gpuPointsWritten(writtenSceneBounds(*gpuPreview_));
        } else {
            // The buffers no longer hold the uploaded lines.
            gpuPreviewItem_->linesUploaded = false;
        }
        return;
    }
    if (reason != gpuPreviewError_)
        qWarning("Velloran: the GPU preview did not run: %s", reason.c_str());
    gpuPreviewError_ = reason;
}

} // namespace velloran::app
