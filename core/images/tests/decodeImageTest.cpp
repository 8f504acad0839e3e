#include "images/decodeImage.h"
#include "imageTestSupport.h"
#include "images/TextureError.h"
#include "images/compressedPng.h"
#include "images/writePng.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

class DecodeImage : public testkit::ImageFolderTest {
protected:
    // A binary PGM (P5) or PPM (P6) of 16-bit samples, big-endian as the format stores them.
    std::string writePnm16(const std::string& name, const char* magic, int width, int height,
                           const std::vector<uint16_t>& samples) {
        std::string text = std::string(magic) + "\n" + std::to_string(width) + " " +
                           std::to_string(height) + "\n65535\n";
        for (const uint16_t s : samples) {
            text.push_back(static_cast<char>(s >> 8));
            text.push_back(static_cast<char>(s & 0xFF));
        }
        const std::string path = file(name);
        testkit::writeText(path, text);
        return path;
    }
};

using Rgba = std::array<float, 4>;

Rgba texel(const Texture::Image& image, int x, int y) {
    const float* p = image.pixels.data() + (std::size_t(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST_F(DecodeImage, EightBitFilesDivideBy255) {
    const std::string grey = file("grey.png");
    writeCompressedPng(grey, 2, 1, 2, {255, 128, 0, 255}); // grey and alpha
    const std::unique_ptr<Texture::Image> a = decodeImage(grey);
    EXPECT_EQ(a->width, 2);
    EXPECT_EQ(a->height, 1);
    EXPECT_EQ(a->bits, 8);
    EXPECT_EQ(texel(*a, 0, 0), (Rgba{1.0f, 1.0f, 1.0f, 128 / 255.0f}));
    EXPECT_EQ(texel(*a, 1, 0), (Rgba{0.0f, 0.0f, 0.0f, 1.0f}));

    const std::string tga = file("colour.tga");
    testkit::writeTgaFixture(tga, 1, 2, 3, {255, 10, 20, 30, 40, 50});
    const std::unique_ptr<Texture::Image> b = decodeImage(tga);
    EXPECT_EQ(texel(*b, 0, 0), (Rgba{1.0f, 10 / 255.0f, 20 / 255.0f, 1.0f}))
        << "the first row is the top";
    EXPECT_EQ(texel(*b, 0, 1), (Rgba{30 / 255.0f, 40 / 255.0f, 50 / 255.0f, 1.0f}));

    const std::string bmp = file("colour.bmp");
    testkit::writeBmpFixture(bmp, 2, 1, 3, {1, 2, 3, 250, 251, 252});
    const std::unique_ptr<Texture::Image> c = decodeImage(bmp);
    EXPECT_EQ(texel(*c, 1, 0), (Rgba{250 / 255.0f, 251 / 255.0f, 252 / 255.0f, 1.0f}));
    EXPECT_EQ(c->bits, 8);
}

TEST_F(DecodeImage, SixteenBitFilesDivideBy65535) {
    const std::string png = file("deep.png");
    writePng16File(png, 2, 1, 1, {65535, 0x1234});
    const std::unique_ptr<Texture::Image> a = decodeImage(png);
    EXPECT_EQ(a->bits, 16);
    EXPECT_EQ(texel(*a, 0, 0), (Rgba{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(texel(*a, 1, 0)[1], 0x1234 / 65535.0f);

    const std::string pngAlpha = file("deep-alpha.png");
    writePng16File(pngAlpha, 1, 1, 4, {1, 2, 3, 65535});
    EXPECT_EQ(texel(*decodeImage(pngAlpha), 0, 0),
              (Rgba{1 / 65535.0f, 2 / 65535.0f, 3 / 65535.0f, 1.0f}));

    // Binary PNM samples come big-endian; asked for four channels, the library would convert
    // them with its 8-bit converter and hand back half the bytes.
    const std::unique_ptr<Texture::Image> pgm =
        decodeImage(writePnm16("grey.pgm", "P5", 2, 2, {0x1234, 65535, 0, 0xFF00}));
    EXPECT_EQ(pgm->bits, 16);
    EXPECT_EQ(texel(*pgm, 0, 0),
              (Rgba{0x1234 / 65535.0f, 0x1234 / 65535.0f, 0x1234 / 65535.0f, 1.0f}));
    EXPECT_EQ(texel(*pgm, 1, 0)[0], 1.0f);
    EXPECT_EQ(texel(*pgm, 1, 1)[2], 0xFF00 / 65535.0f);

    const std::unique_ptr<Texture::Image> ppm =
        decodeImage(writePnm16("colour.ppm", "P6", 1, 2, {1, 0x0102, 65535, 7, 8, 9}));
    EXPECT_EQ(texel(*ppm, 0, 0), (Rgba{1 / 65535.0f, 0x0102 / 65535.0f, 1.0f, 1.0f}));
    EXPECT_EQ(texel(*ppm, 0, 1), (Rgba{7 / 65535.0f, 8 / 65535.0f, 9 / 65535.0f, 1.0f}));
}

TEST_F(DecodeImage, HdrValuesAreKept) {
    const std::string hdr = file("light.hdr");
    // Values RGBE holds exactly.
    testkit::writeHdrFixture(hdr, 2, 1, 3, {4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f});
    const std::unique_ptr<Texture::Image> image = decodeImage(hdr);
    EXPECT_EQ(image->bits, 32);
    EXPECT_EQ(texel(*image, 0, 0), (Rgba{4.0f, 2.0f, 1.0f, 1.0f}));
    EXPECT_EQ(texel(*image, 1, 0), (Rgba{0.5f, 0.25f, 0.125f, 1.0f}));
}

TEST_F(DecodeImage, UnreadableFilesNameThePathAndTheReason) {
    const std::string text = file("notes.png");
    testkit::writeText(text, "just some words");
    const std::string empty = file("empty.png");
    testkit::writeText(empty, "");
    for (const std::string& path : {text, empty, file("missing.png")}) {
        SCOPED_TRACE(path);
        try {
            decodeImage(path);
            ADD_FAILURE() << "no error";
        } catch (const TextureError& error) {
            const std::string message = error.what();
            const std::string prefix = "cannot read '" + path + "': ";
            EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
            EXPECT_GT(message.size(), prefix.size());
        }
    }
}

TEST_F(DecodeImage, RecognisesBinaryPnm) {
    const struct {
        const char* content;
        bool binary;
    } cases[] = {{"P5\n1 1\n255\n", true},
                 {"P6 1 1 255 ", true},
                 {"P2\n", false},
                 {"P3", false},
                 {"P", false},
                 {"", false}};
    for (const auto& c : cases) {
        testkit::writeText(file("image.pnm"), c.content);
        EXPECT_EQ(isBinaryPnm(file("image.pnm")), c.binary) << c.content;
    }
    EXPECT_FALSE(isBinaryPnm(file("missing.pgm")));
}

} // namespace
} // namespace velloran
