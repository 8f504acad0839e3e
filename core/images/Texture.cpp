/*
 * Samples either one RGBA image or a set of UDIM tiles, with image_ being null telling the two
 * apart throughout. For a tile set, sample picks a slot from the whole part of the coordinate and
 * tile decodes its file on first use. A slot goes once from null to either a loaded image or the
 * missingTile marker and then stays, which lets later reads skip the lock.
 */
#include "images/Texture.h"

#include "images/TextureError.h"
#include "images/decodeImage.h"
#include "images/udimTiles.h"

#include <cmath>
#include <limits>

namespace velloran {

namespace {

constexpr int tileColumns = 10;
constexpr int tileCount = 100;

// The texel column (or row) of a floored coordinate in a picture that repeats every `size`
// texels. A floor outside 32 bits is reduced modulo the size in double first; NaN and
// infinities read texel 0, so no read leaves the image.
int64_t wrappedIndex(float floored, int32_t size) {
    constexpr float lowest = -2147483648.0f;
    // The upper test is strict against 2^31 because float cannot hold 2^31 - 1 exactly.
    constexpr float beyond = 2147483648.0f;
    int64_t c = 0;
    if (floored >= lowest && floored < beyond) {
        c = static_cast<int64_t>(floored);
        if (c >= 0 && c < size)
            return c;
    } else if (std::isfinite(floored)) {
        c = static_cast<int64_t>(std::fmod(static_cast<double>(floored), size));
    }
    // The remainder keeps the sign of c, so size is added before the second one: for size 4, c =
    // -5 gives -1, then 3.
    return (size + c % size) % size;
}

} // namespace

std::array<float, 4> Texture::Image::sample(float u, float v) const {
    // Texel centres sit at half units. For width 4 and u = 0, x is -0.5, so the last and first
    // columns are blended half and half.
    const float x = static_cast<float>(width) * u - 0.5f;
    const float y = static_cast<float>(height) * (1.0f - v) - 0.5f;
    const float floorX = std::floor(x);
    const float floorY = std::floor(y);
    const float fx = x - floorX;
    const float fy = y - floorY;
    const int64_t x0 = wrappedIndex(floorX, width);
    const int64_t y0 = wrappedIndex(floorY, height);
    const int64_t x1 = x0 + 1 == width ? 0 : x0 + 1;
    const int64_t y1 = y0 + 1 == height ? 0 : y0 + 1;
    const float* t00 = pixels.data() + (y0 * width + x0) * 4;
    const float* t10 = pixels.data() + (y0 * width + x1) * 4;
    const float* t01 = pixels.data() + (y1 * width + x0) * 4;
    const float* t11 = pixels.data() + (y1 * width + x1) * 4;
    std::array<float, 4> result;
    for (int k = 0; k < 4; ++k) {
        const float top = t00[k] + (t10[k] - t00[k]) * fx;
        const float bottom = t01[k] + (t11[k] - t01[k]) * fx;
        result[k] = top + (bottom - top) * fy;
    }
    return result;
}

Texture::Texture(int32_t width, int32_t height, std::vector<float> pixels, int32_t bits) {
    // The sign tests come first, since a negative size would turn into a huge unsigned one. The
    // product of two positive 32-bit sizes and 4 fits in 64 bits.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4)
        throw TextureError("Texture: size does not match its data");
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    image->pixels = std::move(pixels);
    image->bits = bits;
    image_ = std::move(image);
}

Texture::Texture(std::string pattern) : pattern_(std::move(pattern)) {
    if (pattern_.find("<UDIM>") == std::string::npos)
        throw TextureError("Texture: a UDIM pattern needs <UDIM>");
}

Texture::~Texture() = default;

const Texture::Image* Texture::missingTile() {
    static const Image missing;
    return &missing;
}

std::array<float, 4> Texture::sample(float u, float v) const {
    if (image_)
        return image_->sample(u, v);
    const float column = std::floor(u);
    const float row = std::floor(v);
    // Written so that a NaN fails the test.
    if (!(column >= 0.0f && column < tileColumns && row >= 0.0f && row < tileColumns))
        return {0.0f, 0.0f, 0.0f, 0.0f};
    // For u = 2.25 and v = 1.5 this is slot 12, tile 1013, sampled at (0.25, 0.5).
    const Image* t = tile(static_cast<int>(column) + tileColumns * static_cast<int>(row));
    if (t == missingTile())
        return {0.0f, 0.0f, 0.0f, 0.0f};
    return t->sample(u - column, v - row);
}

int32_t Texture::width() const {
    if (image_)
        return image_->width;
    const Image* first = tileSlots_[0].load(std::memory_order_acquire);
    return first != nullptr && first != missingTile() ? first->width : 0;
}

int32_t Texture::height() const {
    if (image_)
        return image_->height;
    const Image* first = tileSlots_[0].load(std::memory_order_acquire);
    return first != nullptr && first != missingTile() ? first->height : 0;
}

uint64_t Texture::bytes() const {
    if (image_)
        return static_cast<uint64_t>(image_->pixels.size()) * sizeof(float);
    return tileBytes_.load(std::memory_order_relaxed);
}

// The acquire load pairs with the release store at the end, so a thread that sees the pointer also
// sees the finished pixels. Decoding runs under the lock, and other threads that need an untried
// tile of this texture wait for it.
const Texture::Image* Texture::tile(int index) const {
    if (index < 0 || index >= tileCount)
        return missingTile();
    std::atomic<const Image*>& slot = tileSlots_[static_cast<std::size_t>(index)];
    if (const Image* loaded = slot.load(std::memory_order_acquire))
        return loaded;
    std::lock_guard lock(tileMutex_);
    // Another thread may have filled the slot while this one waited; the mutex already orders that
    // write, so a relaxed load is enough.
    if (const Image* loaded = slot.load(std::memory_order_relaxed))
        return loaded;
    const Image* result = missingTile();
    const std::string file = detail::udimTileFile(pattern_, 1001 + index);
    if (!file.empty()) {
        try {
            std::unique_ptr<Image> decoded = decodeImage(file);
            const uint64_t size = static_cast<uint64_t>(decoded->pixels.size()) * sizeof(float);
            // Growth of the vector moves the owning pointers, not the images, so addresses already
            // published in slots stay valid for the texture's life.
            loadedTiles_.push_back(std::move(decoded));
            tileBytes_.fetch_add(size, std::memory_order_relaxed);
            result = loadedTiles_.back().get();
        } catch (const TextureError& error) {
            lastTileError_ = error.what();
        }
    }
    slot.store(result, std::memory_order_release);
    return result;
}

std::string Texture::tileError() const {
    std::lock_guard lock(tileMutex_);
    return lastTileError_;
}

} // namespace velloran
