// The reference window's pictures: decoded through the program's decoder once while a file is
// unchanged, again once it changed, and a refusal with the decoder's own message.
#include "app/tools/PhotoImageCache.h"
#include "imageFileFixtures.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using toolstest::decoderMessage;
using toolstest::writeBytes;

// A 6 x 4 picture of one colour with its top-left pixel half transparent red.
QImage sourcePicture(const QColor& colour) {
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixelColor(0, 0, QColor(255, 0, 0, 128));
    return image;
}

// Moves the file's modification time on, as a save some seconds later does.
bool touchLater(const QString& path, int seconds) {
    QFile file(path);
    const QDateTime later = QFileInfo(path).lastModified().addSecs(seconds);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(later, QFileDevice::FileModificationTime);
}

class PhotoImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString file(const char* name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir folder;
    PhotoImageCache cache;
};

TEST_F(PhotoImageCacheTest, APictureIsDecodedOnceWhileItsFileIsUnchanged) {
    const QString path = file("front.png");
    ASSERT_TRUE(sourcePicture(QColor(200, 100, 50)).save(path));
    const PhotoImageRead first = cache.read(path);
    ASSERT_FALSE(first.image.isNull()) << first.error.toStdString();
    EXPECT_TRUE(first.error.isEmpty());
    EXPECT_EQ(first.image.size(), QSize(6, 4));
    EXPECT_EQ(first.image.pixelColor(3, 2), QColor(200, 100, 50));
    const QColor translucent = first.image.pixelColor(0, 0);
    EXPECT_EQ(translucent.alpha(), 128);
    EXPECT_NEAR(translucent.red(), 255, 1);
    EXPECT_EQ(cache.fileReads(), 1u);

    // Read again, and by another name of the same file: the same picture, not decoded.
    EXPECT_EQ(cache.read(path).image.cacheKey(), first.image.cacheKey());
    const QString otherName = QDir(folder.path()).filePath("./sub/../front.png");
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));
    EXPECT_EQ(cache.read(otherName).image.cacheKey(), first.image.cacheKey());
    EXPECT_EQ(cache.fileReads(), 1u);

    // Saved again with other pixels: decoded again, the new pixels shown.
    ASSERT_TRUE(sourcePicture(QColor(10, 20, 30)).save(path));
    ASSERT_TRUE(touchLater(path, 10));
    const PhotoImageRead changed = cache.read(path);
    EXPECT_EQ(cache.fileReads(), 2u);
    EXPECT_NE(changed.image.cacheKey(), first.image.cacheKey());
    EXPECT_EQ(changed.image.pixelColor(3, 2), QColor(10, 20, 30));
}

// A damaged JPEG (its header, then garbage) and a PGM whose maximum sample value is 0.
TEST_F(PhotoImageCacheTest, AFileTheDecoderRefusesGivesItsMessageAndIsNotDecodedAgainUnchanged) {
    const QByteArray jpegHeader("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01"
                                "\x00\x00",
                                20);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"damaged.jpg", jpegHeader + QByteArray(64, '\x5a')},
        {"flat.pgm", QByteArray("P5\n2 2\n0\n") + QByteArray(4, '\0')},
    };
    uint64_t reads = 0;
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.name);
        const QString path = file(refused.name);
        ASSERT_TRUE(writeBytes(path, refused.bytes));
        const QString expected = decoderMessage(path);
        const PhotoImageRead read = cache.read(path);
        EXPECT_TRUE(read.image.isNull());
        EXPECT_EQ(read.error, expected);
        EXPECT_TRUE(read.error.contains(path)) << read.error.toStdString();
        EXPECT_EQ(cache.fileReads(), ++reads);
        EXPECT_EQ(cache.read(path).error, expected);
        EXPECT_EQ(cache.fileReads(), reads) << "an unchanged refusal is kept";
    }
}

TEST_F(PhotoImageCacheTest, AMissingFileIsLookedForAgainOnEveryRead) {
    const QString path = file("later.png");
    const PhotoImageRead missing = cache.read(path);
    EXPECT_TRUE(missing.image.isNull());
    EXPECT_EQ(missing.error, "cannot read '" + path + "': file not found");
    EXPECT_EQ(cache.fileReads(), 0u) << "nothing to decode";
    ASSERT_TRUE(sourcePicture(QColor(0, 128, 0)).save(path));
    EXPECT_FALSE(cache.read(path).image.isNull());
    EXPECT_EQ(cache.fileReads(), 1u);
}

TEST_F(PhotoImageCacheTest, KeepOnlyForgetsThePicturesOfOtherFiles) {
    const QString kept = file("kept.png");
    const QString dropped = file("dropped.png");
    ASSERT_TRUE(sourcePicture(Qt::white).save(kept));
    ASSERT_TRUE(sourcePicture(Qt::black).save(dropped));
    const qint64 keptKey = cache.read(kept).image.cacheKey();
    const qint64 droppedKey = cache.read(dropped).image.cacheKey();
    cache.keepOnly({kept});
    EXPECT_EQ(cache.read(kept).image.cacheKey(), keptKey);
    EXPECT_EQ(cache.fileReads(), 2u);
    EXPECT_NE(cache.read(dropped).image.cacheKey(), droppedKey);
    EXPECT_EQ(cache.fileReads(), 3u);
}

} // namespace
} // namespace velloran::app
