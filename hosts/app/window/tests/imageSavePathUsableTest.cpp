/*
 * Checks which paths an image can be saved to: the suffix must be a format Qt writes, in any case,
 * and the folder must already exist. The table mixes both kinds of failure.
 */
#include "app/window/imageSavePathUsable.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(ImageSavePathUsable, AFormatQtWritesInAFolderThatExists) {
    const QTemporaryDir folder;
    const struct {
        const char* name;
        bool usable;
    } cases[] = {
        {"out.png", true},  {"out.JPG", true}, {"out.jpeg", true},
        {"out.xyz", false}, {"out", false},    {"missing/out.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imageSavePathUsable(QDir(folder.path()).filePath(QString::fromLatin1(c.name))),
                  c.usable)
            << c.name;
    // Guards against a check that tries the path out by creating a file there.
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "a check writes nothing";
}

} // namespace
} // namespace velloran::app
