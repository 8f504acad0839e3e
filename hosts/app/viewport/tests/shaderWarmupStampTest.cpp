#include "app/viewport/shaderWarmupStamp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// As QRhi names a device on OpenGL: the vendor, the renderer and the version.
const QString renderer =
    QStringLiteral("Mesa/X.org llvmpipe (LLVM 15.0.6, 256 bits) 4.5 (Core Profile) Mesa 22.3.6");

TEST(shaderWarmupStamp, OnlyTheSameRenderersTextMatches) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("cache/Velloran/lookdev-shaders");
    EXPECT_FALSE(shaderStampMatches(path, renderer)) << "no file yet";
    ASSERT_TRUE(writeShaderStamp(path, renderer)) << "its folders are made";
    EXPECT_TRUE(shaderStampMatches(path, renderer));
    const QString cases[] = {
        // Another driver version, whose cache is another.
        QStringLiteral(
            "Mesa/X.org llvmpipe (LLVM 15.0.6, 256 bits) 4.5 (Core Profile) Mesa 23.0.0"),
        QStringLiteral("Mesa/X.org llvmpipe (LLVM 15.0.6, 256 bits)"),
        renderer + QLatin1Char('\n'),
        QString(),
    };
    for (const QString& other : cases)
        EXPECT_FALSE(shaderStampMatches(path, other)) << other.toStdString();

    // Another renderer replaces the text whole.
    ASSERT_TRUE(writeShaderStamp(path, cases[1]));
    EXPECT_TRUE(shaderStampMatches(path, cases[1]));
    EXPECT_FALSE(shaderStampMatches(path, renderer));
}

TEST(shaderWarmupStamp, AStampThatCannotBeWrittenSaysSo) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A plain file where its folder would be.
    QFile blocker(folder.filePath("cache"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = folder.filePath("cache/lookdev-shaders");
    EXPECT_FALSE(writeShaderStamp(path, renderer));
    EXPECT_FALSE(shaderStampMatches(path, renderer));
}

} // namespace
} // namespace velloran::app
