/*
 * Checks where makeQtGLWorker gives a worker and what its jobs run on. With a context current on
 * the application's thread, jobs run in posting order on another thread, in a context that shares
 * with the current one; on a second thread, or with no context current, it returns null.
 */
#include "app/render/tests/renderFixtures.h"
#include "app/viewport/QtGLWorker.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>
#include <QtGui/private/qrhi_p.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace velloran::app {
namespace {

TEST(QtGLWorkerGl, JobsRunInOrderOnAThreadWhoseContextSharesTheViewports) {
    TestRhi gl = makeTestRhi(QStringLiteral("OpenGL"));
    ASSERT_NE(gl.rhi, nullptr);
    ASSERT_TRUE(gl.rhi->makeThreadLocalNativeContextCurrent());
    QOpenGLContext* viewport = QOpenGLContext::currentContext();
    ASSERT_NE(viewport, nullptr);
    std::unique_ptr<gpu::GLWorker> worker = makeQtGLWorker();
    ASSERT_NE(worker, nullptr);

    std::mutex mutex;
    std::condition_variable ran;
    std::vector<int> order;
    QThread* jobThread = nullptr;
    bool sharing = false;
    for (int job = 0; job < 3; ++job) {
        worker->post([&, job](bool contextCurrent) {
            std::lock_guard lock(mutex);
            // A job without a current context leaves -1, so one comparison checks both order and
            // context: {0, -1, 2} would mean the second job had none.
            order.push_back(contextCurrent ? job : -1);
            if (job == 0) {
                jobThread = QThread::currentThread();
                QOpenGLContext* current = QOpenGLContext::currentContext();
                // areSharing compares share groups, so the viewport's own context would pass it;
                // the inequality rules that case out.
                sharing =
                    current && current != viewport && QOpenGLContext::areSharing(current, viewport);
            }
            ran.notify_all();
        });
    }
    {
        std::unique_lock lock(mutex);
        ran.wait_for(lock, std::chrono::seconds(60), [&] { return order.size() == 3; });
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(jobThread, QThread::currentThread());
    EXPECT_TRUE(sharing);
    // Destroyed before the check, so the worker's teardown is covered as well as its jobs.
    worker.reset();
    EXPECT_EQ(QOpenGLContext::currentContext(), viewport) << "the viewport's context stays current";
}

TEST(QtGLWorkerGl, NoWorkerOffTheApplicationsThread) {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    bool current = false;
    bool made = true;
    QThread* home = QThread::currentThread();
    const std::unique_ptr<QThread> other(QThread::create([&] {
        current = context.makeCurrent(&surface);
        made = makeQtGLWorker() != nullptr;
        context.doneCurrent();
        // A context can only be handed on from the thread it lives on, and not while current
        // there, so this thread gives it back itself, after doneCurrent.
        context.moveToThread(home);
    }));
    context.moveToThread(other.get());
    other->start();
    other->wait();
    EXPECT_TRUE(current);
    EXPECT_FALSE(made) << "its surface may be a window, which only the application's thread makes";
}

TEST(QtGLWorkerGl, NoWorkerWithoutACurrentContext) {
    if (QOpenGLContext* current = QOpenGLContext::currentContext())
        current->doneCurrent();
    EXPECT_EQ(makeQtGLWorker(), nullptr);
}

} // namespace
} // namespace velloran::app
