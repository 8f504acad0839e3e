#include "app/viewport/QtGLWorker.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <QThread>

#include <atomic>

namespace velloran::app {
namespace {

// The thread, its context and the surface it makes current, parented to the application: the
// worker is kept by a process-wide table that may outlive the application, and a context
// must go while the windowing system is still there.
class WorkerParts : public QObject {
public:
    WorkerParts(std::unique_ptr<QOpenGLContext> context, std::unique_ptr<QOffscreenSurface> surface)
        : QObject(QCoreApplication::instance()), context_(std::move(context)),
          surface_(std::move(surface)) {
        receiver_->moveToThread(&thread_);
        connect(&thread_, &QThread::finished, receiver_, &QObject::deleteLater);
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
        context_.reset();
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
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOffscreenSurface> surface_;
    std::atomic<bool> stopping_ = false;
    QThread thread_;
    // Deleted on its own thread as the thread ends.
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
    if (!current || !QCoreApplication::instance())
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
