#include "app/window/ImageSaveRun.h"

#include "app/render/OffscreenTarget.h"
#include "app/render/createOffscreenRhi.h"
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
    : QObject(parent), renderer_(std::move(renderer)), camera_(camera), size_(size),
      frames_(std::max(frames, 1)), path_(std::move(path)), stop_(stop) {
    // Queued signals rather than posted functors: Qt, not built for ThreadSanitizer, frees a
    // posted functor on whichever thread lets go of it last, which that sanitizer reports.
    connect(this, &ImageSaveRun::frameReady, this, &ImageSaveRun::frameLanded,
            Qt::QueuedConnection);
    connect(this, &ImageSaveRun::drawingEnded, this, &ImageSaveRun::runEnded, Qt::QueuedConnection);
}

ImageSaveRun::~ImageSaveRun() {
    endDrawing();
    if (drawing_.joinable())
        drawing_.join();
}

void ImageSaveRun::start() {
    if (std::exchange(started_, true))
        return;
    prepareOffscreenSurface();
    drawing_ = std::thread([this] { draw(); });
    QTimer::singleShot(0, this, &ImageSaveRun::handOverNextFrame);
}

void ImageSaveRun::handOverNextFrame() {
    // The drawing thread ends, and its end lands with the frames drawn so far.
    if (stop_ && stop_->load()) {
        endDrawing();
        return;
    }
    Q_EMIT frameBegun(drawn_ + 1, frames_);
    {
        const std::lock_guard lock(mutex_);
        framesHandedOver_ = drawn_ + 1;
    }
    handedOver_.notify_one();
}

void ImageSaveRun::frameLanded() {
    ++drawn_;
    Q_EMIT frameDrawn(drawn_, frames_);
    handOverNextFrame();
}

void ImageSaveRun::runEnded(Outcome outcome, int drawn, const QImage& image) {
    drawing_.join();
    drawn_ = drawn;
    image_ = image;
    Q_EMIT finished(outcome);
}

void ImageSaveRun::draw() {
    QImage image;
    int drawn = 0;
    Outcome outcome = drawFrames(image, drawn);
    // Encoding and writing 1440 x 900 took 125 ms here.
    if (outcome == Outcome::written && !saveImageReplacing(image, path_))
        outcome = Outcome::notWritten;
    Q_EMIT drawingEnded(outcome, drawn, image, QPrivateSignal());
}

ImageSaveRun::Outcome ImageSaveRun::drawFrames(QImage& image, int& drawn) {
    OffscreenTarget target(size_, nullptr, 1);
    // As renderOffscreen: the accumulated jittered passes smooth the edges at a quarter of the
    // fill.
    if (target.rhi() && isSoftwareRasteriser(*target.rhi()))
        renderer_->lookdev().sceneSampleCount = 1;
    Outcome outcome = Outcome::stopped;
    while (waitForFrame(drawn + 1)) {
        const bool last = drawn + 1 == frames_;
        OffscreenResult frame = target.render(*renderer_, camera_, last);
        if (frame.frames == 0) {
            outcome = Outcome::noPicture;
            break;
        }
        ++drawn;
        if (last) {
            image = std::move(frame.image);
            outcome = image.isNull() ? Outcome::noPicture : Outcome::written;
            break;
        }
        Q_EMIT frameReady(QPrivateSignal());
    }
    // Its GPU objects belong to the target's QRhi, which goes with it.
    renderer_->releaseResources();
    renderer_.reset();
    return outcome;
}

bool ImageSaveRun::waitForFrame(int frame) {
    std::unique_lock lock(mutex_);
    handedOver_.wait(lock, [&] { return drawingEnds_ || framesHandedOver_ >= frame; });
    return !drawingEnds_;
}

void ImageSaveRun::endDrawing() {
    {
        const std::lock_guard lock(mutex_);
        drawingEnds_ = true;
    }
    handedOver_.notify_one();
}

} // namespace velloran::app
