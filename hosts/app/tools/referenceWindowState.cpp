/*
 * Carries the photo list between the open document and the window. An edit serialises the list
 * into the document, while a refresh parses it back, loads the images, rebuilds the tabs and
 * selects the first photo. If the document refuses a write, the window returns to what the
 * document holds. A stored text that cannot be read at all sets a flag that stops writes from
 * replacing it until a later read clears the flag.
 */
#include "app/tools/ReferenceWindow.h"

#include "app/document/GroomDocument.h"
#include "app/tools/MarkerView.h"
#include "app/tools/ToolWindowHost.h"
#include "session/GroomScene.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>
#include <utility>
#include <vector>

namespace velloran::app {

PhotoRecord* ReferenceWindow::currentPhoto() {
    if (currentIndex < 0 || currentIndex >= static_cast<int>(photoList.photos.size()))
        return nullptr;
    return &photoList.photos[static_cast<std::size_t>(currentIndex)];
}

const PhotoRecord* ReferenceWindow::currentPhoto() const {
    return const_cast<ReferenceWindow*>(this)->currentPhoto();
}

bool ReferenceWindow::writeState() {
    // Both cases report success although nothing is stored, so a caller sees false only for a
    // refusal by the document.
    if (!host.document() || storedListUnreadable)
        return true;
    const std::string refused = host.document()->setReferences(writePhotoList(photoList));
    if (refused.empty())
        return true;
    // The reload may put its own text in messageLabel, so the refusal is written after it to stay
    // visible.
    readState();
    messageLabel->setText(QString::fromStdString(refused));
    return false;
}

void ReferenceWindow::readState() {
    photoList = {};
    currentIndex = -1;
    highlighted.reset();
    storedListUnreadable = false;
    QStringList problems;
    if (host.document()) {
        const std::string text = host.document()->references();
        PhotoListRead read = readPhotoList(text);
        // Only a text that is no array at all reads as nothing with a problem.
        storedListUnreadable = !text.empty() && read.list.photos.empty() &&
                               read.list.foreignEntries.empty() && !read.problems.isEmpty();
        if (!storedListUnreadable)
            problems = read.problems;
        photoList = std::move(read.list);
    }
    std::vector<QString> paths;
    for (PhotoRecord& photo : photoList.photos) {
        PhotoImageRead image = photoImages.read(photo.imagePath);
        photo.image = std::move(image.image);
        if (!image.error.isEmpty())
            problems << QString("%1: %2").arg(photo.name, image.error);
        paths.push_back(photo.imagePath);
    }
    photoImages.keepOnly(paths);
    rebuildTabs();
    selectPhoto(photoList.photos.empty() ? -1 : 0);
    if (storedListUnreadable)
        messageLabel->setText(
            tr("The stored reference photos could not be read and are kept unchanged"));
    else if (!problems.isEmpty())
        messageLabel->setText(tr("Some photos could not be read: %1").arg(problems.join("; ")));
}

void ReferenceWindow::refreshMesh() {
    const GroomDocument* document = host.document();
    std::shared_ptr<const ScalpMesh> scalp;
    if (document && document->scene)
        scalp = document->scene->file().scalp;
    meshView->setMesh(scalp);
    meshLabel->setText(document ? tr("Mesh: the groom's scalp") : tr("Mesh: (no groom open)"));
    readState();
}

void ReferenceWindow::rebuildTabs() {
    // Removing and adding tabs changes the current tab; with signals on, those changes would be
    // announced in the middle of the rebuild.
    const QSignalBlocker quiet(tabBar);
    while (tabBar->count() > 0)
        tabBar->removeTab(0);
    for (const PhotoRecord& photo : photoList.photos)
        tabBar->addTab(photo.name);
    if (currentIndex >= 0)
        tabBar->setCurrentIndex(currentIndex);
}

bool ReferenceWindow::removePhoto(int index) {
    if (index < 0 || index >= static_cast<int>(photoList.photos.size()))
        return false;
    photoList.photos.erase(photoList.photos.begin() + index);
    writeState();
    currentIndex = -1;
    rebuildTabs();
    // Counted after writeState, because a refused write reloads the list. Removing index 2 of 3
    // leaves 2 photos, and min(2, 1) selects the new last one.
    const int remaining = static_cast<int>(photoList.photos.size());
    selectPhoto(remaining == 0 ? -1 : std::min(index, remaining - 1));
    return true;
}

} // namespace velloran::app
