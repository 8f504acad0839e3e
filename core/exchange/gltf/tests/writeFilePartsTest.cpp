/*
 * Writes files through writeFileParts and writeFileBytes and looks at both the bytes and the
 * folder's entries. New content goes to a temporary beside the target and then replaces it, so a
 * leftover temporary would show up as an extra entry.
 */
#include "exchange/gltf/writeFileParts.h"

#include "gltfTestSupport.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(WriteFileParts, WritesTheRunsInOrderThroughATemporaryThatReplacesTheFile) {
    test::GltfTestFolder folder;
    const std::string path = folder.file("out.bin");
    // The old file is longer than the new content, so bytes left from it would show. The empty run
    // in the middle must add nothing.
    test::writeBytes(path, {9, 9, 9, 9, 9, 9, 9, 9});
    const std::vector<uint8_t> a = {1, 2, 3};
    const std::vector<uint8_t> b;
    const std::vector<uint8_t> c = {4, 5};
    const std::span<const uint8_t> runs[] = {a, b, c};
    writeFileParts(path, runs);
    EXPECT_EQ(test::readBytes(path), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.bin"});

    // No bytes at all still replaces the file, leaving it empty.
    writeFileBytes(path, {});
    EXPECT_TRUE(test::readBytes(path).empty());
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.bin"});
}

TEST(WriteFileParts, ATemporaryThatCannotBeCreatedIsAWriteError) {
    test::GltfTestFolder folder;
    const std::string missing = folder.file("no such folder/out.bin");
    test::expectTemporaryWriteError([&] { writeFileBytes(missing, {1}); }, missing);
    EXPECT_TRUE(folder.entries().empty());
}

TEST(WriteFileParts, AFileThatCannotBeReplacedKeepsNoTemporary) {
    test::GltfTestFolder folder;
    // A non-empty folder where the file should go: neither rename can replace it.
    const std::string path = folder.file("taken");
    std::filesystem::create_directories(folder.path() / "taken" / "inside");
    try {
        writeFileBytes(path, {1, 2});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        // The text after the colon varies with the system, so just the start of the message is
        // compared; rfind from position 0 matches nowhere else.
        EXPECT_EQ(std::string(error.what()).rfind("cannot replace '" + path + "': ", 0), 0u)
            << error.what();
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken"});
}

} // namespace
} // namespace velloran
