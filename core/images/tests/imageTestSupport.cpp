/*
 * Supplies the image tests with a private folder, raw file access and independent readings of
 * encoded images, through zlib, libpng, libtiff, OpenEXR, command-line checkers and two small
 * parsers for deflate tokens and PNG chunks. Bad input mostly comes back as nullopt, a false flag
 * or a shortened list, so the calling test decides what it means, while OpenEXR's errors surface
 * as exceptions. The fixture writers work the other way: they create input files with
 * stb_image_write or libjpeg and assert that this succeeded.
 */
#include "imageTestSupport.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace velloran::testkit {

namespace fs = std::filesystem;

// The folder name joins suite, test and process id, so tests running in parallel processes do not
// share one. Names of parameterized tests contain slashes, which would create nested folders:
// "Suite/0" becomes "Suite_0".
void ImageFolderTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    folder =
        fs::temp_directory_path() / ("velloran-images-" + name + "-" + std::to_string(::getpid()));
    // Clears anything left by an interrupted run that had the same process id.
    fs::remove_all(folder);
    fs::create_directories(folder);
}

void ImageFolderTest::TearDown() { fs::remove_all(folder); }

std::string ImageFolderTest::file(const std::string& name) const {
    return (folder / name).string();
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Old content is truncated. The temporary stream closes at the end of the statement, so the bytes
// can be read back once this returns.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<uint8_t> randomBytes(std::size_t count, uint64_t seed) {
    std::vector<uint8_t> bytes(count);
    // The added 1 gives seed 0 a nonzero state; from zero, the shifts and xors below would produce
    // only zeros.
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (uint8_t& b : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

std::optional<std::vector<uint8_t>> inflateWithZlib(const std::vector<uint8_t>& stream) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    std::vector<uint8_t> out;
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t used = out.size();
        // Each round offers 64 KiB more room and then trims to what inflate filled, so 100000
        // bytes take two rounds. The resize may move the buffer, so next_out is worked out again
        // each time.
        out.resize(used + 65536);
        z.next_out = out.data() + used;
        z.avail_out = 65536;
        status = inflate(&z, Z_NO_FLUSH);
        out.resize(used + 65536 - z.avail_out);
        // Z_BUF_ERROR means no progress was possible. With no input left the stream is cut short
        // and the loop ends; otherwise more output room is needed and another round follows.
        if (status == Z_BUF_ERROR && z.avail_in == 0)
            break;
        if (status == Z_BUF_ERROR)
            status = Z_OK;
    }
    // zlib reports the stream's end only after its checksum held. Input left over at that point
    // means extra bytes follow the stream, which also counts as failure.
    const bool complete = status == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!complete)
        return std::nullopt;
    return out;
}

namespace {

// Takes bits from the low end of each byte upwards, as deflate packs them. The position counts
// bits from the start of the vector, so a start of 2 is bit 16. The vector is held by reference
// and must outlive the reader. Past the end, bit() returns 0 without moving, so loops need
// exhausted() to stop.
class BitReader {
public:
    explicit BitReader(const std::vector<uint8_t>& bytes, std::size_t start)
        : bytes_(bytes), bit_(start * 8) {}
    bool exhausted() const { return bit_ >= bytes_.size() * 8; }
    uint32_t bit() {
        if (exhausted())
            return 0;
        const uint32_t b = (bytes_[bit_ / 8] >> (bit_ % 8)) & 1u;
        ++bit_;
        return b;
    }
    // An integer stored least significant bit first.
    uint32_t bits(int n) {
        // Reading 1, 1, 0 gives 3. With n = 0 nothing is consumed and the result is 0, which suits
        // codes without extra bits.
        uint32_t value = 0;
        for (int k = 0; k < n; ++k)
            value |= bit() << k;
        return value;
    }

private:
    const std::vector<uint8_t>& bytes_;
    std::size_t bit_;
};

// A fixed-code literal/length symbol; codes are sent most significant bit first.
int fixedSymbol(BitReader& in) {
    uint32_t code = 0;
    for (int length = 1; length <= 9; ++length) {
        code = (code << 1) | in.bit();
        // Each range is tested only at its own code length, and no code is a prefix of another, so
        // the first hit is the symbol. The 8-bit code 0x41 gives 0x41 - 0x30 = 17, and the 9-bit
        // code 0x190 gives 144.
        if (length == 7 && code <= 0x17)
            return static_cast<int>(256 + code);
        if (length == 8 && code >= 0x30 && code <= 0xBF)
            return static_cast<int>(code - 0x30);
        if (length == 8 && code >= 0xC0 && code <= 0xC7)
            return static_cast<int>(280 + code - 0xC0);
        if (length == 9 && code >= 0x190)
            return static_cast<int>(144 + code - 0x190);
    }
    return -1;
}

// Indexed by symbol minus 257. Length is the base plus the value of the extra bits: symbol 266 has
// index 9, base 13 and one extra bit, so it means 13 or 14.
constexpr int lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by distance code and used like the lengths: code 10 has base 33 and four extra bits,
// covering 33 to 48.
constexpr int distanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int distanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

} // namespace

DeflateTokenStats fixedBlockTokens(const std::vector<uint8_t>& stream) {
    DeflateTokenStats stats;
    // Skips the two header bytes of the zlib format.
    BitReader in(stream, 2);
    const uint32_t final = in.bit();
    const uint32_t type = in.bits(2);
    // Type 1 is the fixed-Huffman block. Any other block, or one that is not the last, returns the
    // default stats with singleFixedBlock false.
    if (final != 1 || type != 1)
        return stats;
    while (!in.exhausted()) {
        const int symbol = fixedSymbol(in);
        // 286 and 287 have codes but no length, and would index past the tables.
        if (symbol < 0 || symbol > 285)
            return stats;
        if (symbol < 256) {
            ++stats.literals;
            continue;
        }
        if (symbol == 256) {
            // Set only at the end-of-block symbol. A stream that breaks off earlier keeps the
            // counts gathered so far with the flag still false, so check the flag before relying
            // on them.
            stats.singleFixedBlock = true;
            return stats;
        }
        const int l = symbol - 257;
        const auto length = static_cast<std::size_t>(lengthBase[l]) + in.bits(lengthExtra[l]);
        // Distance codes arrive most significant bit first, so bits(5) would reverse them. Five
        // bits can also give 30 and 31, which the tables do not cover.
        uint32_t d = 0;
        for (int k = 0; k < 5; ++k)
            d = (d << 1) | in.bit();
        if (d >= 30)
            return stats;
        const auto distance = static_cast<std::size_t>(distanceBase[d]) + in.bits(distanceExtra[d]);
        ++stats.matches;
        stats.longestMatch = std::max(stats.longestMatch, length);
        stats.largestDistance = std::max(stats.largestDistance, distance);
    }
    return stats;
}

std::vector<PngChunk> pngChunks(const std::vector<uint8_t>& png) {
    std::vector<PngChunk> chunks;
    // Starts after the 8-byte signature. The 12 in the bounds is a chunk's length, type and CRC
    // fields; a chunk that runs past the end stops the walk, leaving the complete ones before it.
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = (uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) |
                                (uint32_t(png[at + 2]) << 8) | uint32_t(png[at + 3]);
        if (at + 12 + length > png.size())
            break;
        PngChunk chunk;
        chunk.type.assign(png.begin() + at + 4, png.begin() + at + 8);
        chunk.data.assign(png.begin() + at + 8, png.begin() + at + 8 + length);
        const std::size_t crcAt = at + 8 + length;
        const uint32_t stored = (uint32_t(png[crcAt]) << 24) | (uint32_t(png[crcAt + 1]) << 16) |
                                (uint32_t(png[crcAt + 2]) << 8) | uint32_t(png[crcAt + 3]);
        // The CRC covers type and data but not the length field. For an IHDR at 8 with 13 data
        // bytes it covers 17 bytes from 12, is stored at 29, and the next chunk starts at 33.
        chunk.crcMatches = stored == ::crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4));
        chunks.push_back(std::move(chunk));
        at = crcAt + 4;
    }
    return chunks;
}

namespace {

struct PngSource {
    const std::vector<uint8_t>* bytes;
    std::size_t at;
};

// Called back by libpng for its input. png_error does not return: it jumps to the setjmp in
// readPngWithLibpng.
void readFromMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->at + length > source->bytes->size())
        png_error(png, "read past the end");
    std::memcpy(data, source->bytes->data() + source->at, length);
    source->at += length;
}

} // namespace

std::optional<PngContents> readPngWithLibpng(const std::vector<uint8_t>& png) {
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(reader);
    PngSource source{&png, 0};
    PngContents contents;
    std::vector<png_bytep> rows;
    // Errors raised by the libpng calls below land here, so the structs are freed and nullopt is
    // returned in one place.
    if (setjmp(png_jmpbuf(reader))) {
        png_destroy_read_struct(&reader, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(reader, &source, readFromMemory);
    png_read_info(reader, info);
    contents.width = png_get_image_width(reader, info);
    contents.height = png_get_image_height(reader, info);
    contents.bitDepth = png_get_bit_depth(reader, info);
    contents.colourType = png_get_color_type(reader, info);
    const std::size_t rowBytes = png_get_rowbytes(reader, info);
    // Sized before the row pointers are taken, since a later resize could leave them dangling.
    contents.bytes.resize(rowBytes * contents.height);
    for (uint32_t y = 0; y < contents.height; ++y)
        rows.push_back(contents.bytes.data() + y * rowBytes);
    png_read_image(reader, rows.data());
    // Reads on to the end of the file, so damage after the pixels can be noticed too.
    png_read_end(reader, nullptr);
    png_destroy_read_struct(&reader, &info, nullptr);
    return contents;
}

std::optional<TiffContents> readTiffWithLibtiff(const std::string& path) {
    // "c": one strip as written, not chopped into smaller ones.
    TIFF* tiff = TIFFOpen(path.c_str(), "rc");
    if (tiff == nullptr)
        return std::nullopt;
    TiffContents contents;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &contents.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &contents.height);
    // The defaulted getter fills in the TIFF standard's value when a writer left the tag out.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &contents.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &contents.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &contents.sampleFormat);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &contents.photometric);
    // Only strip 0 is read, so bytes holds the whole image only if the file has a single strip.
    const tmsize_t size = TIFFStripSize(tiff);
    contents.bytes.resize(static_cast<std::size_t>(size));
    const tmsize_t read = TIFFReadEncodedStrip(tiff, 0, contents.bytes.data(), size);
    TIFFClose(tiff);
    // A failed read returns -1 and a short one fewer bytes; both give nullopt.
    if (read != size)
        return std::nullopt;
    return contents;
}

ExrContents readExrWithOpenExr(const std::string& path) {
    Imf::InputFile file(path.c_str());
    const Imath::Box2i window = file.header().dataWindow();
    ExrContents contents;
    // The data window's corners are inclusive, hence the + 1: 0 to 1 is two pixels wide.
    contents.width = window.max.x - window.min.x + 1;
    contents.height = window.max.y - window.min.y + 1;
    contents.compression = static_cast<int>(file.header().compression());
    const std::size_t count = static_cast<std::size_t>(contents.width) * contents.height;
    for (auto c = file.header().channels().begin(); c != file.header().channels().end(); ++c) {
        ExrChannelContents channel;
        channel.name = c.name();
        channel.pixelType = c.channel().type == Imf::HALF ? 1 : 2;
        contents.channels.push_back(std::move(channel));
    }
    Imf::FrameBuffer frame;
    // The frame buffer stores raw pointers into these vectors, so they get their final size before
    // the slices are inserted and must stay put until readPixels is done.
    for (ExrChannelContents& channel : contents.channels) {
        if (channel.pixelType == 1) {
            channel.halves.resize(count);
            frame.insert(channel.name,
                         Imf::Slice(Imf::HALF, reinterpret_cast<char*>(channel.halves.data()),
                                    sizeof(uint16_t), sizeof(uint16_t) * contents.width));
        } else {
            channel.floats.resize(count);
            frame.insert(channel.name,
                         Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(channel.floats.data()),
                                    sizeof(float), sizeof(float) * contents.width));
        }
    }
    file.setFrameBuffer(frame);
    file.readPixels(window.min.y, window.max.y);
    return contents;
}

namespace {

std::optional<fs::path> findOnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        // For the last folder find returns npos, which min turns into the text's length; start
        // then passes the end and the loop stops. "/a:/b" gives 0 to 2, then 3 to 5.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / tool;
        // With an error code, a folder that cannot be examined counts as a miss instead of
        // throwing.
        std::error_code error;
        if (fs::is_regular_file(candidate, error))
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

std::optional<ToolRun> runTool(const std::string& tool, const std::string& arguments,
                               const fs::path& scratch) {
    const std::optional<fs::path> program = findOnPath(tool);
    if (!program)
        return std::nullopt;
    const fs::path out = scratch / (tool + ".out");
    const fs::path err = scratch / (tool + ".err");
    // The arguments reach the shell unchanged, so callers must quote paths with spaces themselves.
    // The scratch folder must exist for the redirections to work.
    const std::string command =
        program->string() + " " + arguments + " > '" + out.string() + "' 2> '" + err.string() + "'";
    const int status = std::system(command.c_str());
    ToolRun run;
    // system() returns an encoded wait status, so the exit code has to be extracted; -1 stands for
    // an abnormal end.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = readText(out);
    run.errors = readText(err);
    fs::remove(out);
    fs::remove(err);
    return run;
}

void expectCheckerAccepts(const std::string& tool, const std::string& arguments,
                          const fs::path& scratch) {
    const std::optional<ToolRun> run = runTool(tool, arguments, scratch);
    // GTEST_SKIP returns from this helper only; the rest of the calling test still runs.
    if (!run)
        GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    EXPECT_EQ(run->status, 0) << tool << " " << arguments << ": " << run->output << run->errors;
    EXPECT_EQ(run->errors, "") << tool << " " << arguments;
}

// The bytes 0x34, 0x12 give 0x1234. The range must lie inside the vector, and count can be at most
// 8.
uint64_t readLittleEndian(const std::vector<uint8_t>& bytes, std::size_t at, int count) {
    uint64_t value = 0;
    for (int k = 0; k < count; ++k)
        value |= uint64_t(bytes[at + k]) << (8 * k);
    return value;
}

// A failed ASSERT here ends only this function and marks the test as failed; the caller carries
// on. The same holds for the other fixture writers.
void writeHdrFixture(const std::string& path, int width, int height, int channels,
                     const std::vector<float>& values) {
    ASSERT_NE(stbi_write_hdr(path.c_str(), width, height, channels, values.data()), 0);
}

void writeTgaFixture(const std::string& path, int width, int height, int channels,
                     const std::vector<uint8_t>& bytes) {
    // stb compresses TGA runs by default. This global switch makes it write plain pixels, and it
    // stays off for later calls.
    stbi_write_tga_with_rle = 0;
    ASSERT_NE(stbi_write_tga(path.c_str(), width, height, channels, bytes.data()), 0);
}

void writeBmpFixture(const std::string& path, int width, int height, int channels,
                     const std::vector<uint8_t>& bytes) {
    ASSERT_NE(stbi_write_bmp(path.c_str(), width, height, channels, bytes.data()), 0);
}

void writeJpgFixture(const std::string& path, int width, int height, int channels,
                     const std::vector<uint8_t>& bytes) {
    // JPEG is lossy even at quality 90, so decoded pixels only come close to these bytes.
    ASSERT_NE(stbi_write_jpg(path.c_str(), width, height, channels, bytes.data(), 90), 0);
}

void writeLibjpegFixture(const std::string& path, int width, int height, int components,
                         const std::vector<uint8_t>& bytes) {
    // The scanline loop reads through raw pointers, so the size has to match exactly.
    ASSERT_EQ(bytes.size(), std::size_t(width) * height * components);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // Derives the stored colour space from in_color_space, so that must be set first; quality
    // comes after because the defaults would reset it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t rowBytes = std::size_t(width) * components;
    // jpeg_write_scanlines advances next_scanline, which also selects the row to send.
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(bytes.data() + rowBytes * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffered data may only reach the disk here, so the result of closing is checked as well.
    ASSERT_EQ(std::fclose(file), 0) << path;
}

} // namespace velloran::testkit
