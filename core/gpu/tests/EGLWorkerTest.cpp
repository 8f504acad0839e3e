/*
 * Tests the worker that runs posted GL jobs on a thread and context of its own, sharing objects
 * with the context current at its creation. Jobs report back through locals guarded by a mutex,
 * and the worker is destroyed explicitly so that its effect on pending jobs can be seen.
 */
#include "GLTestSupport.h"

#include "gpu/detail/EGLWorker.h"
#include "gpu/detail/GLFunctions.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace velloran::gpu {
namespace {

using test::GLTest;

TEST_F(GLTest, EGLWorkerRunsJobsInOrderOnAContextSharingTheCurrentOne) {
    detail::GLFunctions gl;
    ASSERT_TRUE(detail::loadGLFunctions(gl));
    const uint32_t word = 0x1234abcdu;
    GLuint buffer = 0;
    gl.CreateBuffers(1, &buffer);
    gl.NamedBufferStorage(buffer, sizeof word, &word, 0);
    // The buffer's contents must be complete before another context reads them.
    gl.Finish();

    std::unique_ptr<GLWorker> worker = detail::makeEGLWorker();
    ASSERT_NE(worker, nullptr);
    std::mutex mutex;
    std::condition_variable ran;
    std::vector<int> order;
    std::thread::id jobThread;
    EGLContext jobContext = EGL_NO_CONTEXT;
    uint32_t read = 0;
    for (int job = 0; job < 3; ++job) {
        worker->post([&, job](bool contextCurrent) {
            std::lock_guard lock(mutex);
            // A job run without a current context records -1, which makes the order comparison
            // fail.
            order.push_back(contextCurrent ? job : -1);
            if (job == 0) {
                jobThread = std::this_thread::get_id();
                jobContext = eglGetCurrentContext();
                gl.GetNamedBufferSubData(buffer, 0, sizeof read, &read);
            }
            ran.notify_all();
        });
    }
    {
        std::unique_lock lock(mutex);
        // The time limit turns a stuck worker into a failed test instead of a hang.
        ran.wait_for(lock, std::chrono::seconds(60), [&] { return order.size() == 3; });
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(jobThread, std::this_thread::get_id());
    EXPECT_NE(jobContext, EGL_NO_CONTEXT);
    EXPECT_NE(jobContext, eglGetCurrentContext());
    EXPECT_EQ(read, word) << "the worker's context sees this one's buffer";
    // The jobs refer to locals declared after the worker, which would be destroyed before it, so
    // it has to go first.
    worker.reset();
    gl.DeleteBuffers(1, &buffer);
}

TEST_F(GLTest, EGLWorkerDropsTheJobsNotBegunWhenItGoes) {
    std::unique_ptr<GLWorker> worker = detail::makeEGLWorker();
    ASSERT_NE(worker, nullptr);
    std::atomic<bool> second{false};
    // Long enough that the worker cannot reach the second job before the reset below.
    worker->post([](bool) { std::this_thread::sleep_for(std::chrono::seconds(1)); });
    worker->post([&](bool) { second = true; });
    worker.reset();
    EXPECT_FALSE(second.load());
}

TEST_F(GLTest, EGLWorkerNeedsACurrentContext) {
    context->release();
    EXPECT_EQ(detail::makeEGLWorker(), nullptr);
    // Makes the fixture's context current again for its teardown.
    context->makeCurrent();
}

} // namespace
} // namespace velloran::gpu
