#pragma once

#include "app/viewport/GpuPreviewHook.h"
#include "gpu/DragValues.h"
#include "gpu/LookTimings.h"
#include "strands/Vec3f.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velloran {
class GroomSession;
class StrandSet;
} // namespace velloran

namespace velloran::gpu {
class DragPreview;
class LookEngine;
struct LookRun;
} // namespace velloran::gpu

namespace velloran::app {

class GroomDocument;

// Shows a dragged parameter value, or a live brush stroke, before the CPU evaluated it: plans
// the chain downstream of the change (gpu::DragPreview), keeps a look engine on the very OpenGL
// context the viewport draws with, and runs the plan when the renderer asks, so that kernels
// write the strand points straight into the viewport's buffers. Refusals are lower-case
// reasons, kept in lastReason; nothing throws out of it. A run is pending while requested
// differs from handled, and a refused run counts as handled. User-interface thread only.
class GpuLookPreview : public GpuPreviewHook {
public:
    using EngineFactory = std::function<std::unique_ptr<gpu::LookEngine>()>;
    using ShownStrands = std::function<std::shared_ptr<const StrandSet>()>;

    // On, without a document; engines from gpu::createGLLookEngine.
    GpuLookPreview();
    ~GpuLookPreview() override;
    GpuLookPreview(const GpuLookPreview&) = delete;
    GpuLookPreview& operator=(const GpuLookPreview&) = delete;

    // Switching off ends any drag and stroke preview; the engine stays.
    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }
    // Forgets the dragged values and plans, also for the same document (its session was
    // replaced); counters and the engine stay.
    void setDocument(GroomDocument* document);
    GroomDocument* document() const { return document_; }

    // Adds or replaces the dragged value and plans every dragged value; true when a run was
    // requested. A refusal keeps the previous values and plan, so the previous value shows on.
    bool plan(const std::string& node, const std::string& param, const gpu::DragValue& value,
              std::string& reason);
    // The drag was committed: drops the values and the plan and gives up a pending run.
    void releaseBuffers();
    // Whether the live brush stroke can be previewed, starting that preview. A refusal sticks
    // until clearPlan: the stroke is finished on the CPU.
    bool canPreviewDrag(std::string& reason);
    // Ends a stroke preview (or its refusal).
    void clearPlan();
    // Plans the stroke preview again after another dab and requests a run; false when there is
    // none or it was refused (the main window then evaluates on the CPU).
    bool refresh();
    // Plans the dragged values anew after an evaluation landed; a refusal drops them.
    void replan();
    // The strands the viewport shows: the document's last evaluated output, as the graph stores
    // it (with the preview strands the viewport leaves out).
    ShownStrands shown() const;

    void syncRhi(QRhi* rhi) override;
    uint64_t pointCount() const override;
    bool hasPendingRun() const override { return requested_ != handled_; }
    bool run(QRhi* rhi, const GpuPreviewTargets& targets, std::string& reason) override;
    void releaseEngine() override;
    gpu::LookBounds writtenBounds() const override;

    // The engine's GPU times of its last run; not valid without an engine.
    gpu::LookTimings engineStats(bool wait);
    // Tests make engines of their own.
    void setEngineFactory(EngineFactory factory) { engineFactory_ = std::move(factory); }

    // The stroke plan while a stroke preview runs, else the drag plan; null without one.
    const gpu::LookRun* currentPlan() const;
    const gpu::DragPreview& dragPreview() const { return *dragPreview_; }
    const gpu::DragValues& draggedValues() const { return dragged_; }
    const gpu::LookEngine* engine() const { return engine_.get(); }
    const std::string& engineError() const { return engineError_; }
    bool usesOpenGL() const { return usesOpenGL_.load(); }
    uint64_t requested() const { return requested_; }
    uint64_t handled() const { return handled_; }
    uint64_t runs() const { return runs_; }
    const std::string& lastReason() const { return lastReason_; }
    double lastRunMs() const { return lastRunMs_; }
    double uploadMs() const { return uploadMs_; }
    uint64_t uploadedStrands() const { return uploadedStrands_; }
    bool uploadPartial() const { return uploadPartial_; }

private:
    // The shown groom's session through its lender; null without one or while it is lent.
    GroomSession* readableSession() const;
    bool ensureEngine(QRhi* rhi, std::string& reason);
    bool beginPlan(const gpu::DragValues& values, gpu::LookRun& run, std::string& reason);
    // Kept as the last reason and the out reason; the request counts as handled.
    bool refuseRun(const std::string& text, std::string& reason);
    void dropValues();

    GroomDocument* document_ = nullptr;
    bool enabled_ = true;
    std::unique_ptr<gpu::LookEngine> engine_;
    void* engineDevice_ = nullptr;
    std::string engineError_;
    // Read by the OpenGL engine's background kernel compiles.
    std::atomic<bool> usesOpenGL_{false};
    std::unique_ptr<gpu::DragPreview> dragPreview_;
    gpu::DragValues dragged_;
    std::unique_ptr<gpu::LookRun> dragPlan_;
    uint64_t requested_ = 0;
    uint64_t handled_ = 0;
    Vec3f boundsMin_;
    Vec3f boundsMax_;
    bool boundsValid_ = false;
    std::string lastReason_;
    double lastRunMs_ = 0.0;
    double uploadMs_ = 0.0;
    uint64_t runs_ = 0;
    uint64_t uploadedStrands_ = 0;
    bool uploadPartial_ = false;
    EngineFactory engineFactory_;
    bool glPlatformSet_ = false;
};

// "0" in VELLORAN_APP_GPU_PREVIEW gives false, "1" true, anything else (unset too) the fallback.
bool gpuPreviewEnabled(bool fallback);

} // namespace velloran::app
