// The planner's headers name a member `slots`, which Qt's keyword macro would erase: they come
// before any Qt header, and this file is compiled alone, without the precompiled Qt headers.
#include "gpu/DragPreview.h"
#include "gpu/GLLookEngine.h"
#include "gpu/GLPlatform.h"
#include "gpu/LookEngine.h"
#include "gpu/LookRun.h"
#include "gpu/conservativeBounds.h"
#include "graph/GraphDocument.h"
#include "graph/PortValue.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include "app/document/GroomDocument.h"
#include "app/viewport/GpuLookPreview.h"
#include "app/viewport/QtGLWorker.h"

#include <QByteArray>
#include <QOpenGLContext>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhigles2_p.h>

#include <chrono>
#include <exception>
#include <stdexcept>

namespace velloran::app {
namespace {

// The OpenGL context the viewport draws with; null on every other back end.
void* nativeDevice(QRhi* rhi) {
    // The back end is checked before the cast below: nativeHandles returns an untyped pointer
    // whose struct differs for each back end.
    if (!rhi || rhi->backend() != QRhi::OpenGLES2)
        return nullptr;
    const auto* handles = static_cast<const QRhiGles2NativeHandles*>(rhi->nativeHandles());
    return handles ? static_cast<void*>(handles->context) : nullptr;
}

// The buffer's OpenGL name as a handle; null when it has none.
void* nativeBufferHandle(QRhiBuffer* buffer) {
    if (!buffer)
        return nullptr;
    const QRhiBuffer::NativeBuffer native = buffer->nativeBuffer();
    if (native.slotCount < 1 || !native.objects[0])
        return nullptr;
    // objects[0] points to the OpenGL name instead of holding it, hence the dereference. The
    // handle is the number itself in pointer form, not an address: buffer name 7 becomes the
    // pointer value 7.
    return reinterpret_cast<void*>(uintptr_t(*static_cast<const uint32_t*>(native.objects[0])));
}

// Unlike a buffer's, the texture's object field already is the name, so nothing is dereferenced.
// Name 0 turns into a null handle, which run refuses for a texture target.
void* nativeTextureHandle(QRhiTexture* texture) {
    return texture ? reinterpret_cast<void*>(uintptr_t(texture->nativeTexture().object)) : nullptr;
}

} // namespace

bool gpuPreviewEnabled(bool fallback) {
    // The comparison is exact, so a value such as "true" or "01" gives the fallback.
    const QByteArray value = qgetenv("VELLORAN_APP_GPU_PREVIEW");
    if (value == "0")
        return false;
    if (value == "1")
        return true;
    return fallback;
}

// dragPreview_ is made here and never replaced, which is why the other methods dereference it
// without a null check.
GpuLookPreview::GpuLookPreview()
    : dragPreview_(std::make_unique<gpu::DragPreview>()), engineFactory_(&gpu::createGLLookEngine) {
}

GpuLookPreview::~GpuLookPreview() = default;

// Drag and stroke previews end by separate calls: releaseBuffers drops the dragged values and
// their plan, clearPlan stops a stroke or lifts its refusal.
void GpuLookPreview::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!enabled) {
        releaseBuffers();
        clearPlan();
    }
}

void GpuLookPreview::setDocument(GroomDocument* document) {
    // The same document again is a new session (a transfer landed): nothing planned holds.
    dragged_.clear();
    // The request counters are left alone. A request still pending is settled by the next run,
    // since run marks it handled on each way out.
    dragPlan_.reset();
    dragPreview_->reset();
    document_ = document;
    boundsMin_ = boundsMax_ = Vec3f{0.0f, 0.0f, 0.0f};
    boundsValid_ = false;
}

GroomSession* GpuLookPreview::readableSession() const {
    return document_ ? document_->readableSession("the GPU preview") : nullptr;
}

// The returned function captures the document pointer, not this object, and looks up the session
// at each call. It therefore sees the newest result, but the document must outlive it.
GpuLookPreview::ShownStrands GpuLookPreview::shown() const {
    GroomDocument* document = document_;
    return [document]() -> std::shared_ptr<const StrandSet> {
        const GroomSession* session =
            document ? document->readableSession("the GPU preview") : nullptr;
        if (!session)
            return nullptr;
        std::shared_ptr<const StrandSet> strands = session->lastResult().strands;
        // An output carrying preview strands is stored whole and returned without them: the
        // planner compares with what is stored, whose shown subset the viewport draws.
        const GraphDocument* graph = session->lastUsedGraph();
        if (graph && graph->output != 0 && strands) {
            const Graph& nodes = graph->graph;
            // This compares pointers, not contents: the stored output is handed out only if the
            // last result is the very object the graph returns for its output node. Otherwise the
            // result itself is returned below.
            if (sharedInput<StrandSet>(nodes.cachedOutputAsReturned(graph->output, 0)) == strands)
                return sharedInput<StrandSet>(nodes.cachedOutput(graph->output));
        }
        return strands;
    };
}

// Fills run for the given values without touching dragged_ or dragPlan_. The planner may throw, so
// both callers wrap this in a try block and turn the exception into a reason.
bool GpuLookPreview::beginPlan(const gpu::DragValues& values, gpu::LookRun& run,
                               std::string& reason) {
    GroomSession* session = readableSession();
    if (!session) {
        reason = "no groom open";
        return false;
    }
    return dragPreview_->begin(*session, shown(), values, gpu::PlanMode::Drag, run, reason);
}

// Works on copies and commits them only on success. If x = 1 is being dragged and a call adds y =
// 2, both are planned together; if that is refused, dragged_ still holds only x = 1 and its plan
// stays current.
bool GpuLookPreview::plan(const std::string& node, const std::string& param,
                          const gpu::DragValue& value, std::string& reason) {
    if (!enabled_)
        reason = "the GPU preview is off";
    else if (!engineError_.empty())
        reason = engineError_;
    else if (dragPreview_->running)
        reason = "a brush stroke is live";
    else {
        gpu::DragValues values = dragged_;
        values[node][param] = value;
        auto planned = std::make_unique<gpu::LookRun>();
        bool ready = false;
        try {
            // The order matters: the kernel check reads the plan that beginPlan has just filled.
            // It is skipped while the viewport does not draw with OpenGL.
            ready = beginPlan(values, *planned, reason) &&
                    (!usesOpenGL_ || gpu::glKernelStatus(planned->plan, &reason));
        } catch (const std::exception& failure) {
            reason = failure.what();
        }
        if (ready) {
            dragged_ = std::move(values);
            dragPlan_ = std::move(planned);
            lastReason_.clear();
            // Requests are counted, not queued. With requested_ at 4 and handled_ at 3, two more
            // plans before the next frame give 6, and a single run then sets handled_ to 6, having
            // run only the newest plan.
            ++requested_;
            return true;
        }
    }
    lastReason_ = reason;
    return false;
}

// Frees no GPU memory. The early return matters because strokes share the request counters:
// canPreviewDrag empties dragged_, so a commit arriving during a stroke does not cancel the
// stroke's pending run.
void GpuLookPreview::releaseBuffers() {
    if (dragged_.empty())
        return;
    dropValues();
}

void GpuLookPreview::dropValues() {
    dragged_.clear();
    dragPlan_.reset();
    // Without this the renderer would still see a pending run for a plan that is gone.
    handled_ = requested_;
}

// Cheap to call again during a stroke: a running preview answers true at once, and a refused one
// repeats the stored reason without planning. Being switched off is reported without disabling the
// stroke preview, so that answer is not remembered as a refusal.
bool GpuLookPreview::canPreviewDrag(std::string& reason) {
    gpu::DragPreview& preview = *dragPreview_;
    if (preview.running)
        return true;
    if (!enabled_) {
        reason = lastReason_ = "the GPU preview is off";
        return false;
    }
    if (preview.refused) {
        reason = lastReason_;
        return false;
    }
    // Stores the text in both places, disables the stroke preview and returns false, so each
    // refusal is one statement. The text may be reason itself, in which case the second assignment
    // changes nothing.
    const auto disableWith = [&](const std::string& text) {
        reason = lastReason_ = text;
        preview.disable();
        return false;
    };
    if (!engineError_.empty())
        return disableWith(engineError_);
    GroomSession* session = readableSession();
    if (!session)
        return disableWith("the stroke does not shape guides");
    try {
        if (!preview.beginStroke(*session, shown(), reason)) {
            lastReason_ = reason;
            return false;
        }
        if (usesOpenGL_ && !gpu::glKernelStatus(preview.strokeRun->plan, &reason))
            return disableWith(reason);
    } catch (const std::exception& failure) {
        return disableWith(failure.what());
    }
    // The drag is given up only once the stroke is accepted, so a refused stroke leaves the drag
    // plan alone. No run is requested here; refresh does that.
    dragged_.clear();
    dragPlan_.reset();
    lastReason_.clear();
    return true;
}

// With no stroke running or refused this returns early, which keeps a drag plan and its pending
// run intact.
void GpuLookPreview::clearPlan() {
    if (!dragPreview_->running && !dragPreview_->refused)
        return;
    dragPreview_->stop();
    dragPlan_.reset();
    handled_ = requested_;
}

// Returns false without a reason when no stroke runs or the session cannot be read. When planning
// is refused or throws, the request also counts as handled, so the renderer does not run the
// outdated stroke plan.
bool GpuLookPreview::refresh() {
    GroomSession* session = dragPreview_->running ? readableSession() : nullptr;
    if (!session)
        return false;
    std::string reason;
    bool planned = false;
    try {
        planned = dragPreview_->checkParts(*session, shown(), reason);
    } catch (const std::exception& failure) {
        reason = failure.what();
        dragPreview_->disable();
    }
    if (!planned) {
        lastReason_ = reason;
        handled_ = requested_;
        return false;
    }
    ++requested_;
    return true;
}

// The old plan goes first because it started from strands the evaluation has replaced. That is why
// a refusal drops the dragged values here, while plan keeps them: there is no earlier plan left to
// show.
void GpuLookPreview::replan() {
    dragPlan_.reset();
    dragPreview_->reset();
    if (dragged_.empty() || !document_)
        return;
    auto planned = std::make_unique<gpu::LookRun>();
    std::string reason;
    bool ready = false;
    try {
        ready = beginPlan(dragged_, *planned, reason);
    } catch (const std::exception& failure) {
        reason = failure.what();
    }
    if (ready) {
        dragPlan_ = std::move(planned);
        ++requested_;
        return;
    }
    lastReason_ = reason;
    dropValues();
}

void GpuLookPreview::syncRhi(QRhi* rhi) {
    // Updated on each call, even while the preview is off, since plan and canPreviewDrag decide by
    // it whether to check the kernels.
    usesOpenGL_ = rhi && rhi->backend() == QRhi::OpenGLES2;
    if (usesOpenGL_ && enabled_ && nativeDevice(rhi)) {
        if (!glPlatformSet_) {
            // Set once per preview object. Both functions ask for the current context when called
            // instead of capturing one, as Qt keeps the current context per thread; without one
            // they return null.
            gpu::setGLPlatform({[] { return static_cast<void*>(QOpenGLContext::currentContext()); },
                                [](const char* name) -> void* {
                                    QOpenGLContext* context = QOpenGLContext::currentContext();
                                    return context ? reinterpret_cast<void*>(
                                                         context->getProcAddress(name))
                                                   : nullptr;
                                },
                                &makeQtGLWorker});
            glPlatformSet_ = true;
        }
        gpu::pollGLKernelCompiles();
    }
}

const gpu::LookRun* GpuLookPreview::currentPlan() const {
    // A running stroke hides the drag plan completely; there is no fallback to it, even if
    // strokeRun is null.
    if (dragPreview_->running)
        return dragPreview_->strokeRun.get();
    return dragPlan_.get();
}

uint64_t GpuLookPreview::pointCount() const {
    const gpu::LookRun* planned = currentPlan();
    return planned && planned->start ? planned->start->pointCount() : 0;
}

// The engine is kept only while the context is the same and the engine still usable. A missing
// device leaves the engine alone and sets no engineError_, so it does not block later plans; a
// failed creation does, until releaseEngine clears the error or a later attempt succeeds.
bool GpuLookPreview::ensureEngine(QRhi* rhi, std::string& reason) {
    void* device = nativeDevice(rhi);
    if (!device) {
        reason = "no device the viewport draws with";
        return false;
    }
    if (engine_ && engineDevice_ == device && engine_->usable())
        return true;
    engine_.reset();
    engineDevice_ = nullptr;
    dragPreview_->clearRunState();
    try {
        engine_ = engineFactory_();
        // A null engine becomes an exception so that it takes the same path as a factory that
        // throws.
        if (!engine_)
            throw std::runtime_error("GPU preview: no engine was made");
    } catch (const std::exception& failure) {
        engine_.reset();
        engineError_ = failure.what();
        reason = engineError_;
        return false;
    }
    engineDevice_ = device;
    engineError_.clear();
    return true;
}

// Marking the request handled keeps the renderer from retrying the same refusal every frame. The
// plan and the values stay, so a later request can still succeed.
bool GpuLookPreview::refuseRun(const std::string& text, std::string& reason) {
    reason = lastReason_ = text;
    handled_ = requested_;
    return false;
}

// Checks everything that can be refused cheaply, then prepares the engine through the drag
// preview, computes the bounds and lastly lets the kernels write into the targets.
bool GpuLookPreview::run(QRhi* rhi, const GpuPreviewTargets& targets, std::string& reason) {
    const auto started = std::chrono::steady_clock::now();
    const gpu::LookRun* planned = currentPlan();
    const GroomSession* session = planned ? readableSession() : nullptr;
    if (!session)
        return refuseRun("nothing to run", reason);
    std::string why;
    if (!ensureEngine(rhi, why))
        return refuseRun(why, reason);
    // The counts must match exactly: a plan of 1000 points run on buffers for 900 would write past
    // their end, and on 1100 would leave 100 old points.
    if (!planned->start || targets.pointCount != planned->start->pointCount())
        return refuseRun("the strands drawn are not the graph's output", reason);
    if (!targets.points && !targets.texture)
        return refuseRun("nothing to write", reason);
    // The planner read this scalp; it must outlive the run.
    const std::shared_ptr<const ScalpMesh> scalp = session->lastResult().scalp;
    try {
        // Kernels that are not ready are a refusal, not a failure, so the drag or stroke lives on.
        if (!engine_->kernelsReady(planned->plan, &why))
            return refuseRun(why, reason);
        dragPreview_->run(*engine_, *planned, scalp.get(), true);
        uploadMs_ = engine_->lastUploadMs;
        uploadedStrands_ = engine_->lastUploadStrands;
        uploadPartial_ = engine_->lastUploadPartial;
        // The box is worked out from the plan and its start strands, not read back from the
        // targets, which are not written yet.
        const gpu::LookBounds bounds = gpu::conservativeBounds(
            planned->plan.nodes, planned->plan.mapped, planned->plan.inputs, *planned->start, 1.0f);
        boundsMin_ = bounds.min;
        boundsMax_ = bounds.max;
        boundsValid_ = bounds.valid;

        // Normals and tangents are written together or not at all: with only second set, all is
        // false and just the positions are asked for.
        const bool all = targets.second && targets.third;
        gpu::LookTargets handles;
        handles.positions = nativeBufferHandle(targets.points);
        if (all) {
            handles.normals = nativeBufferHandle(targets.second);
            handles.tangents = nativeBufferHandle(targets.third);
        }
        handles.pointTexture = nativeTextureHandle(targets.texture);
        handles.textureWidth = targets.textureWidth;
        handles.uvWidths = nativeBufferHandle(targets.extra);
        if ((targets.points && !handles.positions) || (targets.texture && !handles.pointTexture))
            return refuseRun("the viewport's buffers have no native handles", reason);
        engine_->run(planned->plan, all, handles);
    } catch (const std::exception& failure) {
        // An exception goes further than refuseRun: it drops the drag and disables the stroke
        // preview, so the failing plan is not run again.
        reason = lastReason_ = failure.what();
        dragged_.clear();
        dragPreview_->disable();
        dragPlan_.reset();
        handled_ = requested_;
        return false;
    }
    handled_ = requested_;
    ++runs_;
    // Wall time on this thread since run was entered, checks included. GPU work may still be going
    // on; engineStats reports the engine's own times.
    lastRunMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    lastReason_.clear();
    return true;
}

// Plans and dragged values stay, so the next run makes a new engine and continues. Clearing
// engineError_ allows that fresh start after an earlier failure.
void GpuLookPreview::releaseEngine() {
    if (engine_)
        engine_->releaseTargets();
    engine_.reset();
    engineDevice_ = nullptr;
    engineError_.clear();
    dragPreview_->clearRunState();
}

gpu::LookBounds GpuLookPreview::writtenBounds() const {
    gpu::LookBounds bounds;
    bounds.min = boundsMin_;
    bounds.max = boundsMax_;
    bounds.valid = boundsValid_;
    return bounds;
}

gpu::LookTimings GpuLookPreview::engineStats(bool wait) {
    return engine_ ? engine_->timings(wait) : gpu::LookTimings();
}

} // namespace velloran::app
