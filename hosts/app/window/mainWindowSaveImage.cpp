/*
 * Saves the current view as an image file through an ImageSaveRun, which draws with an offscreen
 * renderer while the window is marked busy. The refusals come first, so a save that cannot begin
 * creates no run and leaves the busy state alone. After the start, control returns to the caller,
 * and the run's signals bring back the progress and, at the end, the outcome. The busy state begun
 * before the start is ended in finishImageSave.
 */
#include "app/window/MainWindow.h"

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

void MainWindow::askSaveImage() {
    if (!document())
        return;
    if (!interactive()) {
        report(tr("Save an image from the command line in a scripted run: --screenshot out.png"),
               true);
        return;
    }
    const QString path = fileAsk_.pathToSave(
        tr("Save Image"), imageSaveName(QString::fromStdString(document()->filePath)),
        tr("Images (*.png *.jpg)"));
    if (!path.isEmpty())
        saveImage(path);
}

bool MainWindow::saveImage(const QString& path) {
    if (!document()) {
        report(tr("No groom open: no image to save"), true);
        return false;
    }
    if (refuseIfBusy(tr("saving an image")))
        return false;
    if (!imageSavePathUsable(path)) {
        report(tr("Cannot write the image %1").arg(path), true);
        return false;
    }
    // A viewport never shown keeps a placeholder geometry: it has no size of its own.
    const QSize viewSize = views_.viewport->isVisible() ? views_.viewport->size() : QSize();
    const QSize size = imageSaveSize(viewSize, views_.viewport->devicePixelRatioF());
    // The Look mode asks the run for 32 frames, the other modes for one.
    const int frames = views_.overlay->mode() == OverlayHost::Mode::Look ? 32 : 1;
    // The run holds the address of the lender's cancel flag, not a copy, so a stop requested later
    // can reach it.
    auto* run = new ImageSaveRun(makeOffscreenRenderer(), views_.viewport->camera(), size, frames,
                                 path, &lender_.command().cancelRequested(), this);
    imageSave_ = run;
    // No widget stays live: Escape stops the frames, a close waits for them to stop.
    beginBusy(tr("image save"), nullptr);
    const QString name = QFileInfo(path).fileName();
    // The frames' progress goes to the status line alone: the log keeps the start and the end.
    connect(run, &ImageSaveRun::frameBegun, this, [this, name](int frame, int total) {
        if (interactive_ && isVisible())
            views_.overlay->setStatusText(
                tr("Saving the image %1: frame %2 of %3 (Esc stops)")
                    .arg(name, QString::number(frame), QString::number(total)),
                false);
    });
    connect(run, &ImageSaveRun::finished, this,
            [this, run](ImageSaveRun::Outcome outcome) { finishImageSave(*run, outcome); });
    note(tr("Saving the image %1 (Esc stops)").arg(name));
    // Started only after both connections are made, so no progress or outcome signal can be
    // missed.
    run->start();
    // True means the save has started, not that the file exists: the outcome is told later by
    // finishImageSave.
    return true;
}

void MainWindow::finishImageSave(ImageSaveRun& run, ImageSaveRun::Outcome outcome) {
    readings_.offscreenFrames = run.framesDrawn();
    imageSave_ = nullptr;
    // Deletion is deferred because this runs inside the run's own finished signal, and the path
    // and image are still read from it below.
    run.deleteLater();
    endBusy();
    const QString name = QFileInfo(run.path()).fileName();
    switch (outcome) {
    case ImageSaveRun::Outcome::written:
        note(tr("Saved the image %1 (%2x%3)")
                 .arg(name, QString::number(run.image().width()),
                      QString::number(run.image().height())));
        break;
    case ImageSaveRun::Outcome::notWritten:
        report(tr("Cannot write the image %1").arg(run.path()), true);
        break;
    case ImageSaveRun::Outcome::noPicture:
        report(tr("Cannot render the view to an image (no offscreen device)"), true);
        break;
    case ImageSaveRun::Outcome::stopped:
        note(tr("Save Image stopped: %1 was not written").arg(name));
        break;
    }
}

} // namespace velloran::app
