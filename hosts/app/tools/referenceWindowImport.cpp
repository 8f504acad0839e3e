/*
 * Imports a photo into the reference list: it is decoded, recorded with its name, path and size,
 * stored with the list and then selected. Refusals are told in the message label and give -1,
 * while success gives the new photo's index.
 */
#include "app/tools/ReferenceWindow.h"

#include "app/tools/FileAsk.h"
#include "app/tools/ToolWindowHost.h"

#include <QFileInfo>
#include <QLabel>

#include <utility>

namespace velloran::app {

void ReferenceWindow::askImportPhoto() {
    // The formats the program's decoder reads.
    const QString path = host.fileAsk().pathToOpen(
        tr("Import Photo"),
        tr("Images (*.png *.jpg *.jpeg *.tga *.bmp *.psd *.gif *.hdr *.pic *.pnm *.ppm *.pgm)"));
    if (!path.isEmpty())
        importPhoto(path);
}

int ReferenceWindow::importPhoto(const QString& path) {
    if (!host.document()) {
        messageLabel->setText(tr("Open a groom first"));
        return -1;
    }
    // Checked before anything is added, because an import stores the list, and a stored list that
    // could not be read has to stay unchanged.
    if (storedListUnreadable) {
        messageLabel->setText(
            tr("The stored reference photos could not be read and are kept unchanged"));
        return -1;
    }
    // Through the program's decoder, which Generate reads the photo with too.
    PhotoImageRead read = photoImages.read(path);
    if (read.image.isNull()) {
        messageLabel->setText(tr("Cannot import the photo: %1").arg(read.error));
        return -1;
    }
    PhotoRecord photo;
    const QFileInfo info(path);
    // Only the last suffix is dropped: head.front.jpg becomes head.front.
    photo.name = info.completeBaseName();
    photo.imagePath = info.absoluteFilePath();
    // The size is taken before the image is moved into the record.
    photo.width = read.image.width();
    photo.height = read.image.height();
    photo.image = std::move(read.image);
    photoList.photos.push_back(std::move(photo));
    const int index = static_cast<int>(photoList.photos.size()) - 1;
    if (!writeState())
        return -1;
    // The tabs are rebuilt before the new index is selected, so that the photo has its tab by
    // then.
    rebuildTabs();
    selectPhoto(index);
    messageLabel->setText(tr("%1 imported: click a feature on the photo, then the same feature "
                             "on the mesh (4 pairs line the camera up).")
                              .arg(photoList.photos[static_cast<std::size_t>(index)].name));
    return index;
}

} // namespace velloran::app
