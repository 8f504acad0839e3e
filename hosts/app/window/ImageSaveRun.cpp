#include "app/window/ImageSaveRun.h"

#include "app/render/OffscreenTarget.h"
#include "app/render/isSoftwareRasteriser.h"
#include "app/ui/saveImageReplacing.h"
#include "app/viewport/GroomRenderer.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace velloran::app {

ImageSaveRun::ImageSaveRun(std::unique_ptr<GroomRenderer> renderer, const OrbitCamera& camera,
                           QSize size, int frames, QString path, const std::atomic<bool>* stop,
                           QObject* parent)
    : QObject(parent), target_(std::make_unique<OffscreenTarget>(size, nullptr, 1)),
      renderer_(std::move(renderer)), camera_(camera), frames_(std::max(frames, 1)),
      path_(std::move(path)), stop_(stop), nextTurn_(new QTimer(this)) {
    nextTurn_->setSingleShot(true);
    nextTurn_->setInterval(0);
    connect(nextTurn_, &QTimer::timeout, this, &ImageSaveRun::turn);
    // As renderOffscreen: the accumulated jittered passes smooth the edges at a quarter of the
    // fill.
    if (target_->rhi() && isSoftwareRasteriser(*target_->rhi()))
        renderer_->lookdev().sceneSampleCount = 1;
}

ImageSaveRun::~ImageSaveRun() {
    if (writer_.joinable())
        writer_.join();
    if (renderer_)
        renderer_->releaseResources();
}

bool ImageSaveRun::usable() const { return target_ && target_->rhi(); }

void ImageSaveRun::start() {
    if (std::exchange(started_, true))
        return;
    nextTurn_->start();
}

void ImageSaveRun::turn() {
    if (stop_ && stop_->load())
        return finish(Outcome::stopped);
    if (!usable())
        return finish(Outcome::noPicture);
    const bool last = drawn_ + 1 == frames_;
    OffscreenResult frame = target_->render(*renderer_, camera_, last);
    if (frame.frames == 0)
        return finish(Outcome::noPicture);
    ++drawn_;
    if (last) {
        image_ = std::move(frame.image);
        if (image_.isNull())
            return finish(Outcome::noPicture);
        // The picture is in memory: the device's objects need not wait for the write.
        renderer_->releaseResources();
        renderer_.reset();
        target_.reset();
        writeAside();
        return;
    }
    Q_EMIT frameDrawn(drawn_, frames_);
    nextTurn_->start();
}

void ImageSaveRun::writeAside() {
    // Encoding and writing 1440 x 900 took 125 ms on the user-interface thread here.
    writer_ = std::thread([this, image = image_, path = path_] {
        const bool written = saveImageReplacing(image, path);
        QMetaObject::invokeMethod(
            this,
            [this, written] {
                writer_.join();
                finish(written ? Outcome::written : Outcome::notWritten);
            },
            Qt::QueuedConnection);
    });
}

void ImageSaveRun::finish(Outcome outcome) {
    nextTurn_->stop();
    if (renderer_)
        renderer_->releaseResources();
    renderer_.reset();
    target_.reset();
    Q_EMIT finished(outcome);
}

} // namespace velloran::app
