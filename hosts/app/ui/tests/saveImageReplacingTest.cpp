/*
 * Checks that saving a picture either replaces the target whole or leaves the folder exactly as it
 * was. testPicture gives known pixels, writeBytes plants an older file and fileBytes reads one
 * back for comparison. Each test works in its own temporary folder, so a listing of that folder
 * shows whether a stray file was left behind.
 */
#include "app/ui/saveImageReplacing.h"

#include "../../../../core/strands/tests/fullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// A 6 x 4 picture whose every pixel differs from its neighbours, so a written file shows
// whether it holds this picture.
QImage testPicture() {
    // The last pixel, x = 5 and y = 3, gets red 200, green 180 and blue 100, so no channel leaves
    // the range 0 to 255. The format has no alpha that a file format could lose.
    QImage image(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 * x, 60 * y, 200 - 20 * x));
    return image;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT returns from this helper only, and the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(saveImageReplacing, WritesANewFileAndReplacesAnOldOneWhole) {
    const QTemporaryDir folder;
    const QImage picture = testPicture();
    for (const char* name : {"new.png", "old.PNG", "old.bmp"}) {
        SCOPED_TRACE(name);
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(name));
        if (QString::fromLatin1(name).startsWith(QLatin1String("old")))
            writeBytes(path, QByteArray(5000, 'x'));
        ASSERT_TRUE(saveImageReplacing(picture, path));
        QImageReader reader(path);
        // The suffix is lowered before the comparison, so old.PNG must hold the format "png".
        EXPECT_EQ(reader.format(), QFileInfo(path).suffix().toLower().toLatin1());
        // The reader may return another pixel format, and images of different formats do not
        // compare equal, hence the conversion first.
        EXPECT_EQ(reader.read().convertToFormat(QImage::Format_RGB32), picture);
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3) << "no temporary is left";
}

TEST(saveImageReplacing, AFailedWriteLeavesTheFileAsItWasAndNoTemporary) {
    const QTemporaryDir folder;
    const QString old = QDir(folder.path()).filePath("old.png");
    const QByteArray previous = "the previous picture";
    writeBytes(old, previous);
    const struct {
        const char* why;
        QString path;
        QImage image;
        bool fullDisk;
    } cases[] = {
        {"a full disk", old, testPicture(), true},
        {"no picture", old, QImage(), false},
        {"a suffix naming no format", QDir(folder.path()).filePath("out.xyz"), testPicture(),
         false},
        {"no such folder", QDir(folder.path()).filePath("missing/out.png"), testPicture(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        bool written = true;
        if (c.fullDisk) {
            // The simulated full disk lasts only for this block, so the checks below run after it
            // has ended.
            const testkit::FullDisk full;
            written = saveImageReplacing(c.image, c.path);
        } else {
            written = saveImageReplacing(c.image, c.path);
        }
        EXPECT_FALSE(written);
        // Also checked for the cases that aim at another path: a failed save must not disturb a
        // neighbouring file.
        EXPECT_EQ(fileBytes(old), previous);
        // Folders are listed too, so creating the "missing" folder on the way to a failure would
        // also be caught.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList{"old.png"});
    }
}

} // namespace
} // namespace velloran::app
