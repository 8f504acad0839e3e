/*
 * Checks decodeImage over the formats it reads: the tests write small files into the fixture's
 * folder, decode them and compare size, bits and texels, or compare the refusal. Results are
 * floats in RGBA order, rows from the top; 8-bit and 16-bit samples are scaled to at most 1, while
 * HDR values are kept. The builders below assemble PSD, GIF and PIC files byte by byte, and the
 * header builders make files that claim a size without holding its pixels. refusal() turns a
 * TextureError into its message, so that tests can compare it exactly, path included.
 */
#include "images/decodeImage.h"
#include "imageTestSupport.h"
#include "images/TextureError.h"
#include "images/appendBytes.h"
#include "images/compressedPng.h"
#include "images/detail/pngChunks.h"
#include "images/writePng.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran {
namespace {

class DecodeImage : public testkit::ImageFolderTest {
protected:
    // The decoder's refusal of the file; "decoded" when it read it.
    static std::string refusal(const std::string& path) {
        // Only a TextureError counts as a refusal; an exception of another type escapes and fails
        // the test. A file that decodes gives a word that none of the expected reasons equals.
        try {
            decodeImage(path);
        } catch (const TextureError& error) {
            return error.what();
        }
        return "decoded";
    }
    // A binary PGM (P5) or PPM (P6) of 16-bit samples, big-endian as the format stores them.
    std::string writePnm16(const std::string& name, const char* magic, int width, int height,
                           const std::vector<uint16_t>& samples) {
        // One newline ends the header after the maximum value and the samples follow directly, so
        // a second whitespace byte there would count as pixel data.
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

// Wider fields than the value's four bytes start with zeros.
void appendBigEndian(std::vector<uint8_t>& bytes, uint32_t value, int count) {
    // Most significant byte first: 300 in two bytes gives 1, 44. The i < 4 test also keeps the
    // shift below 32 bits, from where on it is undefined for a uint32_t.
    for (int i = count - 1; i >= 0; --i)
        bytes.push_back(i < 4 ? static_cast<uint8_t>(value >> (8 * i)) : 0);
}

// An 8-bit RGB Photoshop file with raw (uncompressed) planar channels.
std::vector<uint8_t> psdFixture(int width, int height, const std::vector<uint8_t>& rgb) {
    // Signature, version 1, six reserved zeros and a channel count of 3.
    std::vector<uint8_t> bytes = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
    appendBigEndian(bytes, height, 4);
    appendBigEndian(bytes, width, 4);
    appendBigEndian(bytes, 8, 2);  // bits per channel
    appendBigEndian(bytes, 3, 2);  // RGB
    appendBigEndian(bytes, 0, 12); // no colour data, resources, layers
    appendBigEndian(bytes, 0, 2);  // raw
    // Takes interleaved rgb apart into planes: all reds, then greens, then blues. An empty rgb
    // leaves the header alone, which the test of oversized images relies on.
    for (int channel = 0; channel < 3; ++channel)
        for (std::size_t i = channel; i < rgb.size(); i += 3)
            bytes.push_back(rgb[i]);
    return bytes;
}

// A GIF of four palette entries whose LZW codes are each preceded by a clear code, so the code
// size stays three bits.
std::vector<uint8_t> gifFixture(int width, int height, const std::vector<uint8_t>& indices) {
    std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a'};
    const auto append16 = [&](int value) {
        bytes.push_back(static_cast<uint8_t>(value));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    };
    append16(width);
    append16(height);
    // 0x81 announces a global table of 2 << 1 = 4 colours; background index and aspect ratio
    // follow, then black, red, green and blue.
    bytes.insert(bytes.end(), {0x81, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    bytes.push_back(0x2C);
    append16(0);
    append16(0);
    append16(width);
    append16(height);
    bytes.push_back(0);
    bytes.push_back(2); // LZW minimum code size
    std::vector<uint8_t> codes;
    uint32_t bits = 0;
    int used = 0;
    // Packs three-bit codes from the low bit up and moves out full bytes. Codes 4, 1, 4 make 4 + 8
    // + 256 = 268 in nine bits: the byte 12 goes out and one bit, a 1, stays.
    const auto code = [&](uint32_t value) {
        bits |= value << used;
        used += 3;
        while (used >= 8) {
            codes.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            used -= 8;
        }
    };
    for (const uint8_t index : indices) {
        // With a minimum code size of 2, codes 0 to 3 are colours, 4 clears the table and 5 ends
        // the data. The remainder keeps any input byte inside the palette.
        code(4);
        code(index % 4);
    }
    code(5);
    // The last bits, fewer than eight, go out in a byte padded with zeros.
    if (used > 0)
        codes.push_back(static_cast<uint8_t>(bits));
    // A block's length is one byte, so the codes are split into blocks of at most 255; the zero
    // length after the loop ends them.
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, codes.size() - at);
        bytes.push_back(static_cast<uint8_t>(length));
        bytes.insert(bytes.end(), codes.begin() + at, codes.begin() + at + length);
    }
    bytes.push_back(0);
    bytes.push_back(0x3B);
    return bytes;
}

// A Softimage PIC file with one uncompressed RGB packet.
std::vector<uint8_t> picFixture(int width, int height, const std::vector<uint8_t>& rgb) {
    // The magic number, then a version field left at zero. With the 80 bytes of comment they put
    // "PICT" at byte 88, its place in the format.
    std::vector<uint8_t> bytes = {0x53, 0x80, 0xF6, 0x34, 0, 0, 0, 0};
    bytes.resize(bytes.size() + 80); // comment
    bytes.insert(bytes.end(), {'P', 'I', 'C', 'T'});
    appendBigEndian(bytes, width, 2);
    appendBigEndian(bytes, height, 2);
    appendBigEndian(bytes, 0, 8); // ratio, fields, padding
    // The packet says that no other follows, 8 bits a channel, type 0 for uncompressed, and 0xE0
    // for red, green and blue.
    bytes.insert(bytes.end(), {0, 8, 0, 0xE0});
    bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    return bytes;
}

// The headers of files that claim width x height pixels, each followed by a few bytes at most:
// a decoder that trusts them asks for the whole image before it reads a pixel.
std::vector<uint8_t> jpegHeader(int width, int height) {
    // Start of image, then a DQT segment: its length of 67 counts its own two bytes, the table
    // number and the 64 entries.
    std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};
    bytes.resize(bytes.size() + 64, 1);                // a quantisation table of ones
    bytes.insert(bytes.end(), {0xFF, 0xC0, 0, 11, 8}); // one grey component
    // A JPEG frame header stores the height before the width.
    appendBigEndian(bytes, height, 2);
    appendBigEndian(bytes, width, 2);
    // One component with its sampling and table, then the scan header, two zero bytes of data and
    // the end marker.
    bytes.insert(bytes.end(),
                 {1, 1, 0x11, 0, 0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0, 0, 0xFF, 0xD9});
    return bytes;
}

std::vector<uint8_t> pngHeader(int width, int height) {
    std::vector<uint8_t> bytes;
    // The header is followed at once by the end chunk, with no IDAT between them.
    detail::appendPngHeader(bytes, width, height, 8, 3); // 8-bit RGB
    detail::appendPngEnd(bytes);
    return bytes;
}

std::vector<uint8_t> tgaHeader(int width, int height) {
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // uncompressed RGB
    // TGA stores its sizes as unsigned 16-bit little-endian numbers at bytes 12 and 14, so 65500
    // still fits.
    appendU16(bytes, uint16_t(width));
    appendU16(bytes, uint16_t(height));
    bytes.insert(bytes.end(), {24, 0});
    return bytes;
}

std::vector<uint8_t> bmpHeader(int width, int height) {
    std::vector<uint8_t> bytes = {'B', 'M'};
    // 14 bytes of file header and 40 of info header make 54: the pixels would begin where this
    // file ends.
    appendU32(bytes, 54); // file size
    appendU32(bytes, 0);
    appendU32(bytes, 54); // pixels' offset
    appendU32(bytes, 40); // info header size
    appendI32(bytes, width);
    appendI32(bytes, height);
    appendU16(bytes, 1);             // planes
    appendU16(bytes, 24);            // bits per pixel
    bytes.resize(bytes.size() + 24); // uncompressed, no palette
    return bytes;
}

std::vector<uint8_t> textBytes(const std::string& text) { return {text.begin(), text.end()}; }

Rgba texel(const Texture::Image& image, int x, int y) {
    // Four floats a texel, row after row: x = 1, y = 1 in an image 2 wide starts at (2 + 1) * 4 =
    // 12. The coordinates must lie inside the image.
    const float* p = image.pixels.data() + (std::size_t(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Texels are compared exactly, so the decoder has to give the same float as one division by 255.
// Grey repeats in red, green and blue, and a file without alpha gets an alpha of 1.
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
    // 0x1234 is 4660, whose low byte would be lost if the sample passed through 8 bits.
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

// HDR samples pass unscaled, above 1 too. RGBE shares one exponent among three mantissas: 4, 2 and
// 1 are 128, 64 and 32 over 32, so no rounding enters the comparison.
TEST_F(DecodeImage, HdrValuesAreKept) {
    const std::string hdr = file("light.hdr");
    // Values RGBE holds exactly.
    testkit::writeHdrFixture(hdr, 2, 1, 3, {4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f});
    const std::unique_ptr<Texture::Image> image = decodeImage(hdr);
    EXPECT_EQ(image->bits, 32);
    EXPECT_EQ(texel(*image, 0, 0), (Rgba{4.0f, 2.0f, 1.0f, 1.0f}));
    EXPECT_EQ(texel(*image, 1, 0), (Rgba{0.5f, 0.25f, 0.125f, 1.0f}));
}

// A sample is divided by the file's own maximum and capped at 1: 5 of 15 gives 1/3, 200 of 15
// gives 1. A maximum over 255 means two bytes a sample and 16 bits reported, so 256 is the first
// such value.
TEST_F(DecodeImage, PnmSamplesScaleByTheirMaximumValue) {
    const struct {
        const char* magic;
        int maxValue;
        std::vector<uint16_t> samples; // one texel: grey (P5) or red, green, blue (P6)
        int bits;
    } cases[] = {
        {"P5", 15, {15}, 8}, // white
        {"P5", 15, {5}, 8},           {"P5", 1, {1}, 8},
        {"P6", 100, {100, 50, 0}, 8}, {"P5", 255, {51}, 8},
        {"P5", 15, {200}, 8}, // past its maximum: white
        {"P5", 256, {128}, 16},       {"P6", 1000, {1000, 250, 1}, 16},
        {"P5", 65535, {0x1234}, 16},
    };
    for (const auto& c : cases) {
        std::string text = std::string(c.magic) + " 1 1 " + std::to_string(c.maxValue) + "\n";
        for (const uint16_t sample : c.samples) {
            if (c.maxValue > 255)
                text.push_back(static_cast<char>(sample >> 8));
            text.push_back(static_cast<char>(sample & 0xFF));
        }
        const std::string path = file("texel.pnm");
        testkit::writeText(path, text);
        SCOPED_TRACE(std::string(c.magic) + " maxval " + std::to_string(c.maxValue));
        const std::unique_ptr<Texture::Image> image = decodeImage(path);
        EXPECT_EQ(image->bits, c.bits);
        const Rgba got = texel(*image, 0, 0);
        for (int channel = 0; channel < 3; ++channel) {
            // Grey has one sample, which has to appear in all three colours.
            const uint16_t sample = c.samples[c.samples.size() == 1 ? 0 : channel];
            EXPECT_FLOAT_EQ(got[channel], std::min(1.0f, float(sample) / float(c.maxValue)))
                << "channel " << channel;
        }
        EXPECT_EQ(got[3], 1.0f);
    }
}

// The explicit length of 10 keeps the NUL sample in the first string, which a plain literal would
// drop. Twenty nines do not fit in 64 bits, so the number must be judged too large without
// wrapping round to a value in range.
TEST_F(DecodeImage, PnmMaximumValueOutsideOneTo65535IsRefused) {
    const std::string zero = "the maximum sample value is 0 (PGM and PPM allow 1 to 65535)";
    const std::string large =
        "the maximum sample value is larger than 65535 (PGM and PPM allow 1 to 65535)";
    const struct {
        std::string content;
        std::string reason;
    } cases[] = {{std::string("P5 1 1 0\n\0", 10), zero},
                 {"P6\n1 1\n65536\nabcdef", large},
                 {"P5 1 1 99999999999999999999\nab", large}};
    for (const auto& c : cases) {
        const std::string path = file("maxval.pgm");
        testkit::writeText(path, c.content);
        SCOPED_TRACE(c.content);
        EXPECT_EQ(refusal(path), "cannot read '" + path + "': " + c.reason);
    }
}

// In the CMYK case red is 255 * 200 / 255 = 200, green 128 * 200 / 255 = 100.4 and blue 0. Zeros
// in the lower half give black for each component count.
TEST_F(DecodeImage, JpegColourGreyAndCmykBecomeRgbaRowsFromTheTop) {
    // The top half one colour, the bottom half black (no ink for CMYK with no black).
    const struct {
        const char* name;
        int components;
        std::vector<uint8_t> top;
        Rgba expected;
    } cases[] = {
        {"colour.jpg", 3, {200, 100, 50}, {200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1.0f}},
        {"grey.jpg", 1, {128}, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f}},
        // Adobe's inverted inks: each colour is its ink times the black.
        {"cmyk.jpg", 4, {255, 128, 0, 200}, {200 / 255.0f, 100.4f / 255.0f, 0.0f, 1.0f}},
    };
    // Two chroma blocks high: the rows next to where the halves meet blend their colours.
    constexpr int size = 32;
    constexpr float tolerance = 3 / 255.0f; // the encoder's rounding on flat blocks
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(std::size_t(size) * size * c.components, 0);
        // Half the bytes are the top 16 rows; the remainder walks through the components, so each
        // texel gets the whole colour.
        for (std::size_t i = 0; i < bytes.size() / 2; ++i)
            bytes[i] = c.top[i % c.top.size()];
        const std::string path = file(c.name);
        testkit::writeLibjpegFixture(path, size, size, c.components, bytes);
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Texture::Image> image = decodeImage(path);
        EXPECT_EQ(image->width, size);
        EXPECT_EQ(image->height, size);
        EXPECT_EQ(image->bits, 8);
        // Rows 14 and 17 stay one row clear of rows 15 and 16, where the halves meet.
        for (const int y : {0, size / 2 - 2, size / 2 + 1, size - 1})
            for (const int x : {0, size - 1}) {
                const Rgba got = texel(*image, x, y);
                const Rgba want = y < size / 2 ? c.expected : Rgba{0.0f, 0.0f, 0.0f, 1.0f};
                for (int channel = 0; channel < 4; ++channel)
                    EXPECT_NEAR(got[channel], want[channel], tolerance)
                        << "texel " << x << "," << y << " channel " << channel;
                if (c.components == 1) {
                    // The tolerance does not apply here: grey must give three identical channels.
                    EXPECT_EQ(got[1], got[0]);
                    EXPECT_EQ(got[2], got[0]);
                }
            }
    }
}

// Also run under valgrind (see CMakeLists.txt): a damaged file is refused before any sample is
// read from memory the decoder never wrote.
TEST_F(DecodeImage, DamagedJpegsAreRefused) {
    const std::string whole = file("whole.jpg");
    testkit::writeJpgFixture(whole, 16, 16, 3, testkit::randomBytes(16 * 16 * 3, 5));
    const std::vector<uint8_t> bytes = testkit::readBytes(whole);
    // The undamaged file has to decode, or the refusals below would prove nothing.
    ASSERT_EQ(decodeImage(whole)->width, 16);
    std::size_t quantisation = 0;
    // Finds the first 0xFF 0xDB pair, the marker of the quantisation tables.
    while (quantisation + 1 < bytes.size() &&
           !(bytes[quantisation] == 0xFF && bytes[quantisation + 1] == 0xDB))
        ++quantisation;
    ASSERT_LT(quantisation + 1, bytes.size()) << "no DQT marker";

    std::vector<uint8_t> noTables = bytes;
    // Without its 0xFF the marker is no marker any more, so the table behind it is not defined
    // while the frame still refers to table 0.
    noTables[quantisation] = 0xF7;
    const struct {
        const char* name;
        std::vector<uint8_t> content;
        std::string reason;
    } cases[] = {
        {"no-tables.jpg", noTables, "quantization table 0x00 was not defined"},
        {"cut.jpg", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() * 3 / 4),
         "the file is shorter than its header says"},
    };
    for (const auto& c : cases) {
        const std::string path = file(c.name);
        testkit::writeBytes(path, c.content);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(path), "cannot read '" + path + "': " + c.reason);
    }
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
            // rfind from position 0 can match only at the start, so this asks whether the message
            // begins with the prefix; the next check asks that a reason follows.
            EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
            EXPECT_GT(message.size(), prefix.size());
        }
    }
}

TEST_F(DecodeImage, TruncatedFilesOfEveryFormatAreRefused) {
    constexpr int size = 32;
    const std::vector<uint8_t> rgb = testkit::randomBytes(size * size * 3, 7);
    std::vector<float> light(rgb.begin(), rgb.end());
    // Brings 0 to 255 down to 0 to 3.98, so the HDR fixtures can hold values on both sides of 1.
    for (float& v : light)
        v /= 64.0f;
    std::string ppm = "P6\n32 32\n255\n";
    ppm.append(rgb.begin(), rgb.end());
    testkit::writeText(file("whole.ppm"), ppm);
    writePnm16("whole16.ppm", "P6", size, size, std::vector<uint16_t>(rgb.begin(), rgb.end()));
    writeCompressedPng(file("whole.png"), size, size, 3, rgb);
    testkit::writeJpgFixture(file("whole.jpg"), size, size, 3, rgb);
    testkit::writeTgaFixture(file("whole.tga"), size, size, 3, rgb);
    testkit::writeBmpFixture(file("whole.bmp"), size, size, 3, rgb);
    testkit::writeHdrFixture(file("whole.hdr"), size, size, 3, light);       // run-length rows
    // Radiance run-length rows need a width of at least 8, hence 4 here. 4 x 256 has the same 1024
    // texels as 32 x 32, so the size check below works for both shapes.
    testkit::writeHdrFixture(file("whole-flat.hdr"), 4, size * 8, 3, light); // flat rows
    testkit::writeBytes(file("whole.psd"), psdFixture(size, size, rgb));
    testkit::writeBytes(file("whole.gif"), gifFixture(size, size, rgb));
    testkit::writeBytes(file("whole.pic"), picFixture(size, size, rgb));

    for (const char* name :
         {"whole.ppm", "whole16.ppm", "whole.png", "whole.jpg", "whole.tga", "whole.bmp",
          "whole.hdr", "whole-flat.hdr", "whole.psd", "whole.gif", "whole.pic"}) {
        const std::vector<uint8_t> bytes = testkit::readBytes(file(name));
        {
            SCOPED_TRACE(name);
            // The whole file must decode first, so that a later refusal is due to the cut.
            const std::unique_ptr<Texture::Image> image = decodeImage(file(name));
            EXPECT_EQ(image->width * image->height, size * size);
        }
        // Halfway and near the end, inside the pixels of every fixture.
        for (const std::size_t keep : {bytes.size() / 2, bytes.size() * 9 / 10}) {
            // The count goes in front so that the name keeps its extension and the two cuts get
            // different files.
            const std::string cut = file(std::to_string(keep) + "-" + name);
            testkit::writeBytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + keep));
            SCOPED_TRACE(cut);
            EXPECT_THROW(decodeImage(cut), TextureError);
        }
    }
}

TEST_F(DecodeImage, PnmShorterThanItsHeaderNamesThePath) {
    // Pixel bytes due and present: 243,000,000 and 3; 8 and 7, as a maximum of 65535 means two
    // bytes a sample; 2 and 1 in the last two.
    for (const char* content : {"P6\n9000 9000\n255\nabc", "P5 2 2 65535 abcdefg",
                                "P5\n# comment\n2 1\n255\n\x01", "P5 2#comment\n1 255 \x01"}) {
        const std::string path = file("short.pnm");
        testkit::writeText(path, content);
        SCOPED_TRACE(content);
        EXPECT_EQ(refusal(path),
                  "cannot read '" + path + "': the file is shorter than its header says");
    }
    // Read as the decoder reads the header: a comment may follow a number directly.
    const std::string whole = file("whole.pgm");
    // The last case with its second pixel added: it has to decode, which ties the refusal above to
    // the missing byte and not to the comment.
    testkit::writeText(whole, "P5 2#comment\n1 255 \x01\x02");
    EXPECT_EQ(decodeImage(whole)->width, 2);
}

TEST_F(DecodeImage, ImagesLargerThanTheLargestSideAreRefusedFromTheirHeader) {
    // 65500 squared is 4,290,250,000, more than an int32_t holds, so a pixel count kept in 32
    // signed bits would overflow.
    constexpr int side = 65500; // the largest a JPEG may claim
    const std::string text = std::to_string(side) + " " + std::to_string(side);
    const struct {
        const char* name;
        std::vector<uint8_t> content;
    } cases[] = {
        {"huge.jpg", jpegHeader(side, side)},
        {"huge.png", pngHeader(side, side)},
        {"huge.tga", tgaHeader(side, side)},
        {"huge.bmp", bmpHeader(side, side)},
        {"huge.psd", psdFixture(side, side, {})},
        {"huge.gif", gifFixture(side, side, {})},
        {"huge.pic", picFixture(side, side, {})},
        {"huge.hdr", textBytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(side) +
                               " +X " + std::to_string(side) + "\n")},
        {"huge.pgm", textBytes("P5\n" + text + "\n255\n\x01\x02")},
        {"huge.ppm", textBytes("P6 " + text + " 65535 \x01\x02")},
    };
    for (const auto& c : cases) {
        const std::string path = file(c.name);
        testkit::writeBytes(path, c.content);
        SCOPED_TRACE(c.name);
        // The size comes from the header alone: the file holds no pixels to decode.
        const std::optional<ImageSize> size = readImageSize(path);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width, side);
        EXPECT_EQ(size->height, side);
        // These files also lack their pixels, but the expected reason is the side limit, so that
        // check has to come before one that finds the file too short.
        EXPECT_EQ(refusal(path),
                  "cannot read '" + path +
                      "': the image is 65500 x 65500 pixels, over the 16384 pixels a side "
                      "this program reads; scale it down to fit");
    }
}

TEST_F(DecodeImage, TheLargestSideIsReadAndOnePixelMoreIsRefused) {
    // Writes a complete file, one byte a pixel, so that nothing but its side should lead to a
    // refusal.
    const auto pgm = [&](int width, int height) {
        const std::string path =
            file(std::to_string(width) + "x" + std::to_string(height) + ".pgm");
        testkit::writeText(path, "P5 " + std::to_string(width) + " " + std::to_string(height) +
                                     " 255\n" + std::string(std::size_t(width) * height, '\x80'));
        return path;
    };
    const auto jpeg = [&](int width, int height) {
        const std::string path =
            file(std::to_string(width) + "x" + std::to_string(height) + ".jpg");
        testkit::writeLibjpegFixture(path, width, height, 1,
                                     std::vector<uint8_t>(std::size_t(width) * height, 128));
        return path;
    };
    // Strips one pixel wide or high reach the limit with 16384 samples, where a square would need
    // 268 million.
    for (const std::string& path : {pgm(16384, 1), pgm(1, 16384), jpeg(16384, 1)}) {
        SCOPED_TRACE(path);
        const std::unique_ptr<Texture::Image> image = decodeImage(path);
        EXPECT_EQ(image->width * image->height, 16384);
    }
    const struct {
        std::string path;
        const char* size;
    } refused[] = {{pgm(16385, 1), "16385 x 1"},
                   {pgm(1, 16385), "1 x 16385"},
                   {jpeg(16385, 1), "16385 x 1"},
                   {jpeg(1, 16385), "1 x 16385"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(refusal(c.path),
                  "cannot read '" + c.path + "': the image is " + c.size +
                      " pixels, over the 16384 pixels a side this program reads; scale it "
                      "down to fit");
    }
}

// A sign is refused even where the number would be valid, as in +255 and +1; the reason names the
// number it stands on, also after a comment.
TEST_F(DecodeImage, PnmHeaderNumbersWithASignAreRefused) {
    const std::string digitsAlone = " has a sign (PGM and PPM write their numbers in digits alone)";
    const struct {
        std::string content;
        std::string reason;
    } cases[] = {
        {"P5 1 1 -7\n\x01", "the maximum sample value" + digitsAlone},
        {"P6\n1 1\n+255\nabc", "the maximum sample value" + digitsAlone},
        {"P5 -1 1 255\n\x01", "the width" + digitsAlone},
        {"P5 1 # comment\n+1 255\n\x01", "the height" + digitsAlone},
    };
    for (const auto& c : cases) {
        const std::string path = file("signed.pgm");
        testkit::writeText(path, c.content);
        SCOPED_TRACE(c.content);
        EXPECT_EQ(refusal(path), "cannot read '" + path + "': " + c.reason);
    }
}

// The advice follows the content: black and white or grey goes to P5, colour to P6.
TEST_F(DecodeImage, PlainPnmIsRefusedWithWhatToSaveInstead) {
    const struct {
        const char* content;
        const char* reason;
    } cases[] = {
        {"P1\n2 1\n1 0\n", "plain (ASCII) PBM files are not read; save it as a binary PGM (P5)"},
        {"P2 1 1 255 7\n", "plain (ASCII) PGM files are not read; save it as a binary PGM (P5)"},
        {"P3\n# colour\n1 1\n255\n1 2 3\n",
         "plain (ASCII) PPM files are not read; save it as a binary PPM (P6)"},
    };
    for (const auto& c : cases) {
        const std::string path = file("plain.pnm");
        testkit::writeText(path, c.content);
        SCOPED_TRACE(c.content);
        EXPECT_EQ(refusal(path), "cannot read '" + path + "': " + c.reason);
    }
}

// The first two bytes decide, as the name is the same in each case of the table. One byte, an
// empty file and a missing one give false rather than an error.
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
