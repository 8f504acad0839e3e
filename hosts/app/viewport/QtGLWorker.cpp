#include "app/viewport/QtGLWorker.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <vector>

namespace velloran::app {
namespace {

// The thread, its context and the surface it makes current. The parts still alive as the
// application object begins to go end then, from a post routine: the worker is kept by a
// process-wide table that may outlive the application, a context must go while the windowing
// system is still there, and once the application object is gone no event reaches the thread,
// so its context would never be let go.
class WorkerParts : public QObject {
public:
    WorkerParts(std::unique_ptr<QOpenGLContext> context, std::unique_ptr<QOffscreenSurface> surface)
        : context_(std::move(context)), surface_(std::move(surface)) {
        if (liveParts().empty())
            qAddPostRoutine(endLiveParts);
        liveParts().push_back(this);
        receiver_->moveToThread(&thread_);
        context_->moveToThread(&thread_);
        thread_.start();
    }

    ~WorkerParts() override {
        stopping_ = true;
        // After the job in hand; the jobs not begun see stopping_ and return.
        QMetaObject::invokeMethod(
            receiver_,
            [this, home = thread()] {
                context_->doneCurrent();
                context_->moveToThread(home);
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        // Its thread has ended, so no event of it is left to deliver.
        delete receiver_;
        context_.reset();
        std::erase(liveParts(), this);
        if (liveParts().empty())
            qRemovePostRoutine(endLiveParts);
    }

    void post(std::function<void(bool)> job) {
        QMetaObject::invokeMethod(
            receiver_,
            [this, job = std::move(job)] {
                if (stopping_)
                    return;
                const bool current = QOpenGLContext::currentContext() == context_.get() ||
                                     context_->makeCurrent(surface_.get());
                job(current);
            },
            Qt::QueuedConnection);
    }

private:
    // The user-interface thread's, as the parts are made and go there.
    static std::vector<WorkerParts*>& liveParts() {
        static std::vector<WorkerParts*> parts;
        return parts;
    }
    static void endLiveParts() {
        while (!liveParts().empty())
            delete liveParts().back();
    }

    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOffscreenSurface> surface_;
    std::atomic<bool> stopping_ = false;
    QThread thread_;
    QObject* receiver_ = new QObject;
};

class QtGLWorker final : public gpu::GLWorker {
public:
    explicit QtGLWorker(WorkerParts* parts) : parts_(parts) {}
    ~QtGLWorker() override { delete parts_.data(); }

    void post(std::function<void(bool)> job) override {
        if (parts_)
            parts_->post(std::move(job));
    }

private:
    QPointer<WorkerParts> parts_;
};

} // namespace

std::unique_ptr<gpu::GLWorker> makeQtGLWorker() {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // The surface may be a window, which only the application's thread may make.
    if (!current || !QCoreApplication::instance() ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return nullptr;
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(current->format());
    context->setScreen(current->screen());
    context->setShareContext(current);
    if (!context->create() || !QOpenGLContext::areSharing(context.get(), current))
        return nullptr;
    auto surface = std::make_unique<QOffscreenSurface>(current->screen());
    surface->setFormat(context->format());
    surface->create();
    if (!surface->isValid())
        return nullptr;
    return std::make_unique<QtGLWorker>(new WorkerParts(std::move(context), std::move(surface)));
}

} // namespace velloran::app
