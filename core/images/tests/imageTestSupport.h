#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velloran::testkit {

// A fresh folder per test, removed afterwards.
class ImageFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The path of a file in the folder as UTF-8 text.
    std::string file(const std::string& name) const;

    std::filesystem::path folder;
};

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void writeText(const std::string& path, const std::string& text);

// Deterministic pseudo-random bytes.
std::vector<uint8_t> randomBytes(std::size_t count, uint64_t seed);

// zlib's inflate of a whole zlib stream; nullopt unless the stream is valid and ends exactly at
// the last byte.
std::optional<std::vector<uint8_t>> inflateWithZlib(const std::vector<uint8_t>& stream);

// The tokens of a zlib stream holding one fixed-Huffman block, read by a small decoder of our
// own: the longest match length and the largest distance used, and the literal count.
struct DeflateTokenStats {
    bool singleFixedBlock = false;
    std::size_t longestMatch = 0;
    std::size_t largestDistance = 0;
    std::size_t literals = 0;
    std::size_t matches = 0;
};
DeflateTokenStats fixedBlockTokens(const std::vector<uint8_t>& stream);

// The chunks of a PNG file after its signature: type and data, and whether the CRC held.
struct PngChunk {
    std::string type;
    std::vector<uint8_t> data;
    bool crcMatches = false;
};
std::vector<PngChunk> pngChunks(const std::vector<uint8_t>& png);

// A PNG as libpng reads it: header fields and the rows' bytes (16-bit samples big-endian).
struct PngContents {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    std::vector<uint8_t> bytes;
};
std::optional<PngContents> readPngWithLibpng(const std::vector<uint8_t>& png);

// A TIFF as libtiff reads it: fields and the strip's bytes.
struct TiffContents {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samplesPerPixel = 0;
    uint16_t bitsPerSample = 0;
    uint16_t sampleFormat = 0;
    uint16_t photometric = 0;
    std::vector<uint8_t> bytes;
};
std::optional<TiffContents> readTiffWithLibtiff(const std::string& path);

// An OpenEXR file as the OpenEXR library reads it: the channels in file order, each with its
// pixel type (1 half, 2 float) and its samples as floats (halves as their bits).
struct ExrChannelContents {
    std::string name;
    int pixelType = 0;
    std::vector<float> floats;
    std::vector<uint16_t> halves;
};
struct ExrContents {
    int width = 0;
    int height = 0;
    int compression = -1;
    std::vector<ExrChannelContents> channels;
};
ExrContents readExrWithOpenExr(const std::string& path);

// A command-line checker's run on one file: nullopt when the tool is not installed.
struct ToolRun {
    int status = -1;
    std::string output;
    std::string errors;
};
std::optional<ToolRun> runTool(const std::string& tool, const std::string& arguments,
                               const std::filesystem::path& scratch);

// Runs a command-line checker on a file and expects it to succeed with nothing on its error
// stream; skips the test when the checker is not installed.
void expectCheckerAccepts(const std::string& tool, const std::string& arguments,
                          const std::filesystem::path& scratch);

// The little-endian value of `count` bytes at `at`.
uint64_t readLittleEndian(const std::vector<uint8_t>& bytes, std::size_t at, int count);

// Writes images with stb_image_write, for decoder fixtures.
void writeHdrFixture(const std::string& path, int width, int height, int channels,
                     const std::vector<float>& values);
void writeTgaFixture(const std::string& path, int width, int height, int channels,
                     const std::vector<uint8_t>& bytes);
void writeBmpFixture(const std::string& path, int width, int height, int channels,
                     const std::vector<uint8_t>& bytes);
void writeJpgFixture(const std::string& path, int width, int height, int channels,
                     const std::vector<uint8_t>& bytes);

// Writes a JPEG with libjpeg's encoder: 1 component grey, 3 RGB (stored as YCbCr), 4 Adobe CMYK
// (the inks inverted, as Adobe's programs write them).
void writeLibjpegFixture(const std::string& path, int width, int height, int components,
                         const std::vector<uint8_t>& bytes);

} // namespace velloran::testkit
