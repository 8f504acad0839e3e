// The reference window's pictures of its photos: kept over replacements of the groom while their
// files are unchanged, and read through the program's decoder, whose message the window shows.
#include "referenceWindowTestBase.h"

#include "imageFileFixtures.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <vector>

namespace velloran::app::toolstest {
namespace {

// A damaged JPEG (its header, then garbage) and a PGM whose maximum sample value is 0, written
// into the folder.
struct RefusedPhotos {
    QTemporaryDir folder;
    QString jpeg = folder.filePath("damaged.jpg");
    QString pgm = folder.filePath("flat.pgm");
    RefusedPhotos() {
        const QByteArray jpegHeader("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00"
                                    "\x01\x00\x00",
                                    20);
        EXPECT_TRUE(writeBytes(jpeg, jpegHeader + QByteArray(64, '\x5a')));
        EXPECT_TRUE(writeBytes(pgm, QByteArray("P5\n2 2\n0\n") + QByteArray(4, '\0')));
    }
};

std::vector<qint64> pictureKeys(const ReferenceWindow& window) {
    std::vector<qint64> keys;
    for (const PhotoRecord& photo : window.photoList.photos)
        keys.push_back(photo.image.isNull() ? 0 : photo.image.cacheKey());
    return keys;
}

TEST_F(ReferenceWindowTest, AReplacementOfTheGroomDecodesOnlyThePhotosWhoseFilesChanged) {
    const CapPhotos photos(*scalp);
    open(storedCapPhotos(photos));
    ASSERT_EQ(window->photoList.photos.size(), 3u);
    const std::vector<qint64> before = pictureKeys(*window);
    for (qint64 key : before)
        ASSERT_NE(key, 0) << window->messageLabel->text().toStdString();
    const uint64_t reads = window->photoImages.fileReads();

    // The groom replaced, as a finished long command replaces it, with the same photos.
    auto same = sphereCapGroom();
    same->setReferences(storedCapPhotos(photos));
    host.show(std::move(same));
    EXPECT_EQ(pictureKeys(*window), before) << "the same pictures, not decoded again";
    EXPECT_EQ(window->photoImages.fileReads(), reads);

    // The second photo saved again, some seconds later: only it is decoded again.
    QImage repainted(capPhotoWidth, capPhotoHeight, QImage::Format_RGB32);
    repainted.fill(QColor(30, 60, 90));
    ASSERT_TRUE(repainted.save(photos.paths[1]));
    {
        QFile file(photos.paths[1]);
        const QDateTime later = QFileInfo(photos.paths[1]).lastModified().addSecs(10);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(later, QFileDevice::FileModificationTime));
    }
    auto changed = sphereCapGroom();
    changed->setReferences(storedCapPhotos(photos));
    host.show(std::move(changed));
    const std::vector<qint64> after = pictureKeys(*window);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(window->photoImages.fileReads(), reads + 1);
    EXPECT_EQ(window->photoList.photos[1].image.pixelColor(20, 20), QColor(30, 60, 90));
}

TEST_F(ReferenceWindowTest, PhotosTheDecoderRefusesShowItsMessageInTheWindow) {
    const RefusedPhotos refused;
    open();
    for (const QString& path : {refused.jpeg, refused.pgm}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(window->importPhoto(path), -1);
        EXPECT_EQ(window->messageLabel->text(), "Cannot import the photo: " + decoderMessage(path));
        EXPECT_TRUE(window->messageLabel->isVisible());
    }
    EXPECT_TRUE(window->photoList.photos.empty());
    EXPECT_EQ(window->tabBar->count(), 0);

    // Stored photos whose files are refused stay, drawn without a picture, and say why.
    open(storedPhotoText({storedPhoto("damaged", refused.jpeg, 4, 3, {}),
                          storedPhoto("flat", refused.pgm, 2, 2, {})}));
    EXPECT_EQ(window->tabBar->count(), 2);
    EXPECT_TRUE(window->photoList.photos[0].image.isNull());
    EXPECT_EQ(window->messageLabel->text(),
              "Some photos could not be read: damaged: " + decoderMessage(refused.jpeg) +
                  "; flat: " + decoderMessage(refused.pgm));
}

} // namespace
} // namespace velloran::app::toolstest
