/*
 * Exercises loading textures from disk together with the cache behind it: when a load reuses an
 * object, when a changed file replaces it, and what is refused. Sharing is checked by comparing
 * shared pointers, so equality means the same object and not merely equal pixels. The files are
 * tiny PNGs of one grey, or plain text where decoding has to fail or must not happen.
 */
#include "images/loadTexture.h"
#include "imageTestSupport.h"
#include "images/TextureCache.h"
#include "images/TextureError.h"
#include "images/textureHash.h"
#include "images/writePng.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace velloran {
namespace {

namespace fs = std::filesystem;

class LoadTexture : public testkit::ImageFolderTest {
protected:
    // All four pixels are equal, so a sample does not depend on position or filtering: grey 51
    // reads as 51 / 255 = 0.2.
    void writeGrey(const std::string& path, uint8_t grey) {
        writePngFile(path, 2, 2, 1, std::vector<uint8_t>(4, grey));
    }
    // Only TextureError is turned into text; any other exception escapes and fails the test.
    std::string messageOf(const std::string& path) {
        try {
            loadTexture(path);
        } catch (const TextureError& error) {
            return error.what();
        }
        return "no error";
    }
};

TEST_F(LoadTexture, LoadsOnceWhileTheFileHolds) {
    const std::string path = file("map.png");
    writeGrey(path, 51);
    const std::shared_ptr<const Texture> first = loadTexture(path);
    EXPECT_EQ(first->sample(0.5f, 0.5f)[0], 0.2f);
    EXPECT_EQ(loadTexture(path), first);

    // Taken before the rewrite, so the replaced entry can be looked up afterwards.
    const uint64_t oldHash = textureHash(path);
    writeGrey(path, 102);
    // Two quick writes may get the same timestamp, and both images have the same dimensions.
    // Moving the time forward by two seconds makes the change visible.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
    std::shared_ptr<const Texture> second;
    {
        const TextureHashScope scope;
        second = loadTexture(path);
    }
    EXPECT_NE(second, first);
    EXPECT_EQ(second->sample(0.5f, 0.5f)[0], 0.4f);
    EXPECT_EQ(first->sample(0.5f, 0.5f)[0], 0.2f) << "a holder keeps the old texture";
    EXPECT_EQ(textureCache().find(path, textureHash(path)), second);
    EXPECT_EQ(textureCache().find(path, oldHash), nullptr) << "the old entry is gone";
}

TEST_F(LoadTexture, EveryNameOfAUdimSetGivesOneTexture) {
    writeGrey(file("t.1001.png"), 10);
    writeGrey(file("t.1002.png"), 20);
    const std::shared_ptr<const Texture> set = loadTexture(file("t.<UDIM>.png"));
    EXPECT_EQ(set->pattern(), file("t.<UDIM>.png"));
    EXPECT_EQ(set->bytes(), 0u) << "no tile is read by loading";
    // Other spellings of the placeholder and the name of a single tile must all lead to the set
    // loaded above.
    for (const char* name : {"t.<udim>.png", "t.%(UDIM)d.png", "t.1001.png", "t.1002.png"})
        EXPECT_EQ(loadTexture(file(name)), set) << name;
}

TEST_F(LoadTexture, FindsATileListedInAnotherCase) {
    fs::create_directory(folder / "d");
    writeGrey(file("d/skin.1003.PNG"), 255);
    const std::shared_ptr<const Texture> set = loadTexture(file("d/Skin.<UDIM>.png"));
    // UDIM numbers tiles from 1001 along u, so u = 2.5 falls in 1001 + 2 = 1003, the one tile that
    // exists. Its name differs from the pattern in the case of both stem and extension.
    EXPECT_EQ(set->sample(2.5f, 0.5f), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(set->tileError(), "");
}

TEST_F(LoadTexture, ReportsWhatCannotBeRead) {
    const std::string missing = file("missing.png");
    EXPECT_EQ(messageOf(missing), "cannot read '" + missing + "': file not found");
    const std::string noTiles = file("none.<UDIM>.png");
    EXPECT_EQ(messageOf(noTiles), "cannot read '" + noTiles + "': file not found");

    const std::string text = file("notes.png");
    testkit::writeText(text, "words, not pixels");
    const std::string message = messageOf(text);
    EXPECT_EQ(message.rfind("cannot read '" + text + "': ", 0), 0u) << message;
    EXPECT_NE(message, "cannot read '" + text + "': file not found");
    EXPECT_EQ(peekCachedTexture(text), nullptr) << "nothing is cached";

    // A header promising far more pixels than follow it.
    const std::string cut = file("cut.ppm");
    // The header calls for 9000 * 9000 * 3 = 243,000,000 bytes, but three follow.
    testkit::writeText(cut, "P6\n9000 9000\n255\nabc");
    EXPECT_EQ(messageOf(cut),
              "cannot read '" + cut + "': the file is shorter than its header says");
    EXPECT_EQ(peekCachedTexture(cut), nullptr);
}

TEST_F(LoadTexture, PeekAndStoreTakeSingleImagesOnly) {
    const std::string path = file("painted.png");
    // This is not a decodable image, so the loadTexture call near the end can succeed only through
    // the stored texture.
    testkit::writeText(path, "x");
    const uint64_t h = textureHash(path);
    const auto image = std::make_shared<const Texture>(1, 1, std::vector<float>(4, 0.5f), 8);
    const auto set = std::make_shared<const Texture>(file("s.<UDIM>.png"));
    EXPECT_EQ(peekCachedTexture(path), nullptr);
    // Refused in turn: no texture, a hash of 0, a tile set under a plain path, and a single image
    // under a pattern. The peek afterwards shows that none of them left an entry.
    EXPECT_FALSE(storeCachedTexture(path, h, nullptr));
    EXPECT_FALSE(storeCachedTexture(path, 0, image));
    EXPECT_FALSE(storeCachedTexture(path, h, set));
    EXPECT_FALSE(storeCachedTexture(file("s.<UDIM>.png"), h, image));
    EXPECT_EQ(peekCachedTexture(path), nullptr);
    EXPECT_TRUE(storeCachedTexture(path, h, image));
    EXPECT_EQ(peekCachedTexture(path), image);
    EXPECT_EQ(loadTexture(path), image) << "a stored texture serves loads of its file";
    EXPECT_EQ(peekCachedTexture(file("s.<UDIM>.png")), nullptr);
}

} // namespace
} // namespace velloran
