/*
 * Fills the buffers in one job on the worker's context: a fill's targets are given storage where
 * needed and mapped, its writer runs once over all the pointers, and they are unmapped. The owner
 * and the job share a mutex-guarded state, through which the owner cancels a job not begun or
 * waits out one under way.
 */
#include "app/viewport/StagedBufferFill.h"

#include "gpu/GLWorker.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <condition_variable>
#include <mutex>

namespace velloran::app {
namespace {

// Gives every target its storage and writes it; false at the first that fails.
bool fillBuffers(QOpenGLExtraFunctions& gl, const StagedBufferFill::Fill& fill) {
    std::vector<void*> dst;
    bool mapped = true;
    for (const StagedBufferFill::Target& target : fill.targets) {
        // The copy-write target: the viewport's context never sees this binding.
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, target.name);
        if (!target.inPlace)
            gl.glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(target.bytes), nullptr,
                            GL_STATIC_DRAW);
        if (!fill.write) {
            // Keeps dst in step with targets; the unmap loop skips the null.
            dst.push_back(nullptr);
            continue;
        }
        void* bytes = gl.glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(target.bytes),
                                          GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        dst.push_back(bytes);
        mapped = mapped && bytes;
    }
    // One failed map keeps the writer from running, as it would be handed a null pointer.
    if (mapped && fill.write)
        fill.write(dst.data());
    bool kept = mapped;
    for (size_t i = 0; i < fill.targets.size(); ++i) {
        if (!dst[i])
            continue;
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, fill.targets[i].name);
        // The unmap stands before kept in the condition, so buffers still get unmapped after an
        // earlier failure.
        kept = gl.glUnmapBuffer(GL_COPY_WRITE_BUFFER) == GL_TRUE && kept;
    }
    gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return kept;
}

} // namespace

// Held by both sides, so a job that runs after its owner has gone can still read cancelled.
struct StagedBufferFill::Job {
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool begun = false;
    bool cancelled = false;
    State state = State::Running; // Running until the job has finished
};

StagedBufferFill::StagedBufferFill(gpu::GLWorker& worker, std::vector<Fill> fills)
    : job_(std::make_shared<Job>()) {
    worker.post([job = job_, fills = std::move(fills)](bool contextCurrent) {
        {
            std::lock_guard lock(job->mutex);
            if (job->cancelled)
                return;
            job->begun = true;
        }
        bool done = contextCurrent;
        if (done) {
            QOpenGLExtraFunctions& gl = *QOpenGLContext::currentContext()->extraFunctions();
            // Clears errors left by earlier work, so the check after the fills sees this job's
            // own; the bound stops a context that keeps reporting one.
            for (int i = 0; i < 16 && gl.glGetError() != GL_NO_ERROR; ++i) {
            }
            for (const Fill& fill : fills) {
                done = fillBuffers(gl, fill);
                if (!done)
                    break;
            }
            // An out-of-memory storage shows only as an error.
            done = done && gl.glGetError() == GL_NO_ERROR;
            // The viewport's context may draw them once every command here is complete.
            gl.glFinish();
        }
        std::lock_guard lock(job->mutex);
        job->state = done ? State::Done : State::Failed;
        job->finishedChanged.notify_all();
    });
}

StagedBufferFill::~StagedBufferFill() {
    std::unique_lock lock(job_->mutex);
    job_->cancelled = true;
    // A job not begun will see cancelled under this same mutex and return, so only one that has
    // begun and is still Running is waited for.
    job_->finishedChanged.wait(lock, [&] { return !job_->begun || job_->state != State::Running; });
}

StagedBufferFill::State StagedBufferFill::state() const {
    std::lock_guard lock(job_->mutex);
    return job_->state;
}

} // namespace velloran::app
