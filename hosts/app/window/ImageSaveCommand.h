#pragma once

#include "app/window/ImageSaveRun.h"

#include <QPointer>
#include <QString>

namespace velloran::app {

class LongCommandHost;
class OffscreenRendering;
struct RefreshReadings;
struct WindowViews;

// The window's Save Image: the view drawn offscreen frame by frame as a long command (Escape
// stops it), then written over the file. It reaches the window through its host.
// User-interface thread only.
class ImageSaveCommand {
public:
    ImageSaveCommand(LongCommandHost& host, WindowViews& views, RefreshReadings& readings,
                     OffscreenRendering& offscreen)
        : host_(host), views_(views), readings_(readings), offscreen_(offscreen) {}

    // Starts rendering the view offscreen at the viewport's device-pixel size (1280 x 720 when
    // empty), 32 frames in the Look mode, one a turn of the event loop as a long command (Escape
    // stops it), and then writing it in the format of the suffix over the file; the run's
    // `finished` ends it with its message. False, reporting why and rendering nothing, without a
    // groom, while busy, for a suffix naming no image format or a missing folder, and without an
    // offscreen device.
    bool save(const QString& path);
    // The Save Image under way; null while none is.
    ImageSaveRun* run() const { return run_; }
    // Asks for an image path; refused in a scripted run, nothing without a groom.
    void ask();

private:
    // The end of a Save Image either way: the busy state and the status line.
    void finish(ImageSaveRun& run, ImageSaveRun::Outcome outcome);

    LongCommandHost& host_;
    WindowViews& views_;
    RefreshReadings& readings_;
    OffscreenRendering& offscreen_;
    QPointer<ImageSaveRun> run_;
};

} // namespace velloran::app
