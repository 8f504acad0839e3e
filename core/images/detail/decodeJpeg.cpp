#include "images/detail/decodeJpeg.h"

#include "images/TextureError.h"
#include "images/detail/expandToRgba.h"

#include <cctype>
#include <csetjmp>
#include <cstdint>

#include <jpeglib.h>

// After jpeglib.h: which messages it lists depends on the version that defines.
#include <jerror.h>

#ifndef JCS_EXTENSIONS
#error "the JPEG reader needs libjpeg-turbo's colour-space extensions"
#endif

namespace velloran::detail {

namespace {

// libjpeg's error manager first, so that the library's pointer to it is one to this.
struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char reason[JMSG_LENGTH_MAX] = {};
    bool truncated = false;
};

[[noreturn]] void stopDecoding(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->reason);
    std::longjmp(errors->jump, 1);
}

// Warnings that mean samples are missing or made up: libjpeg would go on and fill the rest of
// the picture with grey. Those about markers, versions or unknown fields are ignored, as
// libjpeg's own tools do.
bool damagesPixels(int code) {
    switch (code) {
#if JPEG_LIB_VERSION >= 70 || defined(D_ARITH_CODING_SUPPORTED)
    case JWRN_ARITH_BAD_CODE:
#endif
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

void onMessage(j_common_ptr info, int level) {
    // Levels of 0 and above are trace messages.
    if (level >= 0 || !damagesPixels(info->err->msg_code))
        return;
    reinterpret_cast<JpegErrors*>(info->err)->truncated = info->err->msg_code == JWRN_JPEG_EOF;
    stopDecoding(info);
}

// The decoded samples, four bytes a texel: red, green, blue and an opaque alpha, or CMYK.
struct JpegSamples {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t width = 0;
    uint32_t height = 0;
    bool cmyk = false;
};

// A decompressor whose errors stop it through `errors`, destroyed with it: safe also when
// creating it failed, since libjpeg frees only what it made.
struct JpegReader {
    jpeg_decompress_struct info{};
    JpegErrors errors;

    JpegReader() {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = stopDecoding;
        errors.manager.emit_message = onMessage;
    }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
    ~JpegReader() { jpeg_destroy_decompress(&info); }
};

// The frame libjpeg's errors jump back to while only the header is read, holding nothing with a
// destructor; false when libjpeg stopped.
bool runHeaderReader(jpeg_decompress_struct& info, JpegErrors& errors, std::FILE* file,
                     ImageSize& size) {
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    size = {info.image_width, info.image_height};
    return true;
}

// The one frame libjpeg's errors jump back to: it holds nothing with a destructor, so the jump
// skips none. False when the decoder stopped; the reason is in `errors`.
bool runDecoder(jpeg_decompress_struct& info, JpegErrors& errors, std::FILE* file,
                JpegSamples& samples) {
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // libjpeg turns grey and YCbCr into RGBA itself, but Adobe's CMYK and YCCK only into CMYK.
    samples.cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = samples.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    samples.width = info.output_width;
    samples.height = info.output_height;
    const std::size_t rowBytes = std::size_t(info.output_width) * 4;
    // Not zero-filled: a header may promise far more rows than the file holds.
    samples.bytes = std::make_unique_for_overwrite<uint8_t[]>(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = samples.bytes.get() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // The end marker is not waited for: every row is in, and a file cut just after its last
    // scan still holds the whole picture.
    return true;
}

// Adobe's CMYK JPEGs store the inks inverted, so each colour is its ink times the black.
void cmykToRgb(JpegSamples& samples) {
    const std::size_t texels = std::size_t(samples.width) * samples.height;
    uint8_t* p = samples.bytes.get();
    for (std::size_t i = 0; i < texels; ++i, p += 4) {
        const unsigned k = p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>((p[c] * k + 127) / 255);
        p[3] = 255;
    }
}

// libjpeg's reasons start with a capital ("Quantization table 0x00 was not defined"); the
// house's messages are lower-case sentences, but "JPEG" stays as it is.
std::string sentence(const char* reason) {
    std::string text = reason;
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace

bool startsAsJpeg(const unsigned char* bytes, std::size_t size) {
    return size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

std::optional<ImageSize> readJpegSize(std::FILE* file) {
    std::rewind(file);
    JpegReader reader;
    ImageSize size;
    if (!runHeaderReader(reader.info, reader.errors, file, size))
        return std::nullopt;
    return size;
}

std::unique_ptr<Texture::Image> decodeJpeg(std::FILE* file, const std::string& path) {
    std::rewind(file);
    JpegReader reader;
    JpegErrors& errors = reader.errors;
    JpegSamples samples;
    if (!runDecoder(reader.info, errors, file, samples)) {
        if (errors.truncated)
            throw TextureError("cannot read '" + path +
                               "': the file is shorter than its header says");
        throw TextureError("cannot read '" + path + "': " + sentence(errors.reason));
    }
    if (samples.width == 0 || samples.height == 0)
        throw TextureError("cannot read '" + path + "': empty image");
    if (samples.cmyk)
        cmykToRgb(samples);
    auto image = std::make_unique<Texture::Image>();
    image->width = static_cast<int32_t>(samples.width);
    image->height = static_cast<int32_t>(samples.height);
    image->bits = 8;
    image->pixels =
        expandToRgba(samples.bytes.get(), std::size_t(samples.width) * samples.height, 4);
    return image;
}

} // namespace velloran::detail
