#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/viewport/Viewport.h"
#include "app/window/WaitCursor.h"
#include "app/window/imageSaveName.h"
#include "app/window/imageSaveSize.h"

#include <QFileInfo>
#include <QImage>

namespace velloran::app {

void MainWindow::askSaveImage() {
    if (!document_)
        return;
    if (!interactive()) {
        report(tr("Save an image from the command line in a scripted run: --screenshot out.png"),
               true);
        return;
    }
    const QString path = fileAsk_.pathToSave(
        tr("Save Image"), imageSaveName(QString::fromStdString(document_->filePath)),
        tr("Images (*.png *.jpg)"));
    if (!path.isEmpty())
        saveImage(path);
}

bool MainWindow::saveImage(const QString& path) {
    if (!document_) {
        report(tr("No groom open: no image to save"), true);
        return false;
    }
    WaitCursor wait;
    // A viewport never shown keeps a placeholder geometry: it has no size of its own.
    const QSize viewSize = viewport_->isVisible() ? viewport_->size() : QSize();
    const QSize size = imageSaveSize(viewSize, viewport_->devicePixelRatioF());
    const int frames = overlay_->mode() == OverlayHost::Mode::Look ? 32 : 1;
    const QImage image = renderOffscreen(size, frames, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (image.isNull()) {
        report(tr("Cannot render the view to an image (no offscreen device)"), true);
        return false;
    }
    if (!image.save(path)) {
        report(tr("Cannot write the image %1").arg(path), true);
        return false;
    }
    note(tr("Saved the image %1 (%2x%3)")
             .arg(QFileInfo(path).fileName(), QString::number(image.width()),
                  QString::number(image.height())));
    return true;
}

} // namespace velloran::app
