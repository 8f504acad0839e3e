/*
 * Runs the gallery program as a separate process and checks its exit status, its messages and the
 * pictures it writes. Both tests go through runGallery: the first draws each installed theme and
 * compares the results, the second passes arguments that have to fail.
 */
#include "app/ui/themeChoice.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace velloran::app {
namespace {

// The status stays -1 when the program did not finish, a value none of the tests expects.
struct GalleryRun {
    int status = -1;
    QString errors;
};

// Waits up to 60 seconds. A program that cannot be started ends in the same branch as one that
// hangs or crashes, because waitForFinished then returns false.
GalleryRun runGallery(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VELLORAN_WIDGET_GALLERY), arguments);
    GalleryRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        run.errors = QStringLiteral("the gallery did not finish");
        return run;
    }
    run.status = process.exitCode();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The pictures stay in the test's folder, for a person to look at.
QString picturePath(const QString& theme) {
    return QDir::current().filePath(QStringLiteral("widget-gallery-%1.png").arg(theme));
}

TEST(widgetGalleryTest, EveryThemeGivesItsOwnValidPictureAndRunsRepeatExactly) {
    const QStringList themes = theme::themeNames();
    // Adding or removing a theme means changing this count.
    ASSERT_EQ(themes.size(), 4);
    const QString pngcheck = QStandardPaths::findExecutable(QStringLiteral("pngcheck"));
    std::map<QString, QImage> pictures;
    for (const QString& name : themes) {
        SCOPED_TRACE(name.toStdString());
        const QString path = picturePath(name);
        // A picture left by an earlier run must not pass for a new one.
        QFile::remove(path);
        const GalleryRun run =
            runGallery({QStringLiteral("--theme"), name, QStringLiteral("--out"), path});
        ASSERT_EQ(run.status, 0) << run.errors.toStdString();
        // pngcheck is optional: when it is not found the path is empty and only this check is left
        // out.
        if (!pngcheck.isEmpty()) {
            EXPECT_EQ(QProcess::execute(pngcheck, {QStringLiteral("-q"), path}), 0);
        }
        const QImage picture(path);
        ASSERT_FALSE(picture.isNull());
        EXPECT_GE(picture.width(), 1000);
        EXPECT_GE(picture.height(), 600);
        // Compares with the pictures drawn so far, so four themes give 0 + 1 + 2 + 3 = 6 pairs.
        for (const auto& [other, seen] : pictures)
            EXPECT_NE(picture, seen) << "the same as " << other.toStdString();
        pictures.emplace(name, picture);
    }
    if (pngcheck.isEmpty())
        std::printf("pngcheck is not installed (scripts/setup installs it): not run\n");

    const QTemporaryDir folder;
    const QString again = folder.filePath(QStringLiteral("again.png"));
    ASSERT_EQ(runGallery({QStringLiteral("--theme"), QStringLiteral("playful"),
                          QStringLiteral("--out"), again})
                  .status,
              0);
    // Compares the decoded pixels, not the bytes of the files.
    EXPECT_EQ(QImage(again), pictures.at(QStringLiteral("playful")));
}

TEST(widgetGalleryTest, ABadCommandLineOrThemeWritesNothing) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("g.png"));
    // Each row has one thing wrong. "no output", for example, names a theme but leaves out --out,
    // and the unwritable file lies in a folder that does not exist.
    const struct {
        const char* name;
        QStringList arguments;
        int status;
    } cases[] = {
        {"unknown theme",
         {QStringLiteral("--theme"), QStringLiteral("sepia"), QStringLiteral("--out"), path},
         2},
        {"no output", {QStringLiteral("--theme"), QStringLiteral("polar")}, 2},
        {"unknown option", {QStringLiteral("--colour"), QStringLiteral("--out"), path}, 2},
        {"unwritable file",
         {QStringLiteral("--out"), folder.filePath(QStringLiteral("missing/g.png"))},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GalleryRun run = runGallery(c.arguments);
        EXPECT_EQ(run.status, c.status);
        // After whatever Qt itself warns about.
        EXPECT_TRUE(run.errors.contains(QStringLiteral("Velloran: "))) << run.errors.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
}

} // namespace
} // namespace velloran::app
