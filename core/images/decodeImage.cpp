#include "images/decodeImage.h"

#include "images/TextureError.h"
#include "images/detail/expandToRgba.h"
#include "images/detail/filePath.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <cstdio>
#include <fstream>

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

[[noreturn]] void throwUnreadable(const std::string& path, const char* reason) {
    throw TextureError("cannot read '" + path + "': " + (reason != nullptr ? reason : "unknown"));
}

} // namespace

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
    auto image = std::make_unique<Texture::Image>();
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_is_hdr_from_file(file.get())) {
        const std::unique_ptr<float, DecoderBuffer> data(
            stbi_loadf_from_file(file.get(), &width, &height, &channels, 4));
        if (!data)
            throwUnreadable(path, stbi_failure_reason());
        image->bits = 32;
        if (width > 0 && height > 0)
            image->pixels.assign(data.get(), data.get() + std::size_t(width) * height * 4);
    } else if (stbi_is_16_bit_from_file(file.get())) {
        // The file's own channels, expanded here: asked for four, stb_image 2.27 converts a
        // 16-bit PNM with its 8-bit converter and returns half the bytes.
        const std::unique_ptr<stbi_us, DecoderBuffer> data(
            stbi_load_from_file_16(file.get(), &width, &height, &channels, 0));
        if (!data)
            throwUnreadable(path, stbi_failure_reason());
        image->bits = 16;
        const std::size_t samples = std::size_t(width) * std::size_t(height) * channels;
        // Binary PGM and PPM samples come in the file's big-endian order.
        if (width > 0 && height > 0 && isBinaryPnm(path))
            for (std::size_t i = 0; i < samples; ++i)
                data.get()[i] = static_cast<stbi_us>((data.get()[i] >> 8) | (data.get()[i] << 8));
        if (width > 0 && height > 0)
            image->pixels = detail::expandToRgba(data.get(), std::size_t(width) * height, channels);
    } else {
        const std::unique_ptr<stbi_uc, DecoderBuffer> data(
            stbi_load_from_file(file.get(), &width, &height, &channels, 4));
        if (!data)
            throwUnreadable(path, stbi_failure_reason());
        image->bits = 8;
        if (width > 0 && height > 0)
            image->pixels = detail::expandToRgba(data.get(), std::size_t(width) * height, 4);
    }
    if (width <= 0 || height <= 0)
        throw TextureError("cannot read '" + path + "': empty image");
    image->width = width;
    image->height = height;
    return image;
}

} // namespace velloran
