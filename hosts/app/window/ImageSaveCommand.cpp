/*
 * Turns a request for an image into one run of offscreen frames and reports how it ended. save
 * refuses whatever it can before a renderer is made, then claims the busy state, connects the
 * run's signals and starts it; from there the event loop drives the frames. finish is the one way
 * out of a started run, releasing the busy state before it gives the message. The run draws with
 * the camera as it was when the save began.
 */
#include "app/window/ImageSaveCommand.h"

#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/OffscreenRendering.h"
#include "app/window/RefreshReadings.h"
#include "app/window/WindowViews.h"

#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/viewport/GroomRenderer.h"
#include "app/viewport/Viewport.h"
#include "app/window/ImageSaveRun.h"
#include "app/window/imageSaveName.h"
#include "app/window/imageSavePathUsable.h"
#include "app/window/imageSaveSize.h"

#include <QFileInfo>

namespace velloran::app {

void ImageSaveCommand::ask() {
    if (!host_.document())
        return;
    if (!host_.interactive()) {
        host_.report(
            MainWindow::tr(
                "Save an image from the command line in a scripted run: --screenshot out.png"),
            true);
        return;
    }
    const QString path = host_.fileAsk().pathToSave(
        MainWindow::tr("Save Image"),
        imageSaveName(QString::fromStdString(host_.document()->filePath)),
        MainWindow::tr("Images (*.png *.jpg)"));
    if (!path.isEmpty())
        save(path);
}

bool ImageSaveCommand::save(const QString& path) {
    // Checked here as well as in ask, since save can be called directly; ask stays silent where
    // this reports.
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open: no image to save"), true);
        return false;
    }
    if (host_.refuseIfBusy(MainWindow::tr("saving an image")))
        return false;
    if (!imageSavePathUsable(path)) {
        host_.report(MainWindow::tr("Cannot write the image %1").arg(path), true);
        return false;
    }
    // A viewport never shown keeps a placeholder geometry: it has no size of its own.
    const QSize viewSize = views_.viewport->isVisible() ? views_.viewport->size() : QSize();
    const QSize size = imageSaveSize(viewSize, views_.viewport->devicePixelRatioF());
    const int frames = views_.overlay->mode() == OverlayHost::Mode::Look ? 32 : 1;
    // The run gets the address of the command's cancel flag and looks at it between frames, so a
    // stop takes effect only once the frame in hand is drawn.
    auto* run = new ImageSaveRun(offscreen_.makeRenderer(), views_.viewport->camera(), size, frames,
                                 path, &host_.lender().command().cancelRequested(), host_.owner());
    // No widget stays live: Escape stops the frames, a close waits for them to stop.
    if (!host_.beginBusy(MainWindow::tr("image save"), nullptr)) {
        // Not started and not connected to anything yet, so it can be deleted directly.
        delete run;
        return false;
    }
    run_ = run;
    const QString name = QFileInfo(path).fileName();
    // The frames' progress goes to the status line alone: the log keeps the start and the end.
    QObject::connect(
        run, &ImageSaveRun::frameBegun, host_.owner(), [this, name](int frame, int total) {
            // A refusal on show (a click the save kept away) stays until its time is up.
            if (host_.interactive() && host_.windowShown() && !views_.overlay->showsStatusError())
                views_.overlay->setStatusText(
                    MainWindow::tr("Saving the image %1: frame %2 of %3 (Esc stops)")
                        .arg(name, QString::number(frame), QString::number(total)),
                    false);
        });
    QObject::connect(run, &ImageSaveRun::finished, host_.owner(),
                     [this, run](ImageSaveRun::Outcome outcome) { finish(*run, outcome); });
    host_.note(MainWindow::tr("Saving the image %1 (Esc stops)").arg(name));
    // Last, after the signals are connected. The first frame is handed over from a zero timer, so
    // the note above comes before any frame's progress.
    run->start();
    return true;
}

void ImageSaveCommand::finish(ImageSaveRun& run, ImageSaveRun::Outcome outcome) {
    // Counts the frames really drawn: a stop asked for during frame 5 of 32 lets that frame land
    // and gives 5.
    readings_.offscreenFrames = run.framesDrawn();
    run_ = nullptr;
    // This runs inside the run's own finished signal, so deleting it at once would pull the object
    // from under its emitter. It stays readable for the messages below.
    run.deleteLater();
    host_.endBusy();
    const QString name = QFileInfo(run.path()).fileName();
    switch (outcome) {
    case ImageSaveRun::Outcome::written:
        host_.note(MainWindow::tr("Saved the image %1 (%2x%3)")
                       .arg(name, QString::number(run.image().width()),
                            QString::number(run.image().height())));
        break;
    case ImageSaveRun::Outcome::notWritten:
        host_.report(MainWindow::tr("Cannot write the image %1").arg(run.path()), true);
        break;
    case ImageSaveRun::Outcome::noPicture:
        host_.report(MainWindow::tr("Cannot render the view to an image (no offscreen device)"),
                     true);
        break;
    // Reached only when the stop came before the last frame was handed over; after that the image
    // is still written and the outcome is written or a failure.
    case ImageSaveRun::Outcome::stopped:
        host_.note(MainWindow::tr("Save Image stopped: %1 was not written").arg(name));
        break;
    }
}

} // namespace velloran::app
