#include "app/tools/ReferenceWindow.h"

#include "app/tools/ToolWindowHost.h"
#include "reference/loadRefImage.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include <exception>

namespace velloran::app {

void ReferenceWindow::askImportPhoto() {
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Import Photo"), QString(),
                                     tr("Images (*.png *.jpg *.jpeg *.tif *.tiff *.tga *.bmp)"));
    if (!path.isEmpty())
        importPhoto(path);
}

int ReferenceWindow::importPhoto(const QString& path) {
    if (!host.document()) {
        messageLabel->setText(tr("Open a groom first"));
        return -1;
    }
    if (storedListUnreadable) {
        messageLabel->setText(
            tr("The stored reference photos could not be read and are kept unchanged"));
        return -1;
    }
    const QImage image(path);
    if (image.isNull()) {
        messageLabel->setText(tr("Cannot read the image %1").arg(path));
        return -1;
    }
    // Qt decodes more than the guide computation does (TIFF): what Generate cannot read is not
    // imported. The probe also leaves the photo in the texture cache for the first preview.
    try {
        loadRefImage(QFileInfo(path).absoluteFilePath().toStdString(), 3);
    } catch (const std::exception& error) {
        messageLabel->setText(
            tr("Cannot read the image %1: %2").arg(path, QString::fromUtf8(error.what())));
        return -1;
    }
    PhotoRecord photo;
    const QFileInfo info(path);
    photo.name = info.completeBaseName();
    photo.imagePath = info.absoluteFilePath();
    photo.width = image.width();
    photo.height = image.height();
    photo.image = image;
    photoList.photos.push_back(std::move(photo));
    const int index = static_cast<int>(photoList.photos.size()) - 1;
    if (!writeState())
        return -1;
    rebuildTabs();
    selectPhoto(index);
    messageLabel->setText(tr("%1 imported: click a feature on the photo, then the same feature "
                             "on the mesh (4 pairs line the camera up).")
                              .arg(photoList.photos[static_cast<std::size_t>(index)].name));
    return index;
}

} // namespace velloran::app
