/*
 * Runs importPhoto over files it takes and files it refuses, in one window whose list grows along
 * the way. A success returns the new photo's index and selects it; a refusal returns -1, gives its
 * reason in the message label and adds nothing.
 */
#include "referenceWindowTestBase.h"

#include "app/document/GroomDocument.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTabBar>

namespace velloran::app::toolstest {
namespace {

TEST_F(ReferenceWindowTest, ImportNamesThePhotoByItsBaseNameAndRefusesWhatTheCoreCannotRead) {
    open();
    const CapPhotos photos(*scalp);
    const QString dotted = photos.folder.filePath("front.view.jpg");
    ASSERT_TRUE(QFile::copy(photos.paths[0], photos.folder.filePath("front.view.png")));
    ASSERT_TRUE(QImage(photos.paths[0]).save(dotted));
    // Handed over relative, yet expected back as the absolute path in imagePath.
    const QString relative = QDir::current().relativeFilePath(dotted);
    EXPECT_EQ(window->importPhoto(relative), 0);
    // Only the last suffix is dropped: "front.view.jpg" becomes "front.view", not "front".
    EXPECT_EQ(photo().name, "front.view");
    EXPECT_EQ(photo().imagePath, dotted);
    EXPECT_EQ(photo().width, capPhotoWidth);
    EXPECT_EQ(window->messageLabel->text(),
              "front.view imported: click a feature on the photo, then the same feature on the "
              "mesh (4 pairs line the camera up).");
    // The same file again is no duplicate to be merged: it gets its own index and tab.
    EXPECT_EQ(window->importPhoto(dotted), 1);
    EXPECT_EQ(window->currentIndex, 1);
    EXPECT_EQ(window->tabBar->count(), 2);
    EXPECT_FALSE(host.document()->references().empty());

    EXPECT_EQ(window->importPhoto("missing.png"), -1);
    EXPECT_EQ(window->messageLabel->text(), "Cannot import the photo: cannot read '" +
                                                QDir::current().absoluteFilePath("missing.png") +
                                                "': file not found");
    const QString tiff = photos.folder.filePath("front.tif");
    // Qt has written this file, so the refusal that follows comes from reading its content and not
    // from a missing path.
    ASSERT_TRUE(QImage(photos.paths[0]).save(tiff, "TIFF"));
    EXPECT_EQ(window->importPhoto(tiff), -1);
    EXPECT_TRUE(window->messageLabel->text().startsWith("Cannot import the photo: cannot read '" +
                                                        tiff + "': "))
        << window->messageLabel->text().toStdString();
    EXPECT_EQ(window->photoList.photos.size(), 2u);
}

} // namespace
} // namespace velloran::app::toolstest
