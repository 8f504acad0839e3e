#pragma once

#include "app/render/OrbitCamera.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace velloran::app {

class GroomRenderer;

// Save Image's frames, drawn on a thread of their own so that the window keeps answering: the
// renderer made for the picture draws them there with the camera of the start into an offscreen
// target on a QRhi that thread makes, as renderOffscreen draws them in one go, and the last one
// is read back and written over the file through a temporary (saveImageReplacing). On a CPU
// rasteriser a look-dev frame of the view held the window 0.5-2.5 s on its thread; of the first,
// 0.3 s of preparation and 0.5 s of the rasteriser's own work on the calling thread, which no
// slicing of the refine samples divides. Each frame is handed over by a turn of the window's
// event loop and lands in a later one, so that the stop flag is read there, before every frame.
// A run ends once, with `finished`. User-interface thread; the destructor waits for the frame or
// the write under way.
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

    // The frames go at `size` (one sample, look-dev at one sample per pass on a CPU rasteriser,
    // as renderOffscreen). The renderer shares nothing the window changes in place. `stop` is
    // not owned and may be null.
    ImageSaveRun(std::unique_ptr<GroomRenderer> renderer, const OrbitCamera& camera, QSize size,
                 int frames, QString path, const std::atomic<bool>* stop,
                 QObject* parent = nullptr);
    ~ImageSaveRun() override;
    ImageSaveRun(const ImageSaveRun&) = delete;
    ImageSaveRun& operator=(const ImageSaveRun&) = delete;

    // The first frame is handed over on the next turn; a second call changes nothing.
    void start();

    // At least 1.
    int frames() const { return frames_; }
    int framesDrawn() const { return drawn_; }
    const QString& path() const { return path_; }
    // The picture read back from the last frame; null before it.
    const QImage& image() const { return image_; }

Q_SIGNALS:
    // Frame `frame` (from 1) was handed to the drawing thread: it lands in a later turn.
    void frameBegun(int frame, int total);
    // After each frame that is not the last.
    void frameDrawn(int done, int total);
    void finished(ImageSaveRun::Outcome outcome);
    // The drawing thread's hand-overs, landing on the window's thread: a frame drawn that is not
    // the last, and the run's end.
    void frameReady(QPrivateSignal);
    void drawingEnded(ImageSaveRun::Outcome outcome, int drawn, const QImage& image,
                      QPrivateSignal);

private:
    // The window's thread.
    void handOverNextFrame();
    void frameLanded();
    void runEnded(Outcome outcome, int drawn, const QImage& image);
    // The drawing thread: the frames as they are handed over, then the write.
    void draw();
    // Draws the frames into a target of the thread's own; the last one read back into `image`.
    Outcome drawFrames(QImage& image, int& drawn);
    // Waits until frame `frame` is handed over (true) or the run ends (false).
    bool waitForFrame(int frame);
    void endDrawing();

    std::unique_ptr<GroomRenderer> renderer_; // the drawing thread's once it starts
    OrbitCamera camera_;
    QSize size_;
    int frames_ = 1;
    int drawn_ = 0;
    QString path_;
    const std::atomic<bool>* stop_ = nullptr;
    QImage image_;
    bool started_ = false;

    // What the two threads share.
    std::mutex mutex_;
    std::condition_variable handedOver_;
    int framesHandedOver_ = 0;
    bool drawingEnds_ = false;
    std::thread drawing_;
};

} // namespace velloran::app
