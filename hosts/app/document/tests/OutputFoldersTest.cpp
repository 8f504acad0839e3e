/*
 * Follows the folders that OutputFolders makes for an output path. The constructor makes the
 * missing parents of the file; the destructor takes them away again unless keep() was called or
 * something was written in them. The inner blocks end the object's life before the checks.
 */
#include "app/document/OutputFolders.h"

#include "documentFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace velloran::app::documenttest {
namespace {

namespace fs = std::filesystem;

TEST(OutputFolders, MakesTheMissingFoldersAndKeepsThemOnceKept) {
    TemporaryFolder folder;
    {
        OutputFolders made(folder.file("new/deeper/hair.abc"));
        EXPECT_TRUE(fs::is_directory(folder.file("new/deeper")));
        made.keep();
    }
    EXPECT_TRUE(fs::is_directory(folder.file("new/deeper")));
    // Nothing to make beside an existing folder, and nothing removed after.
    { OutputFolders none(folder.file("new/hair.abc")); }
    EXPECT_TRUE(fs::is_directory(folder.file("new/deeper")));
}

TEST(OutputFolders, UnkeptFoldersGoUnlessSomethingWasWrittenInThem) {
    TemporaryFolder folder;
    { OutputFolders failed(folder.file("a/b/c/hair.abc")); }
    EXPECT_FALSE(fs::exists(folder.file("a")));
    {
        OutputFolders partly(folder.file("a/b/hair.abc"));
        // The temporary stream closes at the end of the statement, so part.bin is on disk when
        // `partly` goes; a and a/b then stay with it.
        std::ofstream(folder.file("a/b/part.bin")) << "x";
    }
    EXPECT_TRUE(fs::exists(folder.file("a/b/part.bin")));
}

TEST(OutputFolders, AFileInTheWayIsRefusedWithTheFolderItBlocks) {
    TemporaryFolder folder;
    std::ofstream(folder.file("taken")) << "x";
    try {
        OutputFolders blocked(folder.file("taken/new/hair.abc"));
        FAIL() << "a file cannot hold a folder";
    } catch (const std::runtime_error& error) {
        // rfind with position 0 matches only at the start; the text after the colon is left open.
        EXPECT_EQ(std::string(error.what())
                      .rfind("cannot create the folder '" + folder.file("taken/new") + "': ", 0),
                  0u)
            << error.what();
    }
    EXPECT_TRUE(fs::is_regular_file(folder.file("taken")));
}

} // namespace
} // namespace velloran::app::documenttest
