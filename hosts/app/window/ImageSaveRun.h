#pragma once

#include "app/render/OrbitCamera.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class QTimer;

namespace velloran::app {

class GroomRenderer;
class OffscreenTarget;

// Save Image's frames, one a turn of the event loop, so that the window keeps answering while a
// picture accumulates: the renderer made for the picture draws them with the camera of the
// start into an offscreen target on a QRhi of its own, as renderOffscreen draws them in one go,
// and the last one is read back; a worker then writes it over the file through a temporary
// (saveImageReplacing). A run ends once, with `finished`; the stop flag, read before every
// frame, ends it early. User-interface thread; the destructor waits for a write under way.
class ImageSaveRun : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        written,    // the file holds the picture
        notWritten, // the picture could not be written: the file is as it was
        noPicture,  // no device to draw with, or a frame failed: nothing written
        stopped,    // the stop flag ended it: nothing written
    };
    Q_ENUM(Outcome)

    // Makes the target at the size (one sample, look-dev at one sample per pass on a CPU
    // rasteriser, as renderOffscreen). `stop` is not owned and may be null.
    ImageSaveRun(std::unique_ptr<GroomRenderer> renderer, const OrbitCamera& camera, QSize size,
                 int frames, QString path, const std::atomic<bool>* stop,
                 QObject* parent = nullptr);
    ~ImageSaveRun() override;
    ImageSaveRun(const ImageSaveRun&) = delete;
    ImageSaveRun& operator=(const ImageSaveRun&) = delete;

    // Whether the target has a device to draw the frames to come; without one the run would only
    // end with noPicture.
    bool usable() const;
    // The first frame follows on the next turn; a second call changes nothing.
    void start();

    // At least 1.
    int frames() const { return frames_; }
    int framesDrawn() const { return drawn_; }
    const QString& path() const { return path_; }
    // The picture read back from the last frame; null before it.
    const QImage& image() const { return image_; }

Q_SIGNALS:
    // After each frame that is not the last.
    void frameDrawn(int done, int total);
    void finished(ImageSaveRun::Outcome outcome);

private:
    void turn();
    // The picture written on a worker; the end lands on this thread.
    void writeAside();
    void finish(Outcome outcome);

    // Declared before the renderer, whose GPU objects belong to the target's QRhi.
    std::unique_ptr<OffscreenTarget> target_;
    std::unique_ptr<GroomRenderer> renderer_;
    OrbitCamera camera_;
    int frames_ = 1;
    int drawn_ = 0;
    QString path_;
    const std::atomic<bool>* stop_ = nullptr;
    QImage image_;
    QTimer* nextTurn_ = nullptr;
    bool started_ = false;
    std::thread writer_;
};

} // namespace velloran::app
