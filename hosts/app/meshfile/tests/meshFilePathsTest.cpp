/*
 * Checks the three path helpers side by side. In each row folder and name add up to the path, as
 * the folder keeps its final separator. The extension is lower-cased and looked for in the file
 * name alone, so old.scans/head has none.
 */
#include "app/meshfile/meshFilePaths.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(meshFilePathsTest, ExtensionsFoldersAndNames) {
    const struct {
        const char* path;
        const char* extension;
        const char* folder;
        const char* name;
    } cases[] = {
        {"mesh.OBJ", "obj", "", "mesh.OBJ"},
        {"C:/props/chair.obj", "obj", "C:/props/", "chair.obj"},
        {"C:\\props\\chair.Abc", "abc", "C:\\props\\", "chair.Abc"},
        {"old.scans/head", "", "old.scans/", "head"},
        {"a/b.tar.gz", "gz", "a/", "b.tar.gz"},
        {"head.", "", "", "head."},
        {"/", "", "/", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lowerExtension(c.path), c.extension);
        EXPECT_EQ(directoryOf(c.path), c.folder);
        EXPECT_EQ(fileNameOf(c.path), c.name);
    }
}

} // namespace
} // namespace velloran::app
