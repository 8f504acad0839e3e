/*
 * Runs jobs in order on a thread of its own, with an EGL context that shares objects with the
 * caller's. makeEGLWorker creates the shared context on the calling thread and hands it to the
 * worker, whose thread makes it current and then takes jobs from a queue guarded by a mutex. Each
 * job is told whether the context became current, so it can decline GL work.
 */
#include "gpu/detail/EGLWorker.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velloran::gpu::detail {

namespace {

class EGLWorker final : public GLWorker {
public:
    EGLWorker(EGLDisplay display, EGLContext context)
        : display_(display), context_(context), thread_([this] { serve(); }) {}

    // Jobs still queued are dropped without running, but a job in hand is waited for. The context
    // is destroyed only after the thread has released it and ended.
    ~EGLWorker() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            jobs_.clear();
        }
        wake_.notify_one();
        thread_.join();
        eglDestroyContext(display_, context_);
    }

    void post(std::function<void(bool)> job) override {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void serve() {
        // The bound API is the thread's own.
        const bool current = eglBindAPI(EGL_OPENGL_API) &&
                             eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
        for (;;) {
            std::function<void(bool)> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                // Checked before the queue, so that stopping wins over waiting jobs.
                if (stopping_)
                    break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs without the lock, so post does not wait for a long job.
            job(current);
        }
        if (current)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }

    EGLDisplay display_;
    EGLContext context_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void(bool)>> jobs_;
    bool stopping_ = false;
    // Declared last: members are built in this order, and serve uses all the others as soon as the
    // thread starts.
    std::thread thread_;
};

// The current context's configuration, or none for a context made without one.
EGLConfig configOf(EGLDisplay display, EGLContext context) {
    EGLint id = 0;
    if (!eglQueryContext(display, context, EGL_CONFIG_ID, &id) || id == 0)
        return EGL_NO_CONFIG_KHR;
    // A config ID names one config, so the search gives that one or nothing.
    const EGLint wanted[] = {EGL_CONFIG_ID, id, EGL_NONE};
    EGLConfig config = EGL_NO_CONFIG_KHR;
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, &config, 1, &count) || count != 1)
        return EGL_NO_CONFIG_KHR;
    return config;
}

} // namespace

std::unique_ptr<GLWorker> makeEGLWorker() {
    const EGLContext current = eglGetCurrentContext();
    const EGLDisplay display = eglGetCurrentDisplay();
    // Desktop OpenGL must be the bound API, since eglCreateContext makes a context for whichever
    // API is bound.
    if (current == EGL_NO_CONTEXT || display == EGL_NO_DISPLAY || eglQueryAPI() != EGL_OPENGL_API)
        return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 4,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    const EGLContext shared =
        eglCreateContext(display, configOf(display, current), current, attributes);
    if (shared == EGL_NO_CONTEXT)
        return nullptr;
    return std::make_unique<EGLWorker>(display, shared);
}

} // namespace velloran::gpu::detail
