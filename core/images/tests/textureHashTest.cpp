/*
 * Checks how a file's hash follows its state on disk, with 0 standing for nothing to hash. The
 * tests write small files, change their size or time and compare hashes taken before and after, so
 * the order of the steps matters. For UDIM names the hash covers the tiles found, and inside a
 * TextureHashScope a thread keeps the first answer for each name.
 */
#include "images/textureHash.h"
#include "imageTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace velloran {
namespace {

namespace fs = std::filesystem;

class TextureHash : public testkit::ImageFolderTest {
protected:
    // Moves the file's modification time by whole seconds, as a save would.
    void touch(const std::string& path, int seconds) {
        // Shifting the stored time makes it differ even when the test runs within one tick of the
        // file system's clock.
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
    }
};

TEST_F(TextureHash, IdentifiesFilesByStatusAndName) {
    const std::string empty = file("empty.png");
    testkit::writeText(empty, "");
    EXPECT_NE(textureHash(empty), 0u);
    EXPECT_EQ(textureHash(empty), textureHash(empty));
    EXPECT_EQ(textureHash(file("missing.png")), 0u);
    EXPECT_EQ(textureHash(file("missing/deeper.png")), 0u);
    EXPECT_EQ(textureHash(empty + "/below.png"), 0u) << "a component is not a folder";
    EXPECT_EQ(textureHash(folder.string()), 0u) << "a folder has no file size";
    EXPECT_NE(textureHash(empty), textureHash((folder / "." / "empty.png").string()))
        << "another spelling is another name";

    const uint64_t before = textureHash(empty);
    touch(empty, 5);
    const uint64_t touched = textureHash(empty);
    EXPECT_NE(touched, before);
    // A rewrite with another size at the same time still changes the hash.
    const fs::file_time_type time = fs::last_write_time(empty);
    testkit::writeText(empty, "grown");
    // With the old time back, the growth from 0 to 5 bytes has to change the hash.
    fs::last_write_time(empty, time);
    const uint64_t grown = textureHash(empty);
    EXPECT_NE(grown, touched);
    EXPECT_NE(grown, 0u);
}

TEST_F(TextureHash, AUdimSetHashesItsTiles) {
    const std::string pattern = file("t.<UDIM>.png");
    EXPECT_EQ(textureHash(pattern), 0u) << "no tile on disk";
    testkit::writeText(file("t.1001.png"), "a");
    const uint64_t one = textureHash(pattern);
    EXPECT_NE(one, 0u);
    testkit::writeText(file("t.1002.png"), "b");
    const uint64_t two = textureHash(pattern);
    EXPECT_NE(two, one);
    // Every name of the set is the same set.
    EXPECT_EQ(textureHash(file("t.<udim>.png")), two);
    EXPECT_EQ(textureHash(file("t.%(UDIM)d.png")), two);
    // Both tiles must exist by now: udimPattern treats a numbered name without another tile as a
    // single image.
    EXPECT_EQ(textureHash(file("t.1001.png")), two);
    EXPECT_EQ(textureHash(file("t.1002.png")), two);
    touch(file("t.1002.png"), 3);
    EXPECT_NE(textureHash(pattern), two);
    // A tile listed in another case counts.
    testkit::writeText(file("T.1003.PNG"), "c");
    const uint64_t three = textureHash(pattern);
    fs::remove(file("T.1003.PNG"));
    EXPECT_NE(three, textureHash(pattern));
}

TEST_F(TextureHash, AScopeKeepsEachFirstHash) {
    const std::string path = file("map.png");
    testkit::writeText(path, "one");
    const std::string later = file("later.png");
    uint64_t first = 0;
    {
        const TextureHashScope scope;
        // Has to come before the rewrite, because the first call in the scope fixes the answer.
        // The new text has 17 bytes instead of 3, so the later comparisons do not rest on the file
        // time.
        first = textureHash(path);
        testkit::writeText(path, "rewritten, longer");
        EXPECT_EQ(textureHash(path), first);
        // Asking before the file exists is what stores the 0 for it.
        EXPECT_EQ(textureHash(later), 0u);
        testkit::writeText(later, "now here");
        EXPECT_EQ(textureHash(later), 0u) << "a missing file stays missing for the pass";
        {
            const TextureHashScope inner;
            EXPECT_EQ(textureHash(path), first) << "a nested scope shares the outer memo";
        }
        EXPECT_EQ(textureHash(path), first) << "the nested scope left the memo in place";
        // Threads without a scope of their own see the disk.
        uint64_t elsewhere = 0;
        // The join ends the thread before its result is read.
        std::thread([&] { elsewhere = textureHash(path); }).join();
        EXPECT_NE(elsewhere, first);
    }
    EXPECT_NE(textureHash(path), first);
    EXPECT_NE(textureHash(later), 0u);
}

} // namespace
} // namespace velloran
