#include "images/decodeImage.h"

#include "images/TextureError.h"
#include "images/detail/decodeJpeg.h"
#include "images/detail/expandToRgba.h"
#include "images/detail/filePath.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

// The decoder's buffers while one image decodes, so a decode abandoned at the end of a
// truncated file frees what it had allocated.
thread_local std::unordered_set<void*>* decoderAllocations = nullptr;

void* decoderMalloc(std::size_t size) {
    void* p = std::malloc(size);
    if (p != nullptr && decoderAllocations != nullptr)
        decoderAllocations->insert(p);
    return p;
}

void* decoderRealloc(void* old, std::size_t size) {
    void* p = std::realloc(old, size);
    if (p != nullptr && decoderAllocations != nullptr) {
        decoderAllocations->erase(old);
        decoderAllocations->insert(p);
    }
    return p;
}

void decoderFree(void* p) {
    if (decoderAllocations != nullptr)
        decoderAllocations->erase(p);
    std::free(p);
}

} // namespace

#define STBI_MALLOC(size) decoderMalloc(size)
#define STBI_REALLOC(p, size) decoderRealloc(p, size)
#define STBI_FREE(p) decoderFree(p)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
// JPEG goes to libjpeg-turbo, which refuses damaged files that stb_image decodes from
// uninitialised memory.
#define STBI_NO_JPEG
#include <stb/stb_image.h>

namespace velloran {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct DecoderBuffer {
    void operator()(void* data) const { stbi_image_free(data); }
};

File openForReading(const std::string& path) {
#ifdef _WIN32
    return File(_wfopen(detail::filePath(path).c_str(), L"rb"));
#else
    return File(std::fopen(detail::filePath(path).c_str(), "rb"));
#endif
}

[[noreturn]] void throwUnreadable(const std::string& path, const std::string& reason) {
    throw TextureError("cannot read '" + path + "': " + reason);
}

[[noreturn]] void throwUnreadable(const std::string& path, const char* reason) {
    throwUnreadable(path, std::string(reason != nullptr ? reason : "unknown"));
}

[[noreturn]] void throwTruncated(const std::string& path) {
    throwUnreadable(path, "the file is shorter than its header says");
}

struct TruncatedFile {};

// Feeds the decoder and stops it where it asks for bytes the file does not have: stb_image 2.27
// reads zeros past the end instead, so a cut file decodes whole (or, for a run-length HDR, never
// ends).
struct FileReader {
    std::FILE* file = nullptr;
    long long remaining = 0;
    // The decoder's own read-ahead buffer, whose last fill may come back short: stb_image fills
    // it with its first read.
    char* readAhead = nullptr;

    static int read(void* user, char* data, int size) {
        auto& reader = *static_cast<FileReader*>(user);
        if (reader.readAhead == nullptr)
            reader.readAhead = data;
        if (reader.remaining <= 0)
            throw TruncatedFile();
        const std::size_t got = std::fread(data, 1, std::size_t(size), reader.file);
        reader.remaining -= static_cast<long long>(got);
        if (got < std::size_t(size) && data != reader.readAhead)
            throw TruncatedFile();
        return static_cast<int>(got);
    }
    static void skip(void* user, int count) {
        auto& reader = *static_cast<FileReader*>(user);
        if (count > reader.remaining || std::fseek(reader.file, count, SEEK_CUR) != 0)
            throw TruncatedFile();
        reader.remaining -= count;
    }
    static int eof(void* user) { return static_cast<FileReader*>(user)->remaining <= 0; }
};

long long fileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long long size = std::ftell(file);
    std::rewind(file);
    return size;
}

// Runs one stb_image call over the whole file; a read past its end throws TruncatedFile with
// the decoder's buffers freed.
template <typename Call>
auto callOverFile(std::FILE* file, Call call) {
    std::rewind(file);
    FileReader reader{file, fileSize(file)};
    const stbi_io_callbacks callbacks{&FileReader::read, &FileReader::skip, &FileReader::eof};
    std::unordered_set<void*> allocations;
    decoderAllocations = &allocations;
    try {
        auto result = call(&callbacks, &reader);
        decoderAllocations = nullptr;
        return result;
    } catch (const TruncatedFile&) {
        decoderAllocations = nullptr;
        for (void* p : allocations)
            std::free(p);
        throw;
    }
}

// One stb_image load over the whole file; a read past its end throws the truncation error.
template <typename Load>
auto loadWhole(std::FILE* file, const std::string& path, Load load) {
    try {
        return callOverFile(file, load);
    } catch (const TruncatedFile&) {
        throwTruncated(path);
    }
}

// Skips the whitespace and comments from c on, as the decoder does, leaving c at the next
// character.
void pnmSkipSpace(std::FILE* file, int& c) {
    for (;;) {
        while (c == ' ' || (c >= '\t' && c <= '\r'))
            c = std::fgetc(file);
        if (c != '#')
            return;
        while (c != EOF && c != '\n' && c != '\r')
            c = std::fgetc(file);
    }
}

// The header's number starting at c, leaving c at the character after its last digit (read,
// as the decoder reads it); nullopt when no digit is there.
std::optional<long long> pnmInteger(std::FILE* file, int& c) {
    if (c < '0' || c > '9')
        return std::nullopt;
    long long value = 0;
    while (c >= '0' && c <= '9' && value < (1LL << 40)) {
        value = value * 10 + (c - '0');
        c = std::fgetc(file);
    }
    return value;
}

// The header of a binary PGM or PPM, read the way the decoder reads it.
struct PnmHeader {
    long long width = 0;
    long long height = 0;
    long long maxValue = 0;
    int channels = 1;
    long long headerEnd = 0;
    // The first of the three numbers written with a sign, which the decoder would read as 0 and
    // go on from, taking header bytes for samples; the numbers after it are not read.
    const char* signedNumber = nullptr;
};

// Nullopt unless the file is a binary PGM or PPM whose header holds its three numbers in digits,
// or one of them with a sign; the decoder reports the rest.
std::optional<PnmHeader> readPnmHeader(std::FILE* file) {
    std::rewind(file);
    const int p = std::fgetc(file);
    const int t = std::fgetc(file);
    if (p != 'P' || (t != '5' && t != '6'))
        return std::nullopt;
    PnmHeader header;
    header.channels = t == '6' ? 3 : 1;
    int c = std::fgetc(file);
    const struct {
        long long PnmHeader::*value;
        const char* name;
    } numbers[] = {{&PnmHeader::width, "width"},
                   {&PnmHeader::height, "height"},
                   {&PnmHeader::maxValue, "maximum sample value"}};
    for (const auto& number : numbers) {
        pnmSkipSpace(file, c);
        if (c == '+' || c == '-') {
            header.signedNumber = number.name;
            return header;
        }
        const std::optional<long long> value = pnmInteger(file, c);
        if (!value)
            return std::nullopt;
        header.*number.value = *value;
    }
    header.headerEnd = std::ftell(file);
    return header;
}

// The three numbers are whole numbers written in digits; samples run from 0 to the maximum
// value, which must be 1 to 65535.
void checkPnmNumbers(const PnmHeader& header, const std::string& path) {
    if (header.signedNumber != nullptr)
        throwUnreadable(path, std::string("the ") + header.signedNumber +
                                  " has a sign (PGM and PPM write their numbers in digits alone)");
    if (header.maxValue == 0)
        throwUnreadable(path, "the maximum sample value is 0 (PGM and PPM allow 1 to 65535)");
    if (header.maxValue > 65535)
        throwUnreadable(path, "the maximum sample value is larger than 65535 (PGM and PPM "
                              "allow 1 to 65535)");
}

// A header that promises more samples than follow it, so a cut file is refused before its
// pixels are allocated. Asked only of sides within the largest, so the count cannot overflow.
bool pnmPayloadIsShort(std::FILE* file, const PnmHeader& header) {
    const long long size = fileSize(file);
    if (header.headerEnd < 0 || size < 0 || header.width <= 0 || header.height <= 0)
        return false; // the decoder's own errors
    const long long payload =
        header.width * header.height * header.channels * (header.maxValue > 255 ? 2 : 1);
    return size - header.headerEnd < payload;
}

// Plain PBM, PGM and PPM hold their samples as text, which the decoder does not read.
void refusePlainPnm(const unsigned char* magic, std::size_t size, const std::string& path) {
    if (size < 2 || magic[0] != 'P' || magic[1] < '1' || magic[1] > '3')
        return;
    const char* reasons[] = {
        "plain (ASCII) PBM files are not read; save it as a binary PGM (P5)",
        "plain (ASCII) PGM files are not read; save it as a binary PGM (P5)",
        "plain (ASCII) PPM files are not read; save it as a binary PPM (P6)",
    };
    throwUnreadable(path, reasons[magic[1] - '1']);
}

// Formats whose size stb_image's header reader withholds beyond its own bound on the samples
// (a PNG's 2^30 bytes, a PIC's 2^28 pixels): their headers hold it at fixed places, big-endian.
struct FixedSizeHeader {
    std::string_view magic;
    std::size_t tagAt;
    std::string_view tag;
    std::size_t widthAt;
    std::size_t heightAt;
    std::size_t fieldBytes;
};
constexpr FixedSizeHeader fixedSizeHeaders[] = {
    {"\x89PNG\r\n\x1A\n", 12, "IHDR", 16, 20, 4}, // the first chunk, which must be IHDR
    {"\x53\x80\xF6\x34", 88, "PICT", 92, 94, 2},
};

std::optional<ImageSize> readFixedHeaderSize(std::FILE* file) {
    std::rewind(file);
    char start[96] = {};
    const std::string_view bytes(start, std::fread(start, 1, sizeof start, file));
    const auto bigEndian = [&](std::size_t at, std::size_t count) {
        int64_t value = 0;
        for (std::size_t i = 0; i < count; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    for (const FixedSizeHeader& header : fixedSizeHeaders)
        if (bytes.size() >= header.heightAt + header.fieldBytes &&
            bytes.starts_with(header.magic) &&
            bytes.substr(header.tagAt, header.tag.size()) == header.tag)
            return ImageSize{bigEndian(header.widthAt, header.fieldBytes),
                             bigEndian(header.heightAt, header.fieldBytes)};
    return std::nullopt;
}

// The size the header of the open file gives, by the reader that decodes it.
std::optional<ImageSize> headerSize(std::FILE* file) {
    std::rewind(file);
    unsigned char magic[2] = {};
    if (detail::startsAsJpeg(magic, std::fread(magic, 1, sizeof magic, file)))
        return detail::readJpegSize(file);
    // stb_image's own PNM header reader keeps a number past 2^31 in an int.
    if (const std::optional<PnmHeader> pnm = readPnmHeader(file)) {
        if (pnm->signedNumber != nullptr)
            return std::nullopt;
        return ImageSize{pnm->width, pnm->height};
    }
    if (const std::optional<ImageSize> size = readFixedHeaderSize(file))
        return size;
    int width = 0;
    int height = 0;
    try {
        if (callOverFile(file, [&](const stbi_io_callbacks* io, void* user) {
                int channels = 0;
                return stbi_info_from_callbacks(io, user, &width, &height, &channels);
            }) == 0)
            return std::nullopt;
    } catch (const TruncatedFile&) {
        return std::nullopt;
    }
    return ImageSize{width, height};
}

// Before the decoder allocates: a damaged header may claim far more pixels than any texture has.
void checkImageSize(const ImageSize& size, const std::string& path) {
    if (size.width <= largestImageSide && size.height <= largestImageSide)
        return;
    throwUnreadable(path, "the image is " + std::to_string(size.width) + " x " +
                              std::to_string(size.height) + " pixels, over the " +
                              std::to_string(largestImageSide) +
                              " pixels a side this program reads; scale it down to fit");
}

} // namespace

std::optional<ImageSize> readImageSize(const std::string& path) {
    const File file = openForReading(path);
    if (!file)
        return std::nullopt;
    return headerSize(file.get());
}

bool isBinaryPnm(const std::string& path) {
    std::ifstream in(detail::filePath(path), std::ios::binary);
    char magic[2] = {};
    if (!in.read(magic, 2))
        return false;
    return magic[0] == 'P' && (magic[1] == '5' || magic[1] == '6');
}

std::unique_ptr<Texture::Image> decodeImage(const std::string& path) {
    const File file = openForReading(path);
    if (!file)
        throwUnreadable(path, "can't fopen");
    unsigned char magic[2] = {};
    const std::size_t magicSize = std::fread(magic, 1, sizeof magic, file.get());
    refusePlainPnm(magic, magicSize, path);
    if (const std::optional<ImageSize> size = headerSize(file.get()))
        checkImageSize(*size, path);
    if (detail::startsAsJpeg(magic, magicSize))
        return detail::decodeJpeg(file.get(), path);
    const std::optional<PnmHeader> pnm = readPnmHeader(file.get());
    if (pnm) {
        checkPnmNumbers(*pnm, path);
        if (pnmPayloadIsShort(file.get(), *pnm))
            throwTruncated(path);
    }
    std::rewind(file.get());
    auto image = std::make_unique<Texture::Image>();
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_is_hdr_from_file(file.get())) {
        const std::unique_ptr<float, DecoderBuffer> data(
            loadWhole(file.get(), path, [&](const stbi_io_callbacks* io, void* user) {
                return stbi_loadf_from_callbacks(io, user, &width, &height, &channels, 4);
            }));
        if (!data)
            throwUnreadable(path, stbi_failure_reason());
        image->bits = 32;
        if (width > 0 && height > 0)
            image->pixels.assign(data.get(), data.get() + std::size_t(width) * height * 4);
    } else if (stbi_is_16_bit_from_file(file.get())) {
        // The file's own channels, expanded here: asked for four, stb_image 2.27 converts a
        // 16-bit PNM with its 8-bit converter and returns half the bytes.
        const std::unique_ptr<stbi_us, DecoderBuffer> data(
            loadWhole(file.get(), path, [&](const stbi_io_callbacks* io, void* user) {
                return stbi_load_16_from_callbacks(io, user, &width, &height, &channels, 0);
            }));
        if (!data)
            throwUnreadable(path, stbi_failure_reason());
        image->bits = 16;
        const std::size_t samples = std::size_t(width) * std::size_t(height) * channels;
        // Binary PGM and PPM samples come in the file's big-endian order.
        if (width > 0 && height > 0 && pnm)
            for (std::size_t i = 0; i < samples; ++i)
                data.get()[i] = static_cast<stbi_us>((data.get()[i] >> 8) | (data.get()[i] << 8));
        if (width > 0 && height > 0)
            image->pixels = detail::expandToRgba(data.get(), std::size_t(width) * height, channels,
                                                 pnm ? float(pnm->maxValue) : 65535.0f);
    } else {
        // A PNM's own channels, scaled by its maximum value; other files' as four channels.
        const int wanted = pnm ? 0 : 4;
        const std::unique_ptr<stbi_uc, DecoderBuffer> data(
            loadWhole(file.get(), path, [&](const stbi_io_callbacks* io, void* user) {
                return stbi_load_from_callbacks(io, user, &width, &height, &channels, wanted);
            }));
        if (!data)
            throwUnreadable(path, stbi_failure_reason());
        image->bits = 8;
        if (width > 0 && height > 0)
            image->pixels =
                detail::expandToRgba(data.get(), std::size_t(width) * height, pnm ? channels : 4,
                                     pnm ? float(pnm->maxValue) : 255.0f);
    }
    if (width <= 0 || height <= 0)
        throw TextureError("cannot read '" + path + "': empty image");
    image->width = width;
    image->height = height;
    return image;
}

} // namespace velloran
